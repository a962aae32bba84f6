// ID3v2 frames and tags put together byte by byte, for the tests of the
// ID3v2 reader, writer and 2.3 conversion.
#pragma once

#include "media/Id3v2Frames.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace media::test {

// A 2.3 frame: the size in four plain bytes, then the status and format
// flag bytes.
inline std::string Frame23(const std::string& id, const std::string& body, char format = 0, char status = 0) {
    return id + id3v2::EncodeBigEndian32(static_cast<uint32_t>(body.size())) + status + format + body;
}

// A 2.4 frame: the size syncsafe, then the status and format flag bytes.
inline std::string Frame24(const std::string& id, const std::string& body, char format = 0, char status = 0) {
    return id + id3v2::EncodeSyncsafe(static_cast<uint32_t>(body.size())) + status + format + body;
}

// A 2.2 frame: a 3-letter ID and a 3-byte size.
inline std::string Frame22(const std::string& id, const std::string& body) {
    const auto n = body.size();
    return id + static_cast<char>(n >> 16) + static_cast<char>(n >> 8) + static_cast<char>(n) + body;
}

// A tag of `version` (2, 3 or 4) holding `frames` and `padding` zero bytes.
inline std::string Tag(int version, const std::string& frames, char flags = 0, size_t padding = 0) {
    return std::string("ID3") + static_cast<char>(version) + '\0' + flags +
           id3v2::EncodeSyncsafe(static_cast<uint32_t>(frames.size() + padding)) + frames + std::string(padding, '\0');
}

}  // namespace media::test
