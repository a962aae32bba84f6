// Typed values in byte sets (std::string used as bytes) at 1-based offsets,
// little-endian as the program's formats mostly are, big-endian where a
// format says so. Out-of-range reads give 0 and out-of-range writes change
// nothing and return false; nothing here reads or writes past the bytes.
//
//   uint32_t size = base::ReadLe<uint32_t>(header, 5);    // bytes 5..8
//   base::WriteBe<uint32_t>(frame, 5, bodySize);
//   base::AppendLe<uint16_t>(tag, 1);
//   float f = base::ReadLe<float>(bytes, 1);
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace base {

namespace bytes_detail {

template <typename T>
concept Value = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

template <typename T>
using Bits = std::conditional_t<
    sizeof(T) == 1, uint8_t,
    std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

// Offset (0-based) of a 1-based offset when sizeof(T) bytes fit there.
template <typename T>
constexpr bool Fits(size_t size, int64_t offset1) {
    return offset1 >= 1 && static_cast<uint64_t>(offset1 - 1) <= size &&
           size - static_cast<size_t>(offset1 - 1) >= sizeof(T);
}

template <typename T>
T Read(std::string_view bytes, int64_t offset1, bool bigEndian) {
    if (!Fits<T>(bytes.size(), offset1)) return T{};
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + (offset1 - 1);
    Bits<T> bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        size_t shift = 8 * (bigEndian ? sizeof(T) - 1 - i : i);
        bits |= static_cast<Bits<T>>(static_cast<Bits<T>>(p[i]) << shift);
    }
    return std::bit_cast<T>(bits);
}

template <typename T>
void Encode(unsigned char* p, T value, bool bigEndian) {
    auto bits = std::bit_cast<Bits<T>>(value);
    for (size_t i = 0; i < sizeof(T); ++i) {
        size_t shift = 8 * (bigEndian ? sizeof(T) - 1 - i : i);
        p[i] = static_cast<unsigned char>(bits >> shift);
    }
}

}  // namespace bytes_detail

template <bytes_detail::Value T>
T ReadLe(std::string_view bytes, int64_t offset1) {
    return bytes_detail::Read<T>(bytes, offset1, false);
}

template <bytes_detail::Value T>
T ReadBe(std::string_view bytes, int64_t offset1) {
    return bytes_detail::Read<T>(bytes, offset1, true);
}

template <bytes_detail::Value T>
bool WriteLe(std::string& bytes, int64_t offset1, T value) {
    if (!bytes_detail::Fits<T>(bytes.size(), offset1)) return false;
    bytes_detail::Encode(reinterpret_cast<unsigned char*>(bytes.data()) + (offset1 - 1), value, false);
    return true;
}

template <bytes_detail::Value T>
bool WriteBe(std::string& bytes, int64_t offset1, T value) {
    if (!bytes_detail::Fits<T>(bytes.size(), offset1)) return false;
    bytes_detail::Encode(reinterpret_cast<unsigned char*>(bytes.data()) + (offset1 - 1), value, true);
    return true;
}

template <bytes_detail::Value T>
void AppendLe(std::string& bytes, T value) {
    unsigned char buffer[sizeof(T)];
    bytes_detail::Encode(buffer, value, false);
    bytes.append(reinterpret_cast<const char*>(buffer), sizeof(T));
}

template <bytes_detail::Value T>
void AppendBe(std::string& bytes, T value) {
    unsigned char buffer[sizeof(T)];
    bytes_detail::Encode(buffer, value, true);
    bytes.append(reinterpret_cast<const char*>(buffer), sizeof(T));
}

// Up to n bytes from 1-based `offset1` (fewer at the end, none outside).
inline std::string_view BytesAt(std::string_view bytes, int64_t offset1, size_t n) {
    if (offset1 < 1 || static_cast<uint64_t>(offset1 - 1) >= bytes.size()) return {};
    return bytes.substr(static_cast<size_t>(offset1 - 1), n);
}

}  // namespace base
