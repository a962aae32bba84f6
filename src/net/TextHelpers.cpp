/*
 * Implements byte-level text helpers: ASCII-only case folding, searching and splitting over
 * string_view, percent and Base64 encoding, and code-page conversions that delegate to base's GBK,
 * UTF-8 and UTF-16 routines. The marker-based cutters (TextBetween, TextBefore, ReplacePairs,
 * RemoveTextBetween) all search through FindText. FindText takes a 0-based offset, while callers
 * pass 1-based positions that StartOffset converts. UTF-16 output is built by MultiByteToUtf16,
 * which TextToUtf16 reuses and trims. UTF-16 input goes through Utf16ToText, whose result
 * Utf16ToMultiByte then re-encodes.
 */
#include "net/TextHelpers.h"

#include "base/Text.h"

#include <algorithm>

namespace net {

namespace {

constexpr std::string_view kQuoteToken = "#引号";

// Folds only 'A'..'Z'. Bytes of multibyte UTF-8 or GBK characters pass through unchanged, so
// case-insensitive searches never alter non-ASCII text.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// find returns npos when there is no NUL, and min with size turns that into the whole text.
std::string_view UpToNul(std::string_view text) { return text.substr(0, std::min(text.find('\0'), text.size())); }

std::string DecodeCodePage(std::string_view text, int codePage) {
    return codePage == kCodePageGbk ? base::GbkToUtf8(text) : base::SanitizeUtf8(text);
}

std::string EncodeCodePage(std::string_view utf8, int codePage) {
    return codePage == kCodePageGbk ? base::Utf8ToGbk(utf8) : std::string(utf8);
}

// Splits at the quote token and rejoins the pieces with '"'. A marker holding two tokens gives
// three pieces and two quotes. A marker without the token is one piece and comes back unchanged.
// SplitText always returns at least one piece, so front() exists.
std::string ExpandQuoteToken(std::string_view marker) {
    const auto pieces = SplitText(marker, kQuoteToken);
    std::string out(pieces.front());
    for (size_t i = 1; i < pieces.size(); ++i) {
        out += '"';
        out += pieces[i];
    }
    return out;
}

// Maps a 1-based start to a 0-based offset: start 1 gives 0, start 5 gives 4, and start 0 or a
// negative start gives 0.
size_t StartOffset(int start) { return start < 1 ? 0 : static_cast<size_t>(start - 1); }

}  // namespace

size_t FindText(std::string_view hay, std::string_view needle, size_t from, bool ignoreCase) {
    // An offset past the end gives npos in both case modes. from == size is still searched, so an
    // empty needle is found at the end.
    if (from > hay.size()) return std::string_view::npos;
    if (!ignoreCase) return hay.find(needle, from);
    // An empty needle is found at from, as string_view::find answers in the case-sensitive path.
    if (needle.empty()) return from;
    auto it = std::search(hay.begin() + from, hay.end(), needle.begin(), needle.end(),
                          [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
    return it == hay.end() ? std::string_view::npos : static_cast<size_t>(it - hay.begin());
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

// Only spaces and tabs count as blanks; CR and LF are kept. A text made only of blanks gives an
// empty view.
std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// With an empty separator the whole text is one piece, since a zero-length match would never
// advance. Otherwise n separators give n+1 pieces: "a;;b" split at ";" gives "a", "", "b", and ""
// gives one empty piece.
std::vector<std::string_view> SplitText(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    size_t from = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, from)) {
        pieces.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

std::string UrlEncode(std::string_view text, bool keepUnreserved, bool utf8) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // With utf8 false the text is first converted to GBK, so the percent triples describe GBK
    // bytes.
    const std::string bytes = utf8 ? AnsiToUtf8(text) : base::Utf8ToGbk(text);
    std::string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char b : bytes) {
        const bool plain = keepUnreserved && (b == '-' || b == '.' || (b >= '0' && b <= '9') ||
                                              (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'));
        if (plain) {
            out += static_cast<char>(b);
        } else {
            out += '%';
            // High nibble first, then low nibble: byte 0x2F becomes "%2F".
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

std::string Base64Encode(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    // Packs up to three bytes into a 24-bit group, filling missing bytes with zero, then emits
    // four 6-bit indices from the top.
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k) {
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        for (size_t k = 0; k < 4; ++k) {
            // With n real input bytes only the first n+1 characters carry data, and the rest are
            // '='. Example: the single byte 'M' (0x4D) gives group 0x4D0000, indices 19 and 16,
            // and so "TQ==".
            out += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=';
        }
    }
    return out;
}

std::string AnsiToUtf8(std::string_view text) { return base::SanitizeUtf8(text); }

std::string Utf8ToAnsi(std::string_view utf8) { return base::SanitizeUtf8(utf8); }

std::string MultiByteToUtf16(std::string_view text, int codePage) {
    // Stops at the first NUL and decodes from the code page to UTF-8 (GBK through base, anything
    // else sanitized as UTF-8). It then appends two zero bytes as the terminating UTF-16 NUL unit.
    std::string out = base::Utf8ToUtf16LeBytes(DecodeCodePage(UpToNul(text), codePage));
    out.append(2, '\0');
    return out;
}

std::string Utf16ToMultiByte(std::string_view utf16, int codePage) {
    return EncodeCodePage(Utf16ToText(utf16), codePage);
}

std::string TextToUtf16(std::string_view text, bool dropNul) {
    if (text.empty()) return {};
    std::string out = MultiByteToUtf16(text, kCodePageAnsi);
    // Removes exactly the two zero bytes that MultiByteToUtf16 appended.
    if (dropNul) out.resize(out.size() - 2);
    return out;
}

std::string Utf16ToText(std::string_view utf16) {
    // Counts whole 16-bit units, so an odd final byte is dropped. A unit of two zero bytes ends
    // the text there.
    size_t units = utf16.size() / 2;
    for (size_t i = 0; i < units; ++i) {
        if (utf16[2 * i] == '\0' && utf16[2 * i + 1] == '\0') {
            units = i;
            break;
        }
    }
    return base::Utf16LeBytesToUtf8(utf16.substr(0, units * 2));
}

std::string Utf8BytesToText(std::string_view bytes) { return base::SanitizeUtf8(UpToNul(bytes)); }

std::string TextBetween(std::string_view text, std::string_view left, std::string_view right, int start,
                        bool ignoreCase) {
    // Quote tokens are expanded before searching, so l and r may differ in length from left and
    // right. That is why from uses l's size.
    const std::string l = ExpandQuoteToken(left);
    const std::string r = ExpandQuoteToken(right);
    const size_t at = FindText(text, l, StartOffset(start), ignoreCase);
    if (at == std::string_view::npos) return {};
    const size_t from = at + l.size();
    // The right marker is searched only behind the end of the left one: "[x]" with left "[" and
    // right "]" gives "x".
    const size_t end = FindText(text, r, from, ignoreCase);
    if (end == std::string_view::npos) return {};
    return std::string(text.substr(from, end - from));
}

std::string TextBefore(std::string_view text, std::string_view marker, int start, bool ignoreCase) {
    // The result always starts at byte 0; start only moves where the marker search begins. For
    // "a,b,c" with "," and start 3, the search begins at offset 2, finds the comma at 3 and gives
    // "a,b".
    const size_t at = FindText(text, marker, StartOffset(start), ignoreCase);
    return at == std::string_view::npos ? std::string() : std::string(text.substr(0, at));
}

int SplitCharacters(std::string_view text, std::vector<std::string>& out) {
    out.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t begin = pos;
        // CR LF stays together as one piece. A lone CR or LF is an ordinary one-byte character.
        if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') {
            pos += 2;
        } else {
            // DecodeUtf8At moves pos past one character, and the piece is whatever bytes it
            // stepped over.
            base::DecodeUtf8At(text, pos);
        }
        out.emplace_back(text.substr(begin, pos - begin));
    }
    return static_cast<int>(out.size());
}

int FindTextInArray(const std::vector<std::string>& array, std::string_view text) {
    for (size_t i = 0; i < array.size(); ++i) {
        // The position is 1-based: a match on the first element returns 1.
        if (array[i] == text) return static_cast<int>(i + 1);
    }
    return -1;
}

std::string ReplacePairs(std::string_view text, std::optional<int> count, int start, bool caseSensitive,
                         std::initializer_list<ReplacePair> pairs) {
    std::string current(text);
    for (const ReplacePair& pair : pairs) {
        // An empty find would match at every position without advancing, so such a pair is
        // skipped.
        if (pair.find.empty()) continue;
        // Text before start is copied unchanged and never searched. A start past the end copies
        // the whole text.
        std::string next = current.substr(0, std::min(StartOffset(start), current.size()));
        size_t from = next.size();
        int done = 0;
        // Without count every occurrence is replaced; a count of 0 or less replaces none. The
        // search resumes behind the matched text, so inserted text is never rescanned: replacing
        // "a" with "aa" in "aa" gives "aaaa".
        while (!count || done < *count) {
            const size_t at = FindText(current, pair.find, from, !caseSensitive);
            if (at == std::string::npos) break;
            next.append(current, from, at - from);
            next.append(pair.replacement);
            from = at + pair.find.size();
            ++done;
        }
        // Copies whatever follows the last match.
        if (from < current.size()) next.append(current, from);
        current = std::move(next);
    }
    return current;
}

std::string ReplacePairs(std::string_view text, std::initializer_list<ReplacePair> pairs) {
    // Replaces every occurrence from the beginning, ignoring ASCII letter case.
    return ReplacePairs(text, std::nullopt, 1, false, pairs);
}

std::string RemoveTextBetween(std::string_view text, std::string_view left, std::string_view right) {
    const size_t at = FindText(text, left, 0, true);
    if (at == std::string_view::npos) return std::string(text);
    // The right marker's search begins at the left marker's offset, not its end. When right also
    // matches there (for example left equal to right), only that one occurrence is removed.
    const size_t end = FindText(text, right, at, true);
    if (end == std::string_view::npos) return std::string(text);
    std::string out(text.substr(0, at));
    // end + right.size() skips past the right marker itself.
    out.append(text.substr(end + right.size()));
    return out;
}

}  // namespace net
