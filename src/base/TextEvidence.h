// Whether bytes that are valid UTF-8 read as text someone wrote in UTF-8,
// or as GBK bytes that happen to be valid UTF-8 too.
//
// Short GBK texts are often well-formed UTF-8: 小说 (D0 A1 CB B5) reads
// "С˵", 小雪 "Сѩ", 一夜 "һҹ", 学校 "ѧУ", 窦靖童 a code point of an unassigned
// plane followed by a combining mark. What GBK turns into is mostly letters
// of no living alphabet, signs no text uses, or letters of two alphabets
// side by side. So only common characters count as evidence for UTF-8:
//   - CJK ideographs, kana, hangul, CJK and fullwidth punctuation, common
//     symbols (general punctuation, arrows, box drawing, ♪ ★ …), Thai,
//     Devanagari, Vietnamese letters, emoji, CJK extension B;
//   - Arabic letters;
//   - words of Latin letters with diacritics (Latin-1 letters, Latin
//     Extended-A and -B) that hold a plain ASCII letter too: "café", "Björk"
//     (GBK bytes never read as a Latin letter beside an ASCII one unless a
//     Chinese character stands right beside an ASCII letter);
//   - Greek and Cyrillic words of living languages: the modern Greek
//     letters; Cyrillic U+0400–U+045F (Russian, Ukrainian, Belarusian,
//     Serbian, Macedonian, Bulgarian) and Ґ ґ; at least two letters, a vowel
//     among them, and one letter case or a capital first: "где",
//     "Ελλάδα", "Привет", but not GBK 谢谢 "лл" or 小写 "Сд".
// Against UTF-8 count: unassigned planes, private use, C1 controls, IPA,
// spacing modifiers, combining marks outside a Latin word, historic and
// minority Cyrillic (ѧ ѩ һ ҹ Ѧ), Coptic, Armenian, and words mixing
// alphabets or cases. Neither way count: a lone accented or Cyrillic
// letter, the signs of Latin-1 (© ° · « » ½ …), Hebrew letters (GBK 注 住
// 专 read as Hebrew), scripts of the BMP not listed above, U+FFFD.
#pragma once

#include <string_view>

namespace base {

enum class Utf8Evidence {
    Against,  // reads as GBK bytes read as UTF-8 (or is not valid UTF-8)
    None,     // ASCII, or only characters that say nothing either way
    For,      // common text, and nothing against it
};

// How the bytes read as UTF-8 (see above). Not valid UTF-8 gives Against.
Utf8Evidence WeighUtf8Text(std::string_view bytes);

// Certainly UTF-8 by itself: valid UTF-8 holding non-ASCII characters that
// is either not valid GBK at all or reads as common text (WeighUtf8Text
// gives For). Such text is UTF-8 whatever the text around it is in.
bool IsCertainlyUtf8(std::string_view bytes);

}  // namespace base
