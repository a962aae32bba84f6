/*
 * Implements the 1-based, byte-counted text helpers: searching, cutting, trimming, replacing,
 * splitting, ASCII case folding and number conversion. The private MatchesAt and FindFrom do the
 * matching for the search, replace and compare routines, folding only ASCII letters when case is
 * ignored. The public routines convert between the callers' 1-based positions (with -1 for not
 * found) and the 0-based offsets and npos of std::string_view. The cutting routines use
 * Utf8PrefixLength from Text.h and IsContinuation so that a UTF-8 character is never split.
 */
#include "base/Strings.h"

#include "base/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace base {
namespace {

// Bytes outside A–Z pass unchanged, including every byte of a multibyte UTF-8 character, since all
// of those are 0x80 or above.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool MatchesAt(std::string_view text, size_t at, std::string_view what, bool ignoreCase) {
    // A match that would run past the end of `text` fails here, so the loop below never indexes
    // outside it.
    if (at + what.size() > text.size()) return false;
    for (size_t i = 0; i < what.size(); ++i) {
        char a = text[at + i], b = what[i];
        if (ignoreCase ? LowerAscii(a) != LowerAscii(b) : a != b) return false;
    }
    return true;
}

// 0-based index of the first match at or after `from`, or npos.
size_t FindFrom(std::string_view text, std::string_view what, size_t from, bool ignoreCase) {
    // An empty pattern gives npos, unlike std::string_view::find, which would find it at `from`;
    // so FindText and ReplaceText never report an empty match.
    if (what.empty() || what.size() > text.size()) return std::string_view::npos;
    if (!ignoreCase) return text.find(what, from);
    // Case-insensitive search tries every start offset with MatchesAt, a plain scan of text length
    // times pattern length.
    for (size_t i = from; i + what.size() <= text.size(); ++i) {
        if (MatchesAt(text, i, what, true)) return i;
    }
    return std::string_view::npos;
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

int64_t FindText(std::string_view text, std::string_view what, int64_t start, bool ignoreCase) {
    if (start < 1) start = 1;
    // A start just past the end (start - 1 == size) is allowed and simply finds nothing; anything
    // further gives -1 at once. Example: FindText("a-b", "-") searches from offset 0, finds offset
    // 1 and returns 2.
    if (static_cast<uint64_t>(start - 1) > text.size()) return -1;
    size_t at = FindFrom(text, what, static_cast<size_t>(start - 1), ignoreCase);
    return at == std::string_view::npos ? -1 : static_cast<int64_t>(at) + 1;
}

int64_t FindLastText(std::string_view text, std::string_view what, bool ignoreCase) {
    if (what.empty() || what.size() > text.size()) return -1;
    // Offsets are tried from the last possible one, text.size() - what.size(), down to 0. The `i--
    // > 0` test decrements after checking, so 0 is included and the unsigned index never wraps.
    // For "a-b-c" and "-", offset 3 matches and 4 is returned.
    for (size_t i = text.size() - what.size() + 1; i-- > 0;) {
        if (MatchesAt(text, i, what, ignoreCase)) return static_cast<int64_t>(i) + 1;
    }
    return -1;
}

std::string LeftText(std::string_view text, int64_t n) {
    if (n <= 0) return {};
    // Utf8PrefixLength backs off to a character start, so the result can be shorter than n:
    // LeftText("中a", 2) is empty because the 3-byte 中 would be cut.
    return std::string(text.substr(0, Utf8PrefixLength(text, static_cast<size_t>(n))));
}

std::string MiddleText(std::string_view text, int64_t start, int64_t n) {
    if (start < 1) start = 1;
    if (n <= 0 || static_cast<uint64_t>(start - 1) >= text.size()) return {};
    size_t from = static_cast<size_t>(start - 1);
    while (from < text.size() && IsContinuation(text[from])) ++from;
    return LeftText(text.substr(from), n);
}

std::string RightText(std::string_view text, int64_t n) {
    if (n <= 0) return {};
    // With n at least the length, the whole text is returned. Otherwise the cut starts n bytes
    // from the end and then moves forward past continuation bytes, so fewer than n bytes can come
    // back: "a中" (4 bytes) with n = 2 starts at offset 2, skips to 4 and gives "".
    size_t from = static_cast<uint64_t>(n) >= text.size() ? 0 : text.size() - static_cast<size_t>(n);
    while (from < text.size() && IsContinuation(text[from])) ++from;
    return std::string(text.substr(from));
}

std::string TrimLeft(std::string_view text) {
    // Only the space character is trimmed; tabs and other whitespace stay.
    size_t from = text.find_first_not_of(' ');
    return from == std::string_view::npos ? std::string() : std::string(text.substr(from));
}

std::string TrimRight(std::string_view text) {
    size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

std::string ReplaceText(std::string_view text, std::string_view from, std::string_view to, bool ignoreCase) {
    if (from.empty()) return std::string(text);
    std::string out;
    size_t pos = 0;
    for (;;) {
        // Matches are searched in the original text and the search resumes after each match, so
        // replacements are never rescanned and matches never overlap: "aaa" with "aa" replaced by
        // "b" gives "ba".
        size_t at = FindFrom(text, from, pos, ignoreCase);
        if (at == std::string_view::npos) break;
        out.append(text.substr(pos, at - pos));
        out.append(to);
        pos = at + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    size_t pos = 0;
    for (;;) {
        size_t at = text.find(separator, pos);
        if (at == std::string_view::npos) break;
        pieces.emplace_back(text.substr(pos, at - pos));
        pos = at + separator.size();
    }
    // The piece after the last separator is always added, so n separators give n + 1 pieces: "a|"
    // gives "a" and "".
    pieces.emplace_back(text.substr(pos));
    return pieces;
}

std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), LowerAscii);
    return out;
}

