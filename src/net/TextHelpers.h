// Stateless text helpers shared by the request routines and the online
// workers: percent-encoding, Base64, code-page conversions at the edges of
// the program, and cutting or rewriting texts by markers.
//
// Texts are the program's UTF-8 text. Positions passed in and out are
// 1-based byte positions; "not found" is -1. Letter case is ignored for ASCII
// letters only.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// Code pages understood by MultiByteToUtf16 and Utf16ToMultiByte. The
// program's own ("ANSI") text is UTF-8, so kCodePageAnsi behaves as UTF-8.
inline constexpr int kCodePageAnsi = 0;
inline constexpr int kCodePageGbk = 936;
inline constexpr int kCodePageUtf8 = 65001;

// Percent-encodes the bytes of text: its GBK bytes, or its UTF-8 bytes when
// utf8 is true. Only with keepUnreserved are "-", ".", digits and ASCII
// letters written as themselves; every other byte becomes "%" and two
// upper-case hexadecimal digits.
std::string UrlEncode(std::string_view text, bool keepUnreserved = false, bool utf8 = false);

// RFC 4648 Base64, standard alphabet, padded, no line breaks.
std::string Base64Encode(std::string_view bytes);

// Program text to UTF-8 bytes and back. The program's text is UTF-8 already;
// bytes coming in are made well-formed (each invalid sequence becomes
// U+FFFD) so that nothing downstream sees broken UTF-8.
std::string AnsiToUtf8(std::string_view text);
std::string Utf8ToAnsi(std::string_view utf8);

// text in the given code page to UTF-16LE bytes ending with one NUL unit.
std::string MultiByteToUtf16(std::string_view text, int codePage = kCodePageUtf8);
// UTF-16LE bytes (up to the first NUL unit) to text in the given code page.
std::string Utf16ToMultiByte(std::string_view utf16, int codePage = kCodePageAnsi);
// Program text to UTF-16LE bytes; with dropNul the terminating NUL unit is
// left off. An empty text gives no bytes.
std::string TextToUtf16(std::string_view text, bool dropNul = false);
// UTF-16LE bytes to program text, stopping at the first NUL character; an
// odd last byte is ignored.
std::string Utf16ToText(std::string_view utf16);
// UTF-8 bytes to program text, stopping at the first NUL.
std::string Utf8BytesToText(std::string_view bytes);

// The part of text between the first left marker found from start and the
// next right marker behind it; "" when either is missing. "#引号" in a marker
// stands for a double quote. start < 1 (or omitted) searches from the start.
std::string TextBetween(std::string_view text, std::string_view left, std::string_view right, int start = 1,
                        bool ignoreCase = false);

// The text before the first marker found from start (counted from the
// beginning of the text); "" when the marker is missing.
std::string TextBefore(std::string_view text, std::string_view marker, int start = 1, bool ignoreCase = false);

// Cuts text into characters: one UTF-8 character per piece (an invalid byte
// is a piece of its own), CR LF together as one piece. Returns the count.
int SplitCharacters(std::string_view text, std::vector<std::string>& out);

// 1-based index of the first element equal to text (byte for byte), or -1.
int FindTextInArray(const std::vector<std::string>& array, std::string_view text);

struct ReplacePair {
    std::string_view find;
    std::string_view replacement;
};

// Applies the pairs in order, each to the result of the previous one: every
// occurrence of find at or behind byte position start is replaced (at most
// count times per pair when count is given). caseSensitive false ignores the
// letter case of ASCII letters when finding.
std::string ReplacePairs(std::string_view text, std::optional<int> count, int start, bool caseSensitive,
                         std::initializer_list<ReplacePair> pairs);
std::string ReplacePairs(std::string_view text, std::initializer_list<ReplacePair> pairs);

// text without the first left marker, the next right marker behind it and
// everything between; unchanged when either marker is missing. Markers are
// found in any letter case.
std::string RemoveTextBetween(std::string_view text, std::string_view left, std::string_view right);

// --- Small byte-level helpers used across the network code. ---

// 0-based offset of needle in hay at or after from, or npos; ASCII letters
// compare without regard to case when ignoreCase is true.
size_t FindText(std::string_view hay, std::string_view needle, size_t from, bool ignoreCase);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
std::string ToLowerAscii(std::string_view text);
// Leading and trailing blanks (spaces and tabs) removed.
std::string_view TrimBlanks(std::string_view text);
// Splits at every occurrence of separator; empty pieces are kept.
std::vector<std::string_view> SplitText(std::string_view text, std::string_view separator);

}  // namespace net
