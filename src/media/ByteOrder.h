// Little-endian and big-endian integers in byte strings, as the tag formats
// store them. Readers check that the bytes are there before they call these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace media {

inline uint32_t Le16(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}
inline uint32_t Le32(std::string_view b, size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }
inline uint64_t Le64(std::string_view b, size_t at) { return uint64_t(Le32(b, at)) | uint64_t(Le32(b, at + 4)) << 32; }
inline uint32_t Be16(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 8 | uint32_t(uint8_t(b[at + 1]));
}
inline uint32_t Be24(std::string_view b, size_t at) { return uint32_t(uint8_t(b[at])) << 16 | Be16(b, at + 1); }
inline uint32_t Be32(std::string_view b, size_t at) { return Be16(b, at) << 16 | Be16(b, at + 2); }
inline uint64_t Be64(std::string_view b, size_t at) { return uint64_t(Be32(b, at)) << 32 | Be32(b, at + 4); }
inline void PutLe16(std::string& out, uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}
inline void PutLe32(std::string& out, uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}
inline void PutLe64(std::string& out, uint64_t v) {
    PutLe32(out, uint32_t(v));
    PutLe32(out, uint32_t(v >> 32));
}
inline void PutBe24(std::string& out, uint32_t v) {
    out.push_back(char((v >> 16) & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
    out.push_back(char(v & 0xFF));
}
inline void PutBe32(std::string& out, uint32_t v) {
    out.push_back(char(v >> 24));
    PutBe24(out, v & 0xFFFFFF);
}
inline void SetLe32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}
inline void SetLe64(std::string& b, size_t at, uint64_t v) {
    SetLe32(b, at, uint32_t(v));
    SetLe32(b, at + 4, uint32_t(v >> 32));
}

}  // namespace media

namespace media {

// The bytes [offset, offset + length) of `buffer`, taking over its storage
// instead of copying into a new allocation (covers are large).
inline std::string TakeRange(std::string&& buffer, size_t offset, size_t length) {
    buffer.erase(offset + length);
    buffer.erase(0, offset);
    return std::move(buffer);
}

}  // namespace media
