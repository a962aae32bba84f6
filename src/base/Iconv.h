// Thin wrapper over glibc iconv: one converter per (from, to) pair and thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base::iconv {

enum class Result { Ok, Invalid, Incomplete };

// Converts as much of `in` as it can into `out` (appending). On return,
// `consumed` says how many input bytes were converted; a result other than
// Ok means the byte at `consumed` starts a sequence the converter refuses
// (Invalid) or that is cut off by the end of the input (Incomplete).
// The converter is reset before each call.
Result Convert(const char* from, const char* to, std::string_view in, std::string& out, size_t& consumed);

}  // namespace base::iconv
