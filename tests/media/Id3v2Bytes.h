// ID3v2 frames and tags put together byte by byte, for the tests of the
// ID3v2 reader, writer and 2.3 conversion.
#pragma once

#include "media/Id3v2Frames.h"

#include <algorithm>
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

// `data` as a zlib stream of stored (not compressed) blocks, which every
// inflater reads: compressed frames laid out without a compressor.
inline std::string ZlibStored(const std::string& data) {
    std::string out = "\x78\x01";
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(data.size() - at, 65535);
        const bool last = at + n == data.size();
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(n & 0xFF);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(~n & 0xFF);
        out += static_cast<char>((~n >> 8) & 0xFF);
        out += data.substr(at, n);
        at += n;
    } while (at < data.size());
    std::uint32_t a = 1, b = 0;  // Adler-32
    for (unsigned char c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return out + id3v2::EncodeBigEndian32((b << 16) | a);
}

// A 2.3 frame whose body is zlib-compressed (flag c, the decompressed size
// before the data).
inline std::string Compressed23(const std::string& id, const std::string& body) {
    return Frame23(id, id3v2::EncodeBigEndian32(static_cast<uint32_t>(body.size())) + ZlibStored(body), '\x80');
}

// A 2.4 frame whose body is zlib-compressed (flag k with the data-length
// indicator it needs).
inline std::string Compressed24(const std::string& id, const std::string& body) {
    return Frame24(id, id3v2::EncodeSyncsafe(static_cast<uint32_t>(body.size())) + ZlibStored(body), '\x09');
}

}  // namespace media::test