std::string ToUpperAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), UpperAscii);
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && MatchesAt(a, 0, b, true);
}

int64_t TextToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate as a negative number, which has the larger range.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    bool saturated = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        // Keeps value * 10 - digit at or above kMin; the division truncates toward zero, which
        // yields the smallest accumulated value still allowed. Example: with -922337203685477580
        // accumulated and digit 8, the bound equals the value, so it becomes kMin. With digit 9,
        // the bound is -922337203685477579 and the number saturates.
        if (value < (kMin + digit) / 10) {
            saturated = true;
            break;
        }
        value = value * 10 - digit;
    }
    // After saturation the remaining digits are not read.
    if (saturated) return negative ? kMin : std::numeric_limits<int64_t>::max();
    if (negative) return value;
    // "9223372036854775808" reaches kMin exactly without saturating, and its negation does not
    // fit, so it is clamped to the maximum.
    return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

double TextToDouble(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    // Only the characters of a decimal number reach strtod, so "inf",
    // "nan" and hexadecimal forms are not numbers here.
    size_t end = i;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    bool digits = false;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end, digits = true;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end, digits = true;
    }
    // At least one digit is needed in the integer or fraction part: "", "-" and "." all give 0.
    if (!digits) return 0.0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t e = end + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        // An exponent is taken only with at least one digit, so for "1e" or "1e+" strtod sees just
        // "1".
        if (e < text.size() && text[e] >= '0' && text[e] <= '9') {
            while (e < text.size() && text[e] >= '0' && text[e] <= '9') ++e;
            end = e;
        }
    }
    // Copying gives strtod a terminated buffer that ends exactly where the scan stopped.
    std::string number(text.substr(i, end - i));
    double value = std::strtod(number.c_str(), nullptr);
    // Results that overflow to infinity, such as "1e999", give 0.0.
    return std::isfinite(value) ? value : 0.0;
}

std::string IntToText(int64_t value) { return std::to_string(value); }

std::string DoubleToText(double value) {
    if (!std::isfinite(value)) return "0";
    char buffer[64];
    // %.15g keeps 15 significant digits and drops trailing zeros: 0.5 gives "0.5", 0.1 + 0.2 gives
    // "0.3", and 1e20 gives "1e+20".
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

std::string PadLeft(std::string_view text, size_t width, char fill) {
    std::string out;
    // Width counts bytes, so a multibyte UTF-8 character takes more than one column of padding.
    if (text.size() < width) out.assign(width - text.size(), fill);
    out.append(text);
    return out;
}

}  // namespace base
