// 8-bit text of no stated code page: which reading of the bytes is text.
//
// Tags (ID3v1 fields, ID3v2 text of encoding 0) and files of the program's
// older versions hold 8-bit text that names no code page: Chinese taggers
// write GBK (Western letters and pinyin included, é is A8 A6), lame and
// id3lib Latin-1 or Windows-1252, ffmpeg UTF-8, and writers of fixed-width
// fields cut the text at the field's end, inside a character.
//
// One judgement reads all of it. Each candidate reading (GBK, UTF-8 and,
// for tags, Windows-1252) is scored by how plausible its characters are as
// the text of a Chinese user's music library, and the most plausible wins:
//   - every character costs, the rarer the more: a frequent hanzi little, a
//     hanzi of the second level of GB2312/Big5 more, one beyond them much
//     more; kana, common hangul, accented letters, Cyrillic and Greek little;
//     signs of Latin-1 more; private-use, unassigned, control characters,
//     lone combining marks and letters of historic scripts most of all (the
//     GBK user-defined areas read as private use);
//   - letters are judged in their words: accented letters beside ASCII
//     letters of one word in the case of words ("Björk", "Émilie") gain, a
//     word mixing alphabets or cases ("MVá", "Сd") loses; Cyrillic and Greek
//     words in one case (or capitalised) gain;
//   - punctuation gains in its place: ¡ ¿ « ‘ “ before a word, » ’ ” … after
//     one, ° after a digit; a sign inside a word ("C¨¦line") loses;
//   - a hanzi wedged between Latin letters ("C閘ine") loses.
// Reading more bytes per character costs fewer characters, so GBK bytes
// read as UTF-8 (three bytes a character) have to land on characters at
// least as common as the GBK ones. Where two readings tie, GBK comes first,
// then UTF-8: 8-bit bytes in this library are most often GBK.
//
// What stays ambiguous: short texts that read well both ways, such as a
// two-letter Cyrillic word in UTF-8 that is a pair of common hanzi in GBK
// (谢谢 is "лл"), and a lone accented capital of Windows-1252 before an
// ASCII letter that GBK reads as a common hanzi.
#pragma once

#include <string>
#include <string_view>

namespace base {

enum class EightBitEncoding { Ascii, Gbk, Utf8, Windows1252 };

struct EightBitCandidates {
    // Windows-1252 (ISO-8859-1 as written in practice) is a reading too:
    // tags, whose formats name Latin-1.
    bool windows1252 = false;
    // The bytes fill a fixed-width field (ID3v1), so the writer may have cut
    // them inside their last character; such a character is dropped. Text
    // of variable length (ID3v2 frames, lines of files) is never read so.
    bool fixedWidth = false;
};

struct EightBitText {
    EightBitEncoding encoding = EightBitEncoding::Ascii;
    std::string text;  // UTF-8
};

// The most plausible reading of the bytes among the candidates. ASCII reads
// as is. Windows-1252 takes every byte; without it, bytes valid in neither
// GBK nor UTF-8 read as Windows-1252 too, so this never fails.
EightBitText Read8BitText(std::string_view bytes, EightBitCandidates candidates);

// How plausible UTF-8 text is as text of the library (higher is more
// plausible; ASCII costs least). Only differences between readings of the
// same bytes mean anything.
int TextPlausibility(std::string_view utf8);

// Certainly UTF-8 by itself: valid UTF-8 holding non-ASCII characters whose
// UTF-8 reading is more plausible than its GBK reading (or that is not GBK
// at all). Such text is UTF-8 whatever the text around it is in.
bool IsCertainlyUtf8(std::string_view bytes);

}  // namespace base
