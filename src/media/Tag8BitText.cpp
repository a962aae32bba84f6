#include "media/Tag8BitText.h"

#include "base/Text.h"

#include <optional>

namespace media {
namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsLowerAsciiLetter(unsigned char c) { return c >= 'a' && c <= 'z'; }

// Letters of Windows-1252 above ASCII, by case.
bool IsUpper1252Letter(unsigned char c) {
    return (c >= 0xC0 && c <= 0xDE && c != 0xD7) || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9F;
}
bool IsLower1252Letter(unsigned char c) {
    return (c >= 0xDF && c != 0xF7) || c == 0x83 || c == 0x9A || c == 0x9C || c == 0x9E;
}

// A GBK pair that Windows-1252 reads as an accented letter and an ASCII
// letter of one word: lower or upper case then lower case ("ör", "Ól"), or
// both upper case ("ÉC"). Traditional characters often take this shape
// too (風 is EF 4C, "ïL"), but with a case no word has as often.
bool HasLatinLetterShape(unsigned char lead, unsigned char trail) {
    if (IsLowerAsciiLetter(trail)) return IsUpper1252Letter(lead) || IsLower1252Letter(lead);
    return IsAsciiLetter(trail) && IsUpper1252Letter(lead);
}

// Windows-1252's right single quote before a lower-case letter: "Don’t".
bool IsApostropheShape(unsigned char lead, unsigned char trail) { return lead == 0x92 && IsLowerAsciiLetter(trail); }

bool IsAsciiText(std::string_view bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// True when the bytes fall into GBK characters (pairs, and GB18030's
// four-byte forms) that read as Chinese text rather than as accented
// letters of Latin words; see Decide8BitTagEncoding. The bytes' validity
// in GBK is checked by the conversion afterwards.
bool ReadsAsChineseGbk(std::string_view bytes) {
    enum class Kind { None, Letter, Other, Pair };
    struct PendingPair {
        unsigned char lead = 0, trail = 0;
        bool longForm = false;
        Kind before = Kind::None;
    };
    bool pending = false;
    PendingPair pair;
    bool chineseEvidence = false;
    bool asciiLetters = false;
    size_t pairs = 0;
    // Judges the pair before `after` once the token after it is known.
    auto judge = [&](Kind after) {
        if (!pending) return true;
        pending = false;
        const bool latinShape = !pair.longForm && HasLatinLetterShape(pair.lead, pair.trail);
        const bool apostrophe = !pair.longForm && IsApostropheShape(pair.lead, pair.trail);
        const bool touchesLetter = pair.before == Kind::Letter || after == Kind::Letter;
        if ((latinShape || apostrophe) && touchesLetter) return false;           // "Björk", "Ólafur"
        if (pair.before == Kind::Letter && after == Kind::Letter) return false;  // "Coração"
        if (!latinShape) chineseEvidence = true;
        return true;
    };
    Kind previous = Kind::None;
    for (size_t i = 0; i < bytes.size();) {
        const auto b = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
        const unsigned char c = b(i);
        if (c < 0x80) {
            const Kind kind = IsAsciiLetter(c) ? Kind::Letter : Kind::Other;
            if (kind == Kind::Letter) asciiLetters = true;
            if (!judge(kind)) return false;
            previous = kind;
            ++i;
            continue;
        }
        if (c == 0x80 || c == 0xFF || i + 1 >= bytes.size()) return false;
        const unsigned char second = b(i + 1);
        PendingPair next{c, second, false, previous};
        size_t length = 2;
        if (second >= 0x30 && second <= 0x39) {
            if (i + 3 >= bytes.size() || b(i + 2) < 0x81 || b(i + 2) == 0xFF || b(i + 3) < 0x30 || b(i + 3) > 0x39)
                return false;
            next.longForm = true;
            length = 4;
        } else if (second < 0x40 || second == 0x7F || second == 0xFF) {
            return false;
        }
        if (!judge(Kind::Pair)) return false;
        pair = next;
        pending = true;
        ++pairs;
        previous = Kind::Pair;
        i += length;
    }
    if (!judge(Kind::None)) return false;
    // Only accented-letter shapes, among ASCII words: Latin ("Ça va").
    return pairs > 0 && (chineseEvidence || !asciiLetters);
}

// Common letters of living alphabets in two-byte UTF-8: Latin-1 and Latin
// Extended-A letters, Greek, Cyrillic. Other two-byte characters (IPA,
// spacing modifiers, rare Cyrillic) are what GBK pairs read as in UTF-8
// (小说 reads "С˵").
bool IsCommonLetter(char32_t cp) {
    return (cp >= 0xC0 && cp <= 0x17F && cp != 0xD7 && cp != 0xF7) || (cp >= 0x391 && cp <= 0x3C9) ||
           (cp >= 0x401 && cp <= 0x45F);
}

enum class LetterCase { None, Upper, Lower };

// The case of an ASCII letter or a letter of Latin-1 and Latin Extended-A;
// None for other characters.
LetterCase CaseOf(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return LetterCase::Upper;
    if (cp >= 'a' && cp <= 'z') return LetterCase::Lower;
    if (cp < 0xC0 || cp > 0x17F || cp == 0xD7 || cp == 0xF7) return LetterCase::None;
    if (cp <= 0xFF) return cp <= 0xDE ? LetterCase::Upper : LetterCase::Lower;
    // Latin Extended-A pairs each capital with its small letter, the
    // capital first; ĸ, ŉ and ſ stand alone (small letters).
    if (cp == 0x138 || cp == 0x149 || cp == 0x17F) return LetterCase::Lower;
    if (cp == 0x178) return LetterCase::Upper;
    const bool oddCapitals = (cp >= 0x139 && cp <= 0x148) || cp >= 0x179;
    return (cp % 2 == 1) == oddCapitals ? LetterCase::Upper : LetterCase::Lower;
}

// A word of ASCII and accented Latin letters is Latin text when it holds
// both kinds and is cased as words are: all lower, or upper then lower
// ("Björk", "Émilie"). GBK read as UTF-8 beside ASCII ("MV" + 谩 reads
// "MVá", + 蘑 "MVĢ") is rarely cased so. (Words in capitals need no such
// check: the capitals of Latin-1 have a shape no GBK text read as UTF-8
// has.)
class LatinWordCheck {
public:
    void Add(char32_t cp) {
        const LetterCase c = CaseOf(cp);
        if (c == LetterCase::None) {
            End();
            return;
        }
        (cp < 0x80 ? ascii_ : accented_) = true;
        if (letters_++ > 0 && c == LetterCase::Upper) laterUpper_ = true;
    }
    // True once a finished word was Latin text.
    bool Found() {
        End();
        return found_;
    }

private:
    void End() {
        if (ascii_ && accented_ && !laterUpper_) found_ = true;
        ascii_ = accented_ = laterUpper_ = false;
        letters_ = 0;
    }
    bool found_ = false;
    bool ascii_ = false, accented_ = false;
    bool laterUpper_ = false;
    int letters_ = 0;
};

// Valid UTF-8 that is UTF-8 before anything else: see
// Decide8BitTagEncoding. GBK Chinese is rarely valid UTF-8 at all, and
// when it is, its characters are two bytes long with a second byte of A1
// or more, and read as signs or letters of scattered alphabets.
bool ReadsAsUtf8First(std::string_view bytes) {
    if (!base::IsValidUtf8(bytes)) return false;
    bool uncommon = false;
    bool otherShape = false;
    LatinWordCheck latin;
    for (size_t pos = 0; pos < bytes.size();) {
        const size_t start = pos;
        const char32_t cp = base::DecodeUtf8At(bytes, pos);
        if (pos - start >= 3) return true;
        if (cp >= 0x80) {
            if (!IsCommonLetter(cp)) uncommon = true;
            if (static_cast<unsigned char>(bytes[start + 1]) < 0xA1) otherShape = true;
        }
        latin.Add(cp);
    }
    return !uncommon && (otherShape || latin.Found());
}

struct Decoded {
    Tag8BitEncoding encoding;
    std::string text;
};

// The length of the bytes without a UTF-8 character cut short at their end
// (a lead byte followed by fewer continuation bytes than it announces), as
// writers that cut UTF-8 to a fixed field leave it; all of them when they
// do not end so.
size_t WithoutCutCharacter(std::string_view bytes) {
    const size_t size = bytes.size();
    for (size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto c = static_cast<unsigned char>(bytes[size - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte
        const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

Decoded Decide(std::string_view bytes) {
    if (IsAsciiText(bytes)) return {Tag8BitEncoding::Ascii, std::string(bytes)};
    if (ReadsAsUtf8First(bytes)) return {Tag8BitEncoding::Utf8, std::string(bytes)};
    // UTF-8 cut inside its last character by a fixed-size field (ffmpeg's
    // ID3v1 writer cuts at 30 bytes): the whole characters.
    if (const size_t whole = WithoutCutCharacter(bytes);
        whole < bytes.size() && whole > 0 && ReadsAsUtf8First(bytes.substr(0, whole))) {
        return {Tag8BitEncoding::Utf8, std::string(bytes.substr(0, whole))};
    }
    if (ReadsAsChineseGbk(bytes)) {
        if (std::optional<std::string> text = base::GbkToUtf8Strict(bytes))
            return {Tag8BitEncoding::Gbk, std::move(*text)};
    }
    if (base::IsValidUtf8(bytes)) return {Tag8BitEncoding::Utf8, std::string(bytes)};
    return {Tag8BitEncoding::Windows1252, base::Windows1252ToUtf8(bytes)};
}

}  // namespace

Tag8BitEncoding Decide8BitTagEncoding(std::string_view bytes) { return Decide(bytes).encoding; }

std::string Decode8BitTagText(std::string_view bytes) { return Decide(bytes).text; }

std::vector<std::string> Decode8BitTagValues(const std::vector<std::string_view>& values) {
    std::vector<std::string> texts;
    if (values.size() == 1) texts.push_back(Decode8BitTagText(values.front()));
    if (values.size() <= 1) return texts;
    std::string joined;
    for (std::string_view value : values) {
        if (!joined.empty()) joined += '/';
        joined += value;
    }
    const Tag8BitEncoding encoding = Decide(joined).encoding;
    for (std::string_view value : values) {
        switch (encoding) {
            case Tag8BitEncoding::Ascii:
                texts.emplace_back(value);
                break;
            case Tag8BitEncoding::Gbk:
                // Valid as a whole, so valid in each piece: "/" and the
                // zero byte between values are never inside a character.
                texts.push_back(base::GbkToUtf8Strict(value).value_or(base::Windows1252ToUtf8(value)));
                break;
            case Tag8BitEncoding::Utf8:
                // Only the last value can end in a character cut short.
                texts.emplace_back(value.substr(0, WithoutCutCharacter(value)));
                break;
            case Tag8BitEncoding::Windows1252:
                texts.push_back(base::Windows1252ToUtf8(value));
                break;
        }
    }
    return texts;
}

Tag8BitBytes Encode8BitTagText(std::string_view text) {
    if (IsAsciiText(text)) return {std::string(text), Tag8BitEncoding::Ascii};
    if (std::optional<std::string> latin = base::Utf8ToWindows1252(text)) {
        if (Decode8BitTagText(*latin) == text) return {std::move(*latin), Tag8BitEncoding::Windows1252};
    }
    std::string gbk = base::Utf8ToGbk(text);
    if (Decode8BitTagText(gbk) == text) return {std::move(gbk), Tag8BitEncoding::Gbk};
    if (base::IsValidUtf8(text) && Decode8BitTagText(text) == text) return {std::string(text), Tag8BitEncoding::Utf8};
    return {std::move(gbk), Tag8BitEncoding::Gbk};
}

}  // namespace media
