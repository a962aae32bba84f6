// The frame structure of ID3v2.2, 2.3 and 2.4 tags.
//
// A tag is taken apart into frames in the 2.3 form: four-character IDs
// (2.2 IDs mapped to their 2.3 names), 2.3 flag bytes, and bodies with
// unsynchronisation undone, compression undone for reading (zlib, where
// the frame is not encrypted too) and the 2.4 data-length indicator
// removed. The writer puts 2.3 tags together from the same records; a
// compressed frame it carries over as it was read keeps its stored zlib
// stream.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace media::id3v2 {

inline constexpr size_t kHeaderSize = 10;

// The most a tag's compressed frames inflate to, all together: a frame
// whose declared size goes beyond it stays compressed (opaque).
inline constexpr std::uint64_t kMaxInflatedBytes = 16u << 20;

struct Frame {
    std::string id;           // four characters
    std::string body;         // after the header and its extra bytes
    std::uint8_t status = 0;  // 2.3 status flags
    std::uint8_t format = 0;  // 2.3 format flags: 0x80 compressed, 0x40 encrypted, 0x20 grouped
    std::string extra;        // 2.3 extra header bytes: decompressed size, method, group
    // A frame stored compressed whose zlib stream inflated to its declared
    // size: the stream as stored, which a save writes back (the body is
    // what it inflated to, and `format` and `extra` leave the compression
    // out). Empty for every other frame, and once the body is replaced.
    std::string deflated;

    // An encrypted body, or a compressed one that did not inflate, cannot
    // be read, only carried over.
    bool Opaque() const { return (format & 0xC0) != 0; }
};

// Gives a frame new content, which is written uncompressed.
void ReplaceBody(Frame& frame, std::string body);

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
    // The ID of the first 2.2 frame with no 2.3 name (none beyond 2.2, or
    // a link to such a frame), which the walk passed over: a new tag
    // cannot carry it. Empty where every frame has one.
    std::string unnamed;
};

// Length of the tag that starts `head` (at least its 10 header bytes), or
// 0 when it does not start with an ID3v2 header.
std::uint64_t TagLength(std::string_view head);

// Takes apart the tag at the start of `bytes`; `bytes` may end before the
// tag does (a truncated file): the frames found up to there are given.
// False when there is no ID3v2 header.
bool ParseTag(std::string_view bytes, Tag& tag);

// One frame in the 2.3 layout: header, extra bytes, body (a frame read
// compressed and left as read: its stored zlib stream, flagged and sized
// as 2.3 lays out compression).
std::string SerializeFrame(const Frame& frame);

// Text encodings of frame bodies: 0 (ISO-8859-1, which Chinese taggers
// fill with GBK and others with UTF-8: read by Decode8BitTagText), 1 (UTF-16 with a byte-order
// mark), and the two of version 2.4 only: 2 (UTF-16BE) and 3 (UTF-8).
inline constexpr unsigned char kLatin = 0, kUtf16 = 1, kUtf16Be = 2, kUtf8 = 3;

// Bytes of a string's terminator: 2 for UTF-16, else 1.
size_t TerminatorWidth(unsigned char encoding);

// The bytes of one string up to its terminator (or the end); `rest` moves
// past the terminator. `terminated` tells whether there was one.
std::string_view TakeString(std::string_view& rest, unsigned char encoding, bool* terminated = nullptr);

// The text of one string; nothing when its bytes are not valid in the
// encoding (or the encoding is unknown). Encoding 0 always has a text: it
// is read as Decode8BitTagText decides.
std::optional<std::string> DecodeString(std::string_view raw, unsigned char encoding);

// The values of a text frame (the strings after the encoding byte, empty
// ones left out); nothing when one of them does not decode.
std::optional<std::vector<std::string>> DecodeValues(std::string_view rest, unsigned char encoding);
// Values joined by "/", as version 2.3 keeps several values in one text.
std::string Join(const std::vector<std::string>& values);

bool IsAscii(std::string_view text);
// A text written the way other programs read it back: ASCII as encoding 0,
// anything else as UTF-16 with a byte-order mark.
unsigned char EncodingFor(std::string_view text);
// One string in encoding 0 (its bytes as they are) or 1 (UTF-16LE after a
// byte-order mark), with its terminator when `terminated`.
std::string EncodeString(std::string_view text, unsigned char encoding, bool terminated);

// Syncsafe 28-bit integer, as used by the tag header.
std::uint32_t DecodeSyncsafe(std::string_view four);
std::string EncodeSyncsafe(std::uint32_t value);
std::string EncodeBigEndian32(std::uint32_t value);

}  // namespace media::id3v2
