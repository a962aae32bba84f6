#include "base/EightBitText.h"

#include "base/CharacterTables.h"
#include "base/Text.h"

#include <algorithm>
#include <array>
#include <limits>
#include <cstdint>
#include <optional>
#include <vector>

namespace base {
namespace {

// What a character is, for judging it and its neighbours.
enum class Kind : uint8_t {
    Space,
    AsciiUpper,
    AsciiLower,
    Digit,
    AsciiSign,
    LatinUpper,  // accented Latin letters
    LatinLower,
    CyrillicUpper,
    CyrillicLower,
    GreekUpper,
    GreekLower,
    Mark,     // combining diacritic
    Han,      // ideograph
    Wide,     // kana, hangul, CJK and fullwidth punctuation
    Opening,  // ¡ ¿, which open a sentence
    Quote,    // « » ‘ ’ “ ” „ ‚ ‹ ›, on one side of a word
    Closing,  // … and ° (after a number), which follow a word
    Sign,     // other punctuation and symbols
    Other,    // letters of other scripts
    Bad,      // control, private use, unassigned, lone historic scripts
};

bool IsLetter(Kind k) {
    return k >= Kind::AsciiUpper && k <= Kind::GreekLower && k != Kind::Digit && k != Kind::AsciiSign;
}
bool IsUpper(Kind k) {
    return k == Kind::AsciiUpper || k == Kind::LatinUpper || k == Kind::CyrillicUpper || k == Kind::GreekUpper;
}
bool IsAsciiLetter(Kind k) { return k == Kind::AsciiUpper || k == Kind::AsciiLower; }
bool IsLatinLetter(Kind k) { return k >= Kind::AsciiUpper && k <= Kind::LatinLower && IsLetter(k); }
bool IsWordChar(Kind k) { return IsLetter(k) || k == Kind::Mark; }
// ASCII, or the ends of the text (which count as spaces).
bool IsPlain(Kind k) { return k <= Kind::AsciiSign; }

// Costs, in rough units of how rare a character is in the library's text.
constexpr int kAscii = -1;
constexpr int kBad = -30;

struct Judged {
    Kind kind;
    int cost;
};

// Latin-1 signs that text uses (© ° « » ¿ ¡ · £ ± ² ½ …) cost less than
// the ones it hardly ever does (¤ ¦ ¨ ¬ ¯ ¸ ¹ ª º ¶ and the soft hyphen).
constexpr Judged JudgeLatin1Sign(char32_t cp) {
    switch (cp) {
        case 0xA0:
            return {Kind::Space, -6};
        case 0xA1:
        case 0xBF:
            return {Kind::Opening, -6};
        case 0xB1:
            return {Kind::Opening, -7};  // ±, before a number or a word
        case 0xAB:
        case 0xBB:
            return {Kind::Quote, -6};
        case 0xB0:
            return {Kind::Closing, -6};  // °
        case 0xAA:
        case 0xBA:
            return {Kind::Closing, -8};  // ª º
        case 0xA9:
        case 0xAE:
            return {Kind::Sign, -6};  // © ®
        case 0xA2:
        case 0xA3:
        case 0xA5:
        case 0xA7:
        case 0xB2:
        case 0xB3:
        case 0xB5:
        case 0xB7:
        case 0xBC:
        case 0xBD:
        case 0xBE:
        case 0xB4:
            return {Kind::Sign, -7};
        default:
            return {Kind::Sign, -12};
    }
}

// The case of a letter of Latin Extended-A: capitals and small letters in
// pairs, the capital first (odd or even by range); ĸ ŉ ſ are small.
constexpr bool IsUpperExtendedA(char32_t cp) {
    if (cp == 0x138 || cp == 0x149 || cp == 0x17F) return false;
    if (cp == 0x178) return true;
    const bool oddCapitals = (cp >= 0x139 && cp <= 0x148) || cp >= 0x179;
    return (cp % 2 == 1) == oddCapitals;
}

// What an ideograph costs by its tier (see CharacterTables.h).
constexpr int kHanTierCost[] = {-13, -9, -6, -4};

constexpr Judged JudgeCharacterSlowly(char32_t cp) {
    if (cp < 0x80) {
        if (cp >= 'A' && cp <= 'Z') return {Kind::AsciiUpper, kAscii};
        if (cp >= 'a' && cp <= 'z') return {Kind::AsciiLower, kAscii};
        if (cp >= '0' && cp <= '9') return {Kind::Digit, kAscii};
        if (cp == ' ' || cp == '\t') return {Kind::Space, kAscii};
        if (cp < 0x20 || cp == 0x7F) return {Kind::Bad, kBad};
        return {Kind::AsciiSign, kAscii};
    }
    if (cp >= 0x4E00 && cp <= 0x9FFF) {
        return {Kind::Han, kHanTierCost[HanTier(cp)]};
    }
    if (cp < 0xA0) return {Kind::Bad, kBad};  // C1 controls
    if (cp < 0xC0) return JudgeLatin1Sign(cp);
    if (cp == 0xD7 || cp == 0xF7) return {Kind::Sign, -7};
    if (cp <= 0xFF) return {cp <= 0xDE ? Kind::LatinUpper : Kind::LatinLower, -5};
    if (cp <= 0x17F) return {IsUpperExtendedA(cp) ? Kind::LatinUpper : Kind::LatinLower, -7};
    if (cp <= 0x24F) return {Kind::LatinLower, -9};  // Latin Extended-B
    if (cp <= 0x2AF) return {Kind::LatinLower, -9};  // IPA letters (ə ɛ are letters of African alphabets)
    if (cp == 0x2BB || cp == 0x2BC) return {Kind::LatinLower, -7};  // ʻ ʼ, letters of Hawaiian and transliteration
    if (cp <= 0x2FF) return {Kind::Sign, -13};                      // spacing modifiers
    if (cp <= 0x30C || cp == 0x327 || cp == 0x328) return {Kind::Mark, -6};  // accents, cedilla, ogonek
    if (cp <= 0x36F) return {Kind::Mark, -12};
    if (cp <= 0x3FF) {
        if (cp >= 0x391 && cp <= 0x3A9) return {Kind::GreekUpper, -5};
        if (cp >= 0x3AC && cp <= 0x3CE) return {Kind::GreekLower, -5};
        if (cp == 0x386 || (cp >= 0x388 && cp <= 0x38F)) return {Kind::GreekUpper, -5};
        return {Kind::Other, -14};  // Greek signs, Coptic
    }
    if (cp <= 0x45F) return {cp <= 0x42F ? Kind::CyrillicUpper : Kind::CyrillicLower, -5};
    if (cp == 0x490) return {Kind::CyrillicUpper, -6};
    if (cp == 0x491) return {Kind::CyrillicLower, -6};
    if (cp <= 0x52F) return {Kind::Other, -14};  // historic and minority Cyrillic
    if (cp <= 0x58F) return {Kind::Other, -14};  // Armenian
    if (cp <= 0x5FF) return {Kind::Other, -11};  // Hebrew
    if (cp <= 0x6FF) return {Kind::Other, -8};   // Arabic
    if (cp <= 0x8FF) return {Kind::Other, -16};  // Syriac, Thaana, N'Ko, …
    if (cp <= 0xDFF) return {Kind::Other, -11};  // scripts of India and Sri Lanka
    if (cp <= 0xE7F) return {Kind::Other, -9};   // Thai
    if (cp <= 0x10FF) return {Kind::Other, -14};
    if (cp <= 0x11FF) return {Kind::Wide, -10};  // hangul jamo
    if (cp <= 0x1DFF) return {Kind::Other, -16};
    if (cp <= 0x1EFF) return {Kind::LatinLower, -7};  // Vietnamese letters
    if (cp <= 0x1FFF) return {Kind::Other, -13};      // polytonic Greek
    if (cp <= 0x200F) return {Kind::Sign, -10};       // spaces, zero-width characters
    if (cp >= 0x2018 && cp <= 0x201E && cp != 0x201B) return {Kind::Quote, -5};
    if (cp == 0x2039 || cp == 0x203A) return {Kind::Quote, -9};
    if (cp == 0x2026) return {Kind::Closing, -5};
    if (cp <= 0x205F) return {Kind::Sign, -5};  // dashes, bullets, other general punctuation
    if (cp <= 0x209F) return {Kind::Sign, -13};
    if (cp <= 0x20CF) return {Kind::Sign, -7};  // currency
    if (cp <= 0x20FF) return {Kind::Mark, -14};
    if (cp >= 0x2190 && cp <= 0x21FF) return {Kind::Sign, -6};  // arrows
    if (cp <= 0x2BFF) return {Kind::Sign, -8};                  // letterlike, maths, boxes, symbols, dingbats
    if (cp <= 0x2E7F) return {Kind::Other, -16};
    if (cp <= 0x2FDF) return {Kind::Wide, -12};   // radicals
    if (cp <= 0x303F) return {Kind::Wide, -5};    // CJK punctuation
    if (cp <= 0x30FF) return {Kind::Wide, -5};    // kana
    if (cp <= 0x31FF) return {Kind::Wide, -10};   // bopomofo, compatibility jamo, …
    if (cp <= 0x33FF) return {Kind::Wide, -9};    // enclosed and squared CJK
    if (cp <= 0x4DBF) return {Kind::Han, -14};    // extension A
    if (cp <= 0x4DFF) return {Kind::Sign, -16};   // hexagrams
    if (cp <= 0xABFF) return {Kind::Other, -18};  // Yi, Vai, and other scripts
    if (cp <= 0xD7A3) return {Kind::Wide, IsCommonHangul(cp) ? -5 : -12};
    if (cp <= 0xDFFF) return {Kind::Bad, kBad};
    if (cp <= 0xF8FF) return {Kind::Bad, kBad};   // private use
    if (cp <= 0xFAFF) return {Kind::Han, -14};    // compatibility ideographs
    if (cp <= 0xFDCF) return {Kind::Other, -16};  // presentation forms
    if (cp <= 0xFDEF) return {Kind::Bad, kBad};   // noncharacters
    if (cp <= 0xFE0F) return {Kind::Other, -16};
    if (cp <= 0xFE1F) return {Kind::Wide, -9};  // vertical forms
    if (cp <= 0xFE2F) return {Kind::Mark, -16};
    if (cp <= 0xFE6F) return {Kind::Wide, -9};  // CJK compatibility and small forms
    if (cp <= 0xFEFF) return {Kind::Other, -16};
    if (cp <= 0xFF60) return {Kind::Wide, -5};                    // fullwidth forms
    if (cp <= 0xFFEF) return {Kind::Wide, -9};                    // halfwidth forms
    if (cp <= 0xFFFF) return {Kind::Bad, kBad};                   // specials, the replacement character
    if (cp >= 0x1F300 && cp <= 0x1FAFF) return {Kind::Sign, -8};  // emoji
    if (cp >= 0x20000 && cp <= 0x3134F) return {Kind::Han, -16};  // later extensions
    if (cp <= 0x1FFFF) return {Kind::Other, -25};                 // historic scripts
    return {Kind::Bad, kBad};                                     // unassigned planes, private use
}

// Characters below U+0100 (ASCII, and what Windows-1252 and UTF-8 Latin
// text is mostly made of) from a table.
constexpr auto kLatin1Judged = [] {
    std::array<Judged, 0x100> table{};
    for (char32_t c = 0; c < 0x100; ++c) table[c] = JudgeCharacterSlowly(c);
    return table;
}();

Judged JudgeCharacter(char32_t cp) { return cp < 0x100 ? kLatin1Judged[cp] : JudgeCharacterSlowly(cp); }

struct Character {
    char32_t cp;
    Kind kind;
    int cost;
};

bool IsGreekOrCyrillicVowel(char32_t cp) {
    static constexpr char32_t kVowels[] = {
        // Greek, capital and small, with and without accents
        0x386, 0x388, 0x389, 0x38A, 0x38C, 0x38E, 0x38F, 0x390, 0x391, 0x395, 0x397, 0x399, 0x39F, 0x3A5, 0x3A9, 0x3AA,
        0x3AB, 0x3AC, 0x3AD, 0x3AE, 0x3AF, 0x3B0, 0x3B1, 0x3B5, 0x3B7, 0x3B9, 0x3BF, 0x3C5, 0x3C9, 0x3CA, 0x3CB, 0x3CC,
        0x3CD, 0x3CE,
        // Cyrillic: Ё Є І Ї, А Е И О У Ы Э Ю Я, and their small letters
        0x401, 0x404, 0x406, 0x407, 0x410, 0x415, 0x418, 0x41E, 0x423, 0x42B, 0x42D, 0x42E, 0x42F, 0x430, 0x435, 0x438,
        0x43E, 0x443, 0x44B, 0x44D, 0x44E, 0x44F, 0x451, 0x454, 0x456, 0x457};
    return std::find(std::begin(kVowels), std::end(kVowels), cp) != std::end(kVowels);
}

// Accented letters that are words by themselves: à á è é í ó ò ú (French,
// Italian, Catalan, Spanish, Portuguese, Galician, Irish, Icelandic) and
// Scandinavian å.
bool IsOneLetterWord(char32_t cp) {
    switch (cp) {
        case 0xE0:
        case 0xE1:
        case 0xE5:
        case 0xE8:
        case 0xE9:
        case 0xED:
        case 0xF2:
        case 0xF3:
        case 0xFA:
            return true;
        default:
            return false;
    }
}

// What a word of letters says beyond its letters: each word is a run of
// letters (and the marks on them) of one or more alphabets.
int JudgeWord(const std::vector<Character>& chars, size_t first, size_t end) {
    bool latin = false, cyrillic = false, greek = false;
    int asciiLetters = 0;
    int accented = 0;  // non-ASCII letters
    int usual = 0;     // of them, the small ones and capitals that start a word
    int repeats = 0;   // of them, the ones that repeat the accented letter before
    char32_t previousAccented = 0;
    int letters = 0;
    bool vowel = false;
    bool firstLetter = true;
    bool firstUpper = false, laterUpper = false, laterLower = false;
    for (size_t i = first; i < end; ++i) {
        const Kind k = chars[i].kind;
        if (k != Kind::Mark && !IsLetter(k)) {
            // An apostrophe: an elision ("d'Hawaï") starts its own case.
            firstLetter = true;
            continue;
        }
        if (k == Kind::Mark) continue;
        if (IsLatinLetter(k)) latin = true;
        if (chars[i].cp >= 0x386 && IsGreekOrCyrillicVowel(chars[i].cp)) vowel = true;
        if (k == Kind::CyrillicUpper || k == Kind::CyrillicLower) cyrillic = true;
        if (k == Kind::GreekUpper || k == Kind::GreekLower) greek = true;
        if (IsAsciiLetter(k)) {
            ++asciiLetters;
        } else {
            ++accented;
            // Accented capitals stand first in words ("Émile", "Ça") or after
            // plain ones ("PRECISIÓ"), seldom after other accented capitals,
            // where GBK read as Windows-1252 puts them ("ÓÃALTER").
            if (!IsUpper(k) || firstLetter || (chars[i].cp <= 0xFF && IsAsciiLetter(chars[i - 1].kind))) ++usual;
            if (accented > 1 && chars[i].cp == previousAccented) ++repeats;
            previousAccented = chars[i].cp;
        }
        if (firstLetter) {
            firstLetter = false;
            firstUpper = IsUpper(k);
        } else if (IsUpper(k)) {
            laterUpper = true;
        } else {
            laterLower = true;
        }
        ++letters;
    }
    if (accented == 0) return 0;
    if (int(latin) + int(cyrillic) + int(greek) > 1) return -12;
    // All small, all capitals, or a capital then small letters.
    const bool cased = !laterUpper || (firstUpper && !laterLower);
    if (!cased) return -5;
    // A lone accented capital is rarely a word ("Ã" is how UTF-8 cut inside
    // "ä" reads).
    if (letters == 1 && firstUpper) return -3;
    const bool spaced =
        (first == 0 || chars[first - 1].kind == Kind::Space) && (end == chars.size() || chars[end].kind == Kind::Space);
    // A one-letter word between spaces (à, å, é, …); other accented letters
    // alone are no word ("Jay ã" is GBK 茫), nor is a text of one letter.
    if (letters == 1 && latin && accented == 1) {
        if (chars.size() == 1) return -3;
        return spaced && IsOneLetterWord(chars[first].cp) ? 3 : -3;
    }
    if (letters == 1 && !latin) return -2;  // a lone Greek or Cyrillic letter
    // An accented letter among ASCII ones, as Latin words have them; more
    // of them in one word are what GBK read as Windows-1252 looks like
    // ("Öxö"), unless they are one letter again ("määrä").
    if (latin) return asciiLetters > 0 && usual > 0 ? std::max(3 - 2 * (accented - 1 - repeats), -1) : 0;
    // Greek and Cyrillic words of two letters or more with a vowel; GBK
    // pairs read as Cyrillic seldom hold one (谢谢 "лл", 小写 "Сд").
    return letters >= 2 && vowel ? 2 * accented : 0;
}

// Whether the character at i belongs to a word: a letter, a mark, or an
// apostrophe between them ("Dar'ā", "l’été").
bool InWord(const std::vector<Character>& chars, size_t i) {
    if (IsWordChar(chars[i].kind)) return true;
    if (chars[i].cp != '\'' && chars[i].cp != 0x2019) return false;
    return i > 0 && i + 1 < chars.size() && IsWordChar(chars[i - 1].kind) && IsWordChar(chars[i + 1].kind);
}

// The characters of the text, judged one by one, into `chars` (a buffer
// kept between calls: tag reads judge many short texts).
void Characters(std::string_view utf8, std::vector<Character>& chars) {
    chars.clear();
    for (size_t pos = 0; pos < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[pos]);
        const char32_t cp = byte < 0x80 ? (++pos, byte) : DecodeUtf8At(utf8, pos);
        const Judged judged = JudgeCharacter(cp);
        chars.push_back({cp, judged.kind, judged.cost});
    }
}

// The same for Windows-1252 bytes, read straight from them.
void Windows1252Characters(std::string_view bytes, std::vector<Character>& chars) {
    chars.clear();
    for (const char c : bytes) {
        const char32_t cp = Windows1252CodePoint(static_cast<unsigned char>(c));
        const Judged judged = JudgeCharacter(cp);
        chars.push_back({cp, judged.kind, judged.cost});
    }
}

// Whether the run of hanzi that starts at i ends right before a Latin
// letter: hanzi wedged inside a Latin word ("Al镁媒冒ul").
bool EndsBeforeLatin(const std::vector<Character>& chars, size_t i) {
    while (i < chars.size() && chars[i].kind == Kind::Han) ++i;
    return i < chars.size() && IsLatinLetter(chars[i].kind);
}

// Whether a digit stands next to the character at i, or one space away.
bool BesideDigit(const std::vector<Character>& chars, size_t i) {
    const auto digitAt = [&chars](size_t at) { return at < chars.size() && chars[at].kind == Kind::Digit; };
    const auto spaceAt = [&chars](size_t at) { return at < chars.size() && chars[at].kind == Kind::Space; };
    return digitAt(i - 1) || digitAt(i + 1) || (spaceAt(i - 1) && digitAt(i - 2)) || (spaceAt(i + 1) && digitAt(i + 2));
}

// A hanzi standing alone as a word among Latin words ("la donna 猫 mobile",
// "Copyright 漏 2011"), as UTF-8 letters and signs read in GBK do.
bool IsLoneAmongLatin(const std::vector<Character>& chars, size_t i) {
    const auto latinWord = [](Kind k) { return IsLatinLetter(k) || k == Kind::Digit; };
    const auto latinLetterAt = [&chars](size_t at) { return at < chars.size() && IsLatinLetter(chars[at].kind); };
    if (i > 0 && chars[i - 1].kind != Kind::Space) return false;
    if (i + 1 < chars.size() && chars[i + 1].kind != Kind::Space) return false;
    size_t before = i;
    while (before > 0 && chars[before - 1].kind == Kind::Space) --before;
    size_t after = i + 1;
    while (after < chars.size() && chars[after].kind == Kind::Space) ++after;
    const bool hasBefore = before > 0, hasAfter = after < chars.size();
    // Beside numbers alone ("32 位") it is Chinese as written.
    if (!hasBefore || !hasAfter) return false;  // "Jay 周"
    if (!latinLetterAt(before - 1) && !latinLetterAt(after)) return false;
    return latinWord(chars[before - 1].kind) && latinWord(chars[after].kind);
}

// What one character costs, with what its neighbours say of it.
int ScoreCharacter(const std::vector<Character>& chars, size_t i) {
    const Kind k = chars[i].kind;
    int score = chars[i].cost;
    if (k <= Kind::AsciiSign) return score;                       // ASCII alone says nothing
    const Kind before = i > 0 ? chars[i - 1].kind : Kind::Space;  // the text's ends are spaces
    const Kind after = i + 1 < chars.size() ? chars[i + 1].kind : Kind::Space;
    const bool wordBefore = IsLetter(before) || before == Kind::Digit;
    const bool wordAfter = IsLetter(after) || after == Kind::Digit;
    switch (k) {
        case Kind::Mark:
            if (!IsLetter(before) && before != Kind::Mark) score += kBad;
            break;
        case Kind::Han:
            // Hanzi beside Latin letters happen ("的oldest"), a hanzi
            // inside a Latin word hardly ever.
            if (IsLatinLetter(before)) score -= 1;
            if (IsLatinLetter(after)) score -= 1;
            if (IsLatinLetter(before) && IsLatinLetter(after)) score -= 6;
            if (IsLatinLetter(before) && after == Kind::Han && EndsBeforeLatin(chars, i)) score -= 4;
            if (IsLoneAmongLatin(chars, i)) score -= 2;
            break;
        case Kind::Opening:
            score += wordAfter && !wordBefore ? 4 : -4;  // at the start of a word, after a space or a sign
            break;
        case Kind::Quote:
            // On one side of a word, or spaced (« word »); not inside a
            // word (but ’ is an apostrophe too).
            if (wordBefore && wordAfter) {
                if (chars[i].cp != 0x2019) score -= 4;
            } else if (IsPlain(before) && IsPlain(after)) {
                // «word», « x », «.»; not alone
                if (wordBefore || wordAfter) {
                    score += 4;
                } else if (chars.size() > 1) {
                    score += 2;
                }
            }
            break;
        case Kind::Closing:
            if (chars[i].cp != 0x2026) {
                if (before == Kind::Digit) score += 4;  // 25°C, 2ª
                if (IsLetter(before)) score -= 2;
            } else if (IsLetter(before) && IsLetter(after)) {
                score -= 4;  // … inside a word
            }
            break;
        case Kind::Sign:
            // · joins letters in Catalan (l·l), dashes join words.
            if (IsLetter(before) && IsLetter(after) && chars[i].cp != 0xB7 &&
                (chars[i].cp < 0x2010 || chars[i].cp > 0x2015))
                score -= 6;
            if ((chars[i].cp == 0xD7 || chars[i].cp == 0xB7) && BesideDigit(chars, i))
                score += 4;  // 10×15, 2 × 3, 1024·1024
            // © and ® before a name or a year, after a space or a bracket.
            if ((chars[i].cp == 0xA9 || chars[i].cp == 0xAE) && IsPlain(before) && !IsLetter(before) && i > 0 &&
                i + 1 < chars.size())
                score += 2;
            break;
        default:
            break;
    }
    return score;
}

// The plausibility of the characters; once it sinks to `floor` or below,
// some score no higher (every character and word costs more than it can
// gain, so the score only sinks as the text goes on, and a reading that
// sank there cannot win).
int Plausibility(const std::vector<Character>& chars, int floor = std::numeric_limits<int>::min()) {
    int score = 0;
    for (size_t i = 0; i < chars.size();) {
        if (score <= floor) return score;
        if (!IsWordChar(chars[i].kind)) {
            score += ScoreCharacter(chars, i++);
            continue;
        }
        // A word: plain ASCII ones say nothing; others are judged as words
        // and letter by letter.
        size_t end = i + 1;
        bool accented = !IsAsciiLetter(chars[i].kind);
        for (; end < chars.size() && InWord(chars, end); ++end) {
            if (!IsAsciiLetter(chars[end].kind) && chars[end].cp != '\'') accented = true;
        }
        if (accented) {
            score += JudgeWord(chars, i, end);
            for (; i < end; ++i) score += ScoreCharacter(chars, i);
        } else {
            score += kAscii * static_cast<int>(end - i);
            i = end;
        }
    }
    return score;
}

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
}

