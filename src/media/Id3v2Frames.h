// The frame structure of ID3v2.2, 2.3 and 2.4 tags.
//
// A tag is taken apart into frames in the 2.3 form: four-character IDs
// (2.2 IDs mapped to their 2.3 names), 2.3 flag bytes, and bodies with
// unsynchronisation undone and the 2.4 data-length indicator removed. The
// writer puts 2.3 tags together from the same records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace media::id3v2 {

inline constexpr size_t kHeaderSize = 10;

struct Frame {
    std::string id;           // four characters
    std::string body;         // after the header and its extra bytes
    std::uint8_t status = 0;  // 2.3 status flags
    std::uint8_t format = 0;  // 2.3 format flags: 0x80 compressed, 0x40 encrypted, 0x20 grouped
    std::string extra;        // 2.3 extra header bytes: decompressed size, method, group

    // A compressed or encrypted body cannot be read, only carried over.
    bool Opaque() const { return (format & 0xC0) != 0; }
};

struct Tag {
    int version = 0;           // 2, 3 or 4
    std::uint64_t length = 0;  // whole tag: header, frames, padding, footer
    std::vector<Frame> frames;
    // Where the walk over the frames stopped, as an offset into the bytes
    // taken apart: after the last frame, at padding, at bytes that are no
    // frame header, or at the end of the frame area.
    std::uint64_t framesEnd = 0;
    // The end of the frame area the header declares (the tag without its
    // footer), which the walk does not pass.
    std::uint64_t dataEnd = 0;
    // A frame was found that could not be taken apart (its body runs past
    // the frame area, or the extra bytes its flags announce are missing),
    // or an extended header of no known form: what they hold cannot be
    // carried into a new tag.
    bool unreadable = false;
};

// Length of the tag that starts `head` (at least its 10 header bytes), or
// 0 when it does not start with an ID3v2 header.
std::uint64_t TagLength(std::string_view head);

// Takes apart the tag at the start of `bytes`; `bytes` may end before the
// tag does (a truncated file): the frames found up to there are given.
// False when there is no ID3v2 header.
bool ParseTag(std::string_view bytes, Tag& tag);

// One frame in the 2.3 layout: header, extra bytes, body.
std::string SerializeFrame(const Frame& frame);

// Syncsafe 28-bit integer, as used by the tag header.
std::uint32_t DecodeSyncsafe(std::string_view four);
std::string EncodeSyncsafe(std::uint32_t value);
std::string EncodeBigEndian32(std::uint32_t value);

}  // namespace media::id3v2
