// Text services counted the way the program's routines count: positions
// are 1-based and -1 means "not found". Lengths are bytes of UTF-8; the
// cutting routines never split a character in two. Letter case is ASCII
// only (Chinese has none).
//
//   int p = base::FindText(name, "-", 1);            // 1-based, -1 if absent
//   int q = base::FindLastText(name, "-");
//   std::string ext = base::RightText(path, 4);
//   auto fields = base::SplitText(line, "|");
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// Position (1-based) of the first occurrence of `what` at or after `start`
// (1-based; values below 1 count as 1), or -1. An empty `what` is never
// found.
int64_t FindText(std::string_view text, std::string_view what, int64_t start = 1, bool ignoreCase = false);
// Position (1-based) of the last occurrence of `what`, or -1.
int64_t FindLastText(std::string_view text, std::string_view what, bool ignoreCase = false);

// At most n bytes from the left, from the right, and from 1-based `start`,
// shortened so that no UTF-8 character is cut (a start inside a character
// moves to the next one). Out-of-range arguments give what is there.
std::string LeftText(std::string_view text, int64_t n);
std::string RightText(std::string_view text, int64_t n);
std::string MiddleText(std::string_view text, int64_t start, int64_t n);

// Without the spaces at the start, the end, or both.
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string Trim(std::string_view text);

// Every occurrence of `from` replaced by `to`, left to right.
std::string ReplaceText(std::string_view text, std::string_view from, std::string_view to, bool ignoreCase = false);

// Pieces between the separators, empty ones included; an empty text gives
// no pieces, an empty separator one piece (the whole text).
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);

std::string ToLowerAscii(std::string_view text);
std::string ToUpperAscii(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// The number at the start of the text after spaces: optional sign, then
// digits (and for TextToDouble a fraction and exponent). Anything else
// ends the number; no number gives 0. Integers saturate at the limits.
int64_t TextToInt(std::string_view text);
double TextToDouble(std::string_view text);

// Decimal text of a number; doubles without needless trailing zeros.
std::string IntToText(int64_t value);
std::string DoubleToText(double value);

// The text right-aligned in `width` bytes with `fill` ("%3s" is
// PadLeft(s, 3), "%02s" PadLeft(s, 2, '0')); longer texts stay whole.
std::string PadLeft(std::string_view text, size_t width, char fill = ' ');

}  // namespace base