// The length of the bytes without a UTF-8 character cut short at their end
// (a lead byte followed by fewer continuation bytes than it announces); all
// of them when they do not end so.
size_t WithoutCutUtf8(std::string_view bytes) {
    const size_t size = bytes.size();
    for (size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto c = static_cast<unsigned char>(bytes[size - back]);
        if ((c & 0xC0) == 0x80) continue;       // a continuation byte
        if (c < 0xC2 || c > 0xF4) return size;  // no lead byte
        const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        return length > back ? size - back : size;
    }
    return size;
}

// What dropping a character cut short costs: about what a character of
// the text costs, so that a reading does not gain by losing its last one;
// less where the bytes left say more surely that a character was cut: two
// or three bytes of one, or the lead byte of a character of three or four
// bytes (Windows-1252 reads it as a small letter standing alone).
constexpr int kCutCharacter = -6;
constexpr int kCutLongCharacter = -3;

// A reading of the bytes, and what dropping a last character cut short
// costs it (0: nothing dropped).
struct Reading {
    std::string text;
    int cutCost = 0;
};

std::optional<Reading> ReadUtf8(std::string_view bytes, bool fixedWidth) {
    if (IsValidUtf8(bytes)) return Reading{std::string(bytes)};
    if (!fixedWidth) return std::nullopt;
    const std::string_view whole = bytes.substr(0, WithoutCutUtf8(bytes));
    if (whole.empty() || whole.size() == bytes.size() || !IsValidUtf8(whole)) return std::nullopt;
    const bool longCharacter =
        bytes.size() - whole.size() >= 2 || static_cast<unsigned char>(bytes[whole.size()]) >= 0xE0;
    return Reading{std::string(whole), longCharacter ? kCutLongCharacter : kCutCharacter};
}

