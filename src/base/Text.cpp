/*
 * Converts between UTF-8 and the other encodings the program meets: GBK through iconv with a
 * GB18030 fallback, Windows-1252, and UTF-16 as units or raw bytes. It also reads the program's
 * own files, whose encoding must be guessed. DecodeUtf8At is the UTF-8 decoder the other routines
 * share. It returns U+FFFD and steps one byte on bad input, so callers tell a bad byte from a
 * genuine U+FFFD by how far pos moved: one byte versus three. File reading runs DecodeOwnFileText,
 * which calls DecideOwnFileEncoding over all lines split by TakeOwnFileLine and then
 * DecodeOwnFileLine on each line. Most conversions return ASCII input unchanged early.
 */
#include "base/Text.h"

#include "base/Iconv.h"
#include "base/EightBitText.h"

#include <algorithm>
#include <iterator>

namespace base {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool IsAscii(std::string_view s) {
    for (unsigned char c : s) {
        if (c >= 0x80) return false;
    }
    return true;
}

}  // namespace

// Requires pos < s.size(); the first byte is read unchecked.
char32_t DecodeUtf8At(std::string_view s, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = byte(pos);
    if (c < 0x80) {
        ++pos;
        return c;
    }
    size_t length;
    char32_t cp;
    char32_t minimum;
    // C0 and C1 are rejected as leads because they could only start overlong two-byte forms, and
    // F5 and above would exceed U+10FFFF. Continuation bytes 80–BF used as a lead also fall to the
    // else branch.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        cp = c & 0x1F;
        minimum = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        cp = c & 0x0F;
        minimum = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        cp = c & 0x07;
        minimum = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    // A sequence truncated by the end of the input yields one replacement for its lead byte; the
    // following bytes are then decoded on their own.
    if (pos + length > s.size()) {
        ++pos;
        return kReplacement;
    }
    for (size_t i = 1; i < length; ++i) {
        unsigned char d = byte(pos + i);
        // Only the lead byte is consumed, so the byte that broke the sequence is decoded afresh on
        // the next call.
        if (!IsContinuation(d)) {
            ++pos;
            return kReplacement;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800. F4 90 80 80 decodes
    // to 0x110000 and is rejected as out of range, and ED A0 80 is rejected as a surrogate.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += length;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    // Surrogates and values past U+10FFFF are never encoded, so the output is always well-formed.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsValidUtf8(std::string_view s) {
    size_t pos = 0;
    while (pos < s.size()) {
        if (static_cast<unsigned char>(s[pos]) < 0x80) {
            ++pos;
            continue;
        }
        size_t before = pos;
        char32_t cp = DecodeUtf8At(s, pos);
        // A genuine U+FFFD takes three bytes; a replacement for bad input one.
        if (cp == kReplacement && pos - before != 3) return false;
    }
    return true;
}

std::string SanitizeUtf8(std::string_view s) {
    // Valid text is copied whole; otherwise the valid runs between bad
    // sequences are copied as runs, each bad byte becoming U+FFFD.
    std::string out;
    size_t runStart = 0;
    size_t pos = 0;
    while (pos < s.size()) {
        if (static_cast<unsigned char>(s[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const size_t start = pos;
        const char32_t cp = DecodeUtf8At(s, pos);
        // For a bad byte, the valid run pending since runStart is copied first, then one U+FFFD.
        if (cp == kReplacement && pos - start != 3) {
            if (out.empty()) out.reserve(s.size() + 2);
            out.append(s.substr(runStart, start - runStart));
            AppendUtf8(out, kReplacement);
            runStart = pos;
        }
    }
    // runStart moves past every bad byte, so it is still 0 only when none was found, and the input
    // is returned whole.
    if (runStart == 0) return std::string(s);
    out.append(s.substr(runStart));
    return out;
}

namespace {

// Decodes GBK into out. Where neither CP936 nor GB18030 takes a byte, a
// lenient decode puts U+FFFD for it and goes on; a strict one stops and
// reports failure.
bool DecodeGbk(std::string_view gbk, std::string& out, bool strict) {
    // Reserves room for two-byte GBK characters growing to three UTF-8 bytes.
    out.reserve(gbk.size() * 3 / 2);
    while (!gbk.empty()) {
        size_t consumed = 0;
        // On Ok the remainder has been converted and decoding ends. Otherwise the loop treats
        // `consumed` as the bytes converted before the refusal and resumes at the refused byte.
        if (iconv::Convert("CP936", "UTF-8", gbk, out, consumed) == iconv::Result::Ok) break;
        gbk.remove_prefix(consumed);
        // CP936 refused the sequence here: GB18030 knows the user-defined
        // areas and the four-byte forms.
        bool decoded = false;
        // Tries a two-byte character, then a four-byte one. A piece is taken only when GB18030
        // uses exactly that many bytes, and with fewer than two bytes left nothing is tried.
        for (size_t length : {size_t{2}, size_t{4}}) {
            if (gbk.size() < length) break;
            std::string piece;
            size_t used = 0;
            if (iconv::Convert("GB18030", "UTF-8", gbk.substr(0, length), piece, used) == iconv::Result::Ok &&
                used == length) {
                out += piece;
                gbk.remove_prefix(length);
                decoded = true;
                break;
            }
        }
        if (!decoded) {
            if (strict) return false;
            // The lenient decode emits one U+FFFD, skips one byte and hands the rest back to
            // CP936.
            AppendUtf8(out, kReplacement);
            gbk.remove_prefix(1);
        }
    }
    return true;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
    if (IsAscii(gbk)) return std::string(gbk);
    std::string out;
    DecodeGbk(gbk, out, false);
    return out;
}

std::optional<std::string> GbkToUtf8Strict(std::string_view gbk) {
    if (IsAscii(gbk)) return std::string(gbk);
    std::string out;
    if (!DecodeGbk(gbk, out, true)) return std::nullopt;
    return out;
}

std::vector<std::string> SplitGbkText(std::string_view gbk, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    size_t pos = 0;
    while (pos < gbk.size()) {
        const auto byte = [&](size_t at) { return static_cast<unsigned char>(gbk[at]); };
        // The separator is only tested at a character start; the branches below step over trail
        // bytes, so a trail byte equal to the separator never splits.
        if (gbk[pos] == separator) {
            pieces.emplace_back(gbk.substr(start, pos - start));
            start = ++pos;
        } else if (byte(pos) < 0x81 || byte(pos) == 0xFF || pos + 1 == gbk.size()) {
            ++pos;
        } else if (byte(pos + 1) >= 0x30 && byte(pos + 1) <= 0x39) {
            pos = std::min(pos + 4, gbk.size());  // a GB18030 four-byte form: lead, digit, lead, digit
        } else {
            // A second byte below 0x40 (and not a digit) is not a trail byte, so only the lead is
            // skipped. The next byte is then examined as a character of its own: for 東 (96 7C)
            // both bytes are skipped together.
            pos += byte(pos + 1) >= 0x40 ? 2 : 1;
        }
    }
    // The final piece is always added, so "" gives one empty piece (unlike SplitText) and "a|"
    // gives "a" and "".
    pieces.emplace_back(gbk.substr(start, gbk.size() - start));
    return pieces;
}

std::string Utf8ToGbk(std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(utf8);
    // Sanitizing first means every point where CP936 refuses starts with a whole, valid character.
    const std::string clean = SanitizeUtf8(utf8);
    std::string_view rest = clean;
    std::string out;
    out.reserve(clean.size());
    while (!rest.empty()) {
        size_t consumed = 0;
        if (iconv::Convert("UTF-8", "CP936", rest, out, consumed) == iconv::Result::Ok) break;
        rest.remove_prefix(consumed);
        out += '?';
        size_t pos = 0;
        // On sanitized text this consumes exactly the one refused character, which the "?" above
        // stands for.
        DecodeUtf8At(rest, pos);
        rest.remove_prefix(pos);
    }
    return out;
}

namespace {}  // namespace

std::string Windows1252ToUtf8(std::string_view bytes) {
    if (IsAscii(bytes)) return std::string(bytes);
    std::string out;
    // Bytes 0xA0 and above become two UTF-8 bytes; table entries can become three.
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) AppendUtf8(out, Windows1252CodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::optional<std::string> Utf8ToWindows1252(std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        const size_t start = pos;
        const char32_t cp = DecodeUtf8At(utf8, pos);
        // Invalid UTF-8 gives no value rather than a byte.
        if (cp == kReplacement && pos - start != 3) return std::nullopt;
        // These code points equal their Windows-1252 byte.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        const auto* const end = std::end(kWindows1252High);
        const auto* const at = std::find(std::begin(kWindows1252High), end, cp);
        if (at == end) return std::nullopt;
        // The table index is the byte minus 0x80: a character found at index 3 becomes byte 0x83.
        out += static_cast<char>(0x80 + (at - std::begin(kWindows1252High)));
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = DecodeUtf8At(utf8, pos);
        // Supplementary characters become a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
        // giving D83D then DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

namespace {

// UTF-16 units to UTF-8; a lone surrogate becomes U+FFFD, or, when strict,
// fails the whole conversion.
bool DecodeUtf16(std::u16string_view utf16, std::string& out, bool strict) {
    out.reserve(utf16.size() * 3);
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t unit = utf16[i];
        // A pair needs a high surrogate followed directly by a low one; any other surrogate is
        // lone.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            char32_t cp = 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            AppendUtf8(out, cp);
            ++i;
        } else {
            // The strict form fails on the first lone surrogate; otherwise AppendUtf8 maps it to
            // U+FFFD.
            if (strict && unit >= 0xD800 && unit <= 0xDFFF) return false;
            AppendUtf8(out, unit);  // lone surrogates become U+FFFD
        }
    }
    return true;
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    DecodeUtf16(utf16, out, false);
    return out;
}

namespace {

std::u16string Utf16Units(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // An odd final byte is left out here. Utf16BytesToUtf8 appends U+FFFD for it, and the strict
    // form rejects odd lengths before this is reached.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        auto lo = static_cast<unsigned char>(bytes[i + (bigEndian ? 1 : 0)]);
        auto hi = static_cast<unsigned char>(bytes[i + (bigEndian ? 0 : 1)]);
        // bigEndian picks which byte of each pair is the low one.
        units += static_cast<char16_t>(lo | (hi << 8));
    }
    return units;
}

std::string Utf16BytesToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out = Utf16ToUtf8(Utf16Units(bytes, bigEndian));
    if (bytes.size() % 2 != 0) AppendUtf8(out, kReplacement);
    return out;
}

std::optional<std::string> Utf16BytesToUtf8Strict(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::string out;
    if (!DecodeUtf16(Utf16Units(bytes, bigEndian), out, true)) return std::nullopt;
    return out;
}

}  // namespace

std::string Utf16LeBytesToUtf8(std::string_view bytes) { return Utf16BytesToUtf8(bytes, false); }
std::string Utf16BeBytesToUtf8(std::string_view bytes) { return Utf16BytesToUtf8(bytes, true); }
std::optional<std::string> Utf16LeBytesToUtf8Strict(std::string_view bytes) {
    return Utf16BytesToUtf8Strict(bytes, false);
}
std::optional<std::string> Utf16BeBytesToUtf8Strict(std::string_view bytes) {
    return Utf16BytesToUtf8Strict(bytes, true);
}

std::string Utf8ToUtf16LeBytes(std::string_view utf8) {
    std::u16string units = Utf8ToUtf16(utf8);
    std::string out;
    out.reserve(units.size() * 2);
    for (char16_t u : units) {
        // Low byte first, as UTF-16LE stores it.
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

std::optional<std::string> DecodeUtf16File(std::string_view bytes) {
    if (bytes.substr(0, kUtf16LeBom.size()) == kUtf16LeBom) return Utf16LeBytesToUtf8(bytes.substr(kUtf16LeBom.size()));
    if (bytes.substr(0, kUtf16BeBom.size()) == kUtf16BeBom) return Utf16BeBytesToUtf8(bytes.substr(kUtf16BeBom.size()));
    return std::nullopt;
}

std::string_view TakeOwnFileLine(std::string_view& bytes, std::string_view* ending) {
    const size_t end = bytes.find_first_of("\r\n");
    // Without a CR or LF, the rest is the last line and `bytes` becomes empty. Empty input gives
    // an empty line with an empty ending.
    if (end == std::string_view::npos) {
        const std::string_view line = bytes;
        bytes = {};
        if (ending != nullptr) *ending = {};
        return line;
    }
    // CR LF is one two-byte ending; a CR or LF alone is a one-byte ending.
    const size_t endingLength = bytes.substr(end, 2) == "\r\n" ? 2 : 1;
    const std::string_view line = bytes.substr(0, end);
    if (ending != nullptr) *ending = bytes.substr(end, endingLength);
    bytes.remove_prefix(end + endingLength);
    return line;
}

namespace {

// Calls visit(line, ending) for each line of the bytes (so n line endings
// make n + 1 lines, the last one maybe empty).
template <typename Visit>
void ForEachLine(std::string_view bytes, Visit visit) {
    for (;;) {
        std::string_view ending;
        const std::string_view line = TakeOwnFileLine(bytes, &ending);
        visit(line, ending);
        // Stops after the line with no ending, so "a\n" visits "a" and then "".
        if (ending.empty()) break;
    }
}

// True when a CR stands alone somewhere, not before an LF.
bool HasLoneCr(std::string_view bytes) {
    for (size_t cr = bytes.find('\r'); cr != std::string_view::npos; cr = bytes.find('\r', cr + 1)) {
        // A CR as the very last byte also counts as alone.
        if (cr + 1 == bytes.size() || bytes[cr + 1] != '\n') return true;
    }
    return false;
}

}  // namespace

OwnFileEncoding DecideOwnFileEncoding(std::string_view bytes) {
    // A leading UTF-8 BOM decides the encoding without any voting.
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) return OwnFileEncoding::Utf8;
    size_t utf8Votes = 0;
    size_t gbkVotes = 0;
    ForEachLine(bytes, [&](std::string_view line, std::string_view) {
        // ASCII lines read the same either way and cast no vote.
        if (IsAscii(line)) return;
        switch (Read8BitText(line, {}).encoding) {
            case EightBitEncoding::Utf8:
                ++utf8Votes;
                break;
            case EightBitEncoding::Gbk:
                ++gbkVotes;
                break;
            default:  // valid in neither
                break;
        }
    });
    // A tie, including no votes at all, gives UTF-8.
    return gbkVotes > utf8Votes ? OwnFileEncoding::Gbk : OwnFileEncoding::Utf8;
}

OwnFileLine DecodeOwnFileLine(std::string_view line, OwnFileEncoding fileEncoding) {
    using enum OwnFileEncoding;
    const auto readAs = [line](OwnFileEncoding encoding) -> std::optional<std::string> {
        if (encoding == Gbk) return GbkToUtf8Strict(line);
        if (IsValidUtf8(line)) return std::string(line);
        return std::nullopt;
    };
    // Checked before the GBK reading, which could also accept the same bytes.
    if (fileEncoding == Gbk && IsCertainlyUtf8(line)) return {std::string(line), Utf8, true};
    if (auto first = readAs(fileEncoding)) return {std::move(*first), fileEncoding, true};
    const OwnFileEncoding other = fileEncoding == Utf8 ? Gbk : Utf8;
    if (auto second = readAs(other)) return {std::move(*second), other, true};
    // The last resort keeps the file's encoding, replaces what cannot be read, and marks the line
    // invalid.
    return {fileEncoding == Utf8 ? SanitizeUtf8(line) : GbkToUtf8(line), fileEncoding, false};
}

// A UTF-16 file recurses once: its decoded text is given a UTF-8 BOM, so DecideOwnFileEncoding
// picks UTF-8 at once. That text can no longer begin with a UTF-16 BOM, so there is no second
// recursion.
std::string DecodeOwnFileText(std::string_view bytes) {
    // A UTF-16 file is read as the UTF-8 file it stands for (the BOM says
    // which it is), for its line endings.
    if (std::optional<std::string> text = DecodeUtf16File(bytes))
        return DecodeOwnFileText(std::string(kUtf8Bom) + *text);
    const OwnFileEncoding encoding = DecideOwnFileEncoding(bytes);
    // The BOM is dropped only after the decision, which relies on it.
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes.remove_prefix(kUtf8Bom.size());
    // Valid UTF-8 with no lone CR needs no per-line work and is returned as is, line endings
    // included.
    if (encoding == OwnFileEncoding::Utf8 && IsValidUtf8(bytes) && !HasLoneCr(bytes)) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 2);
    ForEachLine(bytes, [&](std::string_view line, std::string_view ending) {
        text += DecodeOwnFileLine(line, encoding).text;
        // CR LF and LF are kept; a CR alone becomes LF.
        text += ending == "\r" ? "\n" : ending;
    });
    return text;
}

size_t Utf8PrefixLength(std::string_view utf8, size_t maxBytes) {
    if (maxBytes >= utf8.size()) return utf8.size();
    size_t end = maxBytes;
    while (end > 0 && IsContinuation(static_cast<unsigned char>(utf8[end]))) --end;
    return end;
}

}  // namespace base
