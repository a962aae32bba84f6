#include "base/TextEvidence.h"

#include "base/Text.h"

#include <algorithm>
#include <cstdint>

namespace base {
namespace {

// What one non-ASCII character says. Letters of the alphabets are judged
// by the word they stand in; every other character by itself.
enum class Kind : uint8_t { Latin, Greek, Cyrillic, Combining, For, None, Against };

struct Range {
    char32_t first;
    char32_t last;
    Kind kind;
};

// Every code point from U+0080 up, in order; what no range covers is
// Against. Two-byte characters are where GBK bytes most often land (a GBK
// character of the common rows is a lead byte C2–DF with a second byte
// A1–BF), so they are sorted finely; longer sequences arise from GBK bytes
// only by chance, so there whole blocks of living scripts count.
constexpr Range kRanges[] = {
    {0x80, 0x9F, Kind::Against},      // C1 controls
    {0xA0, 0xBF, Kind::None},         // no-break space and the signs of Latin-1
    {0xC0, 0xD6, Kind::Latin},        //
    {0xD7, 0xD7, Kind::None},         // ×
    {0xD8, 0xF6, Kind::Latin},        //
    {0xF7, 0xF7, Kind::None},         // ÷
    {0xF8, 0x24F, Kind::Latin},       // Latin-1 letters, Latin Extended-A and -B
    {0x250, 0x2FF, Kind::Against},    // IPA, spacing modifiers
    {0x300, 0x36F, Kind::Combining},  // combining diacritics
    {0x386, 0x386, Kind::Greek},      // Ά
    {0x388, 0x38A, Kind::Greek},      // Έ Ή Ί
    {0x38C, 0x38C, Kind::Greek},      // Ό
    {0x38E, 0x3A1, Kind::Greek},      //
    {0x3A3, 0x3CE, Kind::Greek},      // the rest of modern Greek (Coptic after it)
    {0x400, 0x45F, Kind::Cyrillic},   // Russian, Ukrainian, Belarusian, Serbian, …
    {0x490, 0x491, Kind::Cyrillic},   // Ґ ґ
    {0x5D0, 0x5EA, Kind::None},       // Hebrew letters: GBK 注 住 专 read as them
    {0x620, 0x64A, Kind::For},        // Arabic letters
    {0x64B, 0x670, Kind::None},       // Arabic vowel signs and digits
    {0x671, 0x6D3, Kind::For},        // Persian and Urdu letters
    {0x6D4, 0x6FF, Kind::None},       //
    {0x900, 0x97F, Kind::For},        // Devanagari
    {0x980, 0xDFF, Kind::None},       // other scripts of India and Sri Lanka
    {0xE00, 0xE7F, Kind::For},        // Thai
    {0xE80, 0x1DFF, Kind::None},      // other scripts of the BMP
    {0x1E00, 0x1EFF, Kind::For},      // Latin Extended Additional (Vietnamese)
    {0x1F00, 0x1FFF, Kind::None},     // polytonic Greek
    {0x2000, 0x2BFF, Kind::For},      // punctuation, currency, arrows, maths, boxes, symbols, dingbats
    {0x2C00, 0x2E7F, Kind::None},     //
    {0x2E80, 0x33FF, Kind::For},      // CJK radicals and punctuation, kana, bopomofo, enclosed CJK
    {0x3400, 0x4DBF, Kind::For},      // CJK extension A
    {0x4DC0, 0x4DFF, Kind::None},     // hexagrams
    {0x4E00, 0x9FFF, Kind::For},      // CJK ideographs
    {0xA000, 0xABFF, Kind::None},     //
    {0xAC00, 0xD7A3, Kind::For},      // hangul
    {0xD7A4, 0xD7FF, Kind::None},     //
    {0xF900, 0xFAFF, Kind::For},      // CJK compatibility ideographs
    {0xFB00, 0xFE0F, Kind::None},     // presentation forms, variation selectors
    {0xFE10, 0xFE1F, Kind::For},      // vertical forms
    {0xFE20, 0xFE2F, Kind::None},     //
    {0xFE30, 0xFE6F, Kind::For},      // CJK compatibility and small forms
    {0xFE70, 0xFEFF, Kind::None},     // Arabic presentation forms, byte-order mark
    {0xFF00, 0xFFEF, Kind::For},      // half- and fullwidth forms
    {0xFFF0, 0xFFFD, Kind::None},     // specials, the replacement character
    {0x10000, 0x1EFFF, Kind::None},   // historic scripts, musical and mathematical signs
    {0x1F000, 0x1FAFF, Kind::For},    // emoji and other pictographs
    {0x1FB00, 0x1FFFF, Kind::None},   //
    {0x20000, 0x2A6DF, Kind::For},    // CJK extension B
    {0x2A6E0, 0x3134F, Kind::None},   // later CJK extensions
    {0xE0000, 0xE01EF, Kind::None},   // tags, variation selectors
};

Kind KindOf(char32_t cp) {
    const auto* it = std::upper_bound(std::begin(kRanges), std::end(kRanges), cp,
                                      [](char32_t c, const Range& r) { return c < r.first; });
    if (it == std::begin(kRanges)) return Kind::Against;
    --it;
    return cp <= it->last ? it->kind : Kind::Against;
}

bool IsUpperLetter(char32_t cp) {
    return (cp >= 0x386 && cp <= 0x3AB && cp != 0x390) || (cp >= 0x400 && cp <= 0x42F) || cp == 0x490;
}

bool IsVowel(char32_t cp) {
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

bool IsAsciiLetter(char32_t cp) { return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z'); }

// A word: a run of letters (ASCII letters, the alphabets' letters and the
// combining marks after them), and what it says once it ends.
class Word {
public:
    bool Empty() const { return asciiLetters_ == 0 && letters_ == 0 && marks_ == 0; }

    void AddAsciiLetter() { ++asciiLetters_; }
    void AddMark() { ++marks_; }
    void AddLetter(char32_t cp, Kind kind) {
        if (kind == Kind::Latin) ++latin_;
        if (kind == Kind::Greek) ++greek_;
        if (kind == Kind::Cyrillic) ++cyrillic_;
        if (IsVowel(cp)) vowel_ = true;
        if (letters_ == 0) {
            firstUpper_ = IsUpperLetter(cp);
        } else if (IsUpperLetter(cp)) {
            upperAfterFirst_ = true;
        } else {
            lowerAfterFirst_ = true;
        }
        ++letters_;
    }

    Kind Judge() const {
        const bool latin = asciiLetters_ + latin_ > 0;
        if (int(latin) + int(greek_ > 0) + int(cyrillic_ > 0) > 1) return Kind::Against;
        if (latin) {
            if (latin_ == 0 && marks_ == 0) return Kind::None;  // plain ASCII
            if (asciiLetters_ > 0) return Kind::For;
            return latin_ == 1 && marks_ == 0 ? Kind::None : Kind::Against;
        }
        if (letters_ == 1) return Kind::None;
        // A vowel, and one case throughout or a capital first.
        const bool oneCase = !upperAfterFirst_ || (firstUpper_ && !lowerAfterFirst_);
        return vowel_ && oneCase ? Kind::For : Kind::Against;
    }

private:
    size_t asciiLetters_ = 0;
    size_t letters_ = 0;  // the non-ASCII ones
    size_t latin_ = 0;
    size_t greek_ = 0;
    size_t cyrillic_ = 0;
    size_t marks_ = 0;
    bool vowel_ = false;
    bool firstUpper_ = false;
    bool upperAfterFirst_ = false;
    bool lowerAfterFirst_ = false;
};

}  // namespace

Utf8Evidence WeighUtf8Text(std::string_view bytes) {
    if (!IsValidUtf8(bytes)) return Utf8Evidence::Against;
    bool evidence = false;
    Word word;
    // Takes what a character or a finished word says; false when it is
    // against UTF-8, which settles the whole text.
    const auto take = [&evidence](Kind kind) {
        if (kind == Kind::Against) return false;
        if (kind == Kind::For) evidence = true;
        return true;
    };
    for (size_t pos = 0; pos < bytes.size();) {
        const char32_t cp = DecodeUtf8At(bytes, pos);
        if (cp < 0x80 && IsAsciiLetter(cp)) {
            word.AddAsciiLetter();
            continue;
        }
        const Kind kind = cp < 0x80 ? Kind::None : KindOf(cp);
        if (kind == Kind::Latin || kind == Kind::Greek || kind == Kind::Cyrillic) {
            word.AddLetter(cp, kind);
            continue;
        }
        if (kind == Kind::Combining) {
            // A mark belongs to the letter before it; standing alone it is
            // what GBK bytes such as 台 (CC A8) read as.
            if (word.Empty()) return Utf8Evidence::Against;
            word.AddMark();
            continue;
        }
        if (!word.Empty() && !take(word.Judge())) return Utf8Evidence::Against;
        word = Word();
        if (!take(kind)) return Utf8Evidence::Against;
    }
    if (!word.Empty() && !take(word.Judge())) return Utf8Evidence::Against;
    return evidence ? Utf8Evidence::For : Utf8Evidence::None;
}

bool IsCertainlyUtf8(std::string_view bytes) {
    if (!IsValidUtf8(bytes) || std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
        return false;
    return WeighUtf8Text(bytes) == Utf8Evidence::For || !GbkToUtf8Strict(bytes);
}

}  // namespace base