// Whether the bytes fall into GBK's shapes: ASCII and 80 (€) alone, pairs
// of a lead byte 81–FE and a trail byte 40–7E or 80–FE, and GB18030's
// four-byte forms. Bytes of another shape are no GBK, which spares the
// conversion that would say so.
bool HasGbkShape(std::string_view bytes) {
    const auto at = [bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char lead = at(i);
        if (lead <= 0x80) {
            ++i;
            continue;
        }
        if (lead == 0xFF || i + 1 >= bytes.size()) return false;
        const unsigned char trail = at(i + 1);
        if (trail >= 0x30 && trail <= 0x39) {
            if (i + 3 >= bytes.size() || at(i + 2) < 0x81 || at(i + 2) == 0xFF || at(i + 3) < 0x30 || at(i + 3) > 0x39)
                return false;
            i += 4;
        } else if (trail >= 0x40 && trail != 0x7F && trail != 0xFF) {
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

std::optional<std::string> GbkText(std::string_view bytes) {
    if (!HasGbkShape(bytes)) return std::nullopt;
    return GbkToUtf8Strict(bytes);
}

std::optional<Reading> ReadGbk(std::string_view bytes, bool fixedWidth) {
    if (std::optional<std::string> text = GbkText(bytes)) return Reading{std::move(*text)};
    // A field cut after the lead byte of its last character.
    if (!fixedWidth || bytes.size() < 2 || static_cast<unsigned char>(bytes.back()) < 0x81) return std::nullopt;
    const std::string_view whole = bytes.substr(0, bytes.size() - 1);
    if (std::optional<std::string> text = GbkText(whole)) return Reading{std::move(*text), kCutCharacter};
    return std::nullopt;
}

// The highest score the GBK reading of the bytes can reach, seen from their
// shape alone (nothing where they have no GBK shape): every character
// costs 1 at least, and a pair in the ideograph and user-defined areas
// (lead byte 81–A0 or AA–FE, or A1–A7 before a trail byte below A1) reads
// as a hanzi or a private-use character, which costs 4 at least.
std::optional<int> GbkScoreBound(std::string_view bytes, bool fixedWidth) {
    int cutCost = 0;
    if (!HasGbkShape(bytes)) {
        if (!fixedWidth || bytes.size() < 2 || !HasGbkShape(bytes.substr(0, bytes.size() - 1))) return std::nullopt;
        bytes.remove_suffix(1);
        cutCost = kCutCharacter;
    }
    int bound = cutCost;
    const auto at = [bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char lead = at(i);
        if (lead <= 0x80) {
            bound -= 1;
            ++i;
            continue;
        }
        const unsigned char trail = at(i + 1);
        if (trail <= 0x39) {  // a four-byte form
            bound -= 1;
            i += 4;
            continue;
        }
        const bool ideographArea = lead <= 0xA0 || lead >= 0xAA || (lead <= 0xA7 && trail < 0xA1);
        bound -= ideographArea ? 4 : 1;
        i += 2;
    }
    return bound;
}

// Whether a byte above ASCII stands right before an ASCII letter: in GBK
// that pair is one character, in Windows-1252 an accented letter in a word.
bool LooksLatin(std::string_view bytes) {
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const auto next = static_cast<unsigned char>(bytes[i + 1]);
        if (c >= 0x80 && ((next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z'))) return true;
    }
    return false;
}

}  // namespace

int TextPlausibility(std::string_view utf8) {
    thread_local std::vector<Character> chars;
    Characters(utf8, chars);
    return Plausibility(chars);
}

EightBitText Read8BitText(std::string_view bytes, EightBitCandidates candidates) {
    if (IsAscii(bytes)) return {EightBitEncoding::Ascii, std::string(bytes)};
    // Ties go to the reading that comes first: GBK, UTF-8, Windows-1252.
    const auto rank = [](EightBitEncoding encoding) {
        return encoding == EightBitEncoding::Gbk ? 0 : encoding == EightBitEncoding::Utf8 ? 1 : 2;
    };
    struct Best {
        EightBitEncoding encoding;
        std::string text;  // made for Windows-1252 only once it has won
        int score;
    };
    std::optional<Best> best;
    thread_local std::vector<Character> chars;
    // Weighs the reading in `chars`, only while it can still win.
    const auto weigh = [&](EightBitEncoding encoding, std::string text, int cutCost) {
        if (!best) {
            best = Best{encoding, std::move(text), Plausibility(chars) + cutCost};
            return;
        }
        const bool winsTies = rank(encoding) < rank(best->encoding);
        const int score = Plausibility(chars, best->score - cutCost - (winsTies ? 1 : 0)) + cutCost;
        if (score > best->score || (score == best->score && winsTies)) best = Best{encoding, std::move(text), score};
    };
    const auto weighUtf8 = [&] {
        std::optional<Reading> utf8 = ReadUtf8(bytes, candidates.fixedWidth);
        if (!utf8) return;
        Characters(utf8->text, chars);
        weigh(EightBitEncoding::Utf8, std::move(utf8->text), utf8->cutCost);
    };
    const auto weighWindows1252 = [&] {
        if (!candidates.windows1252) return;
        Windows1252Characters(bytes, chars);
        weigh(EightBitEncoding::Windows1252, {}, 0);
    };
    // GBK costs a conversion: not made where the most the bytes' shape
    // allows cannot win.
    const auto weighGbk = [&] {
        const std::optional<int> bound = GbkScoreBound(bytes, candidates.fixedWidth);
        if (!bound || (best && *bound < best->score)) return;
        std::optional<Reading> gbk = ReadGbk(bytes, candidates.fixedWidth);
        if (!gbk) return;
        Characters(gbk->text, chars);
        weigh(EightBitEncoding::Gbk, std::move(gbk->text), gbk->cutCost);
    };
    // The order only saves work: the likelier winner first lets the others
    // stop early. Pairs whose second byte is an ASCII letter are mostly an
    // accented letter before a plain one ("ör" of "Motörhead").
    weighUtf8();
    if (LooksLatin(bytes)) {
        weighWindows1252();
        weighGbk();
    } else {
        weighGbk();
        weighWindows1252();
    }
    if (!best || best->encoding == EightBitEncoding::Windows1252)
        return {EightBitEncoding::Windows1252, Windows1252ToUtf8(bytes)};
    return {best->encoding, std::move(best->text)};
}

int Read8BitMargin(std::string_view bytes, EightBitCandidates candidates) {
    if (IsAscii(bytes)) return 0;
    thread_local std::vector<Character> chars;
    std::vector<int> scores;
    if (std::optional<Reading> utf8 = ReadUtf8(bytes, candidates.fixedWidth)) {
        Characters(utf8->text, chars);
        scores.push_back(Plausibility(chars) + utf8->cutCost);
    }
    if (std::optional<Reading> gbk = ReadGbk(bytes, candidates.fixedWidth)) {
        Characters(gbk->text, chars);
        scores.push_back(Plausibility(chars) + gbk->cutCost);
    }
    if (candidates.windows1252) {
        Windows1252Characters(bytes, chars);
        scores.push_back(Plausibility(chars));
    }
    if (scores.size() < 2) return kOnlyReading;
    std::sort(scores.begin(), scores.end(), std::greater<>());
    return scores[0] - scores[1];
}

bool IsCertainlyUtf8(std::string_view bytes) {
    if (IsAscii(bytes) || !IsValidUtf8(bytes)) return false;
    return Read8BitText(bytes, {}).encoding == EightBitEncoding::Utf8;
}

}  // namespace base
