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
//   - every character costs, the rarer the more: a hanzi frequent in real
//     text little (CharacterTables.h), one of the common level of GB2312,
//     Big5 or JIS more, one of their second level more again, any other
//     much more; kana, common hangul, accented letters, Cyrillic and Greek
//     little; signs of Latin-1 more; private-use (the GBK user-defined areas
//     read so), unassigned and control characters, U+FFFD, lone combining
//     marks and letters of historic scripts most of all;
//   - letters are judged in their words: an accented letter beside ASCII
//     letters of one word in the case of words ("Björk", "Émilie",
//     "PRECISIÓ") gains, more of them in one word gain less ("Öxö" is GBK
//     read as Windows-1252), a word mixing alphabets or cases ("MVá", "Сd")
//     loses; Cyrillic and Greek words with a vowel gain; à á è é í ó ò ú å
//     between spaces are words, other accented letters alone are not;
//   - punctuation gains in its place: ¡ ¿ ± before a word, « » “ ” ‘ ’ on one
//     side of one, ° ª º after a digit, × and · between numbers, © ® before
//     a name; a sign inside a word ("C¨¦line") loses;
//   - a hanzi wedged in a Latin word ("C閘ine", "Al镁媒冒ul") loses, and so
//     does one standing alone among Latin words ("la donna 猫 mobile").
// No character gains more than it costs, so GBK bytes read as UTF-8 (three
// bytes a character, fewer characters) have to land on characters as common
// as the GBK ones, and a reading's score only sinks as it goes on: a
// reading is weighed only while it can still win, and GBK, whose
// conversion costs most, not at all where the most its byte shape allows
// cannot win. A reading of a fixed-width field that drops a character cut
// short pays about what a character costs. Where two readings tie, GBK comes
// first, then UTF-8: 8-bit bytes in this library are most often GBK.
//
// The weights are measured on the system's translation catalogues
// (bench/text8bit/evaluate.py). What stays ambiguous: very short texts that
// read well both ways (a lone "é" in UTF-8 is GBK 茅, 谢谢 in GBK is UTF-8
// "лл" and stays GBK; a single traditional hanzi such as 銀 reads as
// Windows-1252 "ãy"), and a full fixed-width field whose last byte is its
// only one above ASCII.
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

// How surely the reading Read8BitText takes is the one meant: its score
// less the best score of another reading of the bytes among the candidates
// (kOnlyReading where there is no other; 0 for ASCII, which reads alike in
// every one). Every reading is weighed whole, so this costs more than
// Read8BitText.
inline constexpr int kOnlyReading = 1 << 20;
int Read8BitMargin(std::string_view bytes, EightBitCandidates candidates);

// How plausible UTF-8 text is as text of the library (higher is more
// plausible; ASCII costs least). Only differences between readings of the
// same bytes mean anything.
int TextPlausibility(std::string_view utf8);

// Certainly UTF-8 by itself: valid UTF-8 holding non-ASCII characters whose
// UTF-8 reading is more plausible than its GBK reading (or that is not GBK
// at all). Such text is UTF-8 whatever the text around it is in.
bool IsCertainlyUtf8(std::string_view bytes);

}  // namespace base
