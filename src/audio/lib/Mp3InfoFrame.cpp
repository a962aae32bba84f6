/*
 * Reads the Xing or Info frame that may open an MP3 stream. From that frame it takes the frame
 * count and, when a LAME-style extension follows, the encoder delay and padding. Id3v2TagSize
 * finds where the stream begins. ReadMp3InfoFrame reads from that point and hands the bytes to
 * ParseMp3InfoFrame, which checks the frame header with ReadHeader before reading the tag fields.
 */
#include "audio/lib/Mp3InfoFrame.h"

#include "audio/lib/ByteSource.h"

#include <cstring>
#include <vector>

namespace audio::lib {
namespace {

// Big-endian 32-bit value from four bytes.
uint32_t Be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

struct FrameHeader {
    bool mpeg1;
    bool mono;
    int rate;
};

constexpr int kRates[3] = {44100, 48000, 32000};

// A layer III frame header with a valid bit rate and sample rate.
std::optional<FrameHeader> ReadHeader(const uint8_t* p) {
    // Applies the same validity checks as a frame walk. The mono flag is true only for channel
    // mode 3, which decides the side-information size.
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return std::nullopt;
    int version = (p[1] >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
    int layer = (p[1] >> 1) & 3;    // 1: layer III
    int bitrate = p[2] >> 4;
    int rate = (p[2] >> 2) & 3;
    if (version == 1 || layer != 1 || bitrate == 0 || bitrate == 15 || rate == 3) return std::nullopt;
    int shift = version == 3 ? 0 : version == 2 ? 1 : 2;
    return FrameHeader{version == 3, (p[3] >> 6) == 3, kRates[rate] >> shift};
}

}  // namespace

// The four size bytes are syncsafe, carrying 7 bits each. For example, 00 00 02 01 gives (2 << 7)
// | 1 = 257 body bytes, so the total is 267, or 277 with a footer.
int64_t Id3v2TagSize(const uint8_t* data, size_t size) {
    if (size < 10 || std::memcmp(data, "ID3", 3) != 0) return 0;
    // A size byte with its high bit set is not syncsafe, and the data is then treated as having no
    // tag.
    for (int i = 6; i < 10; ++i)
        if (data[i] & 0x80) return 0;
    int64_t body = (int64_t{data[6]} << 21) | (int64_t{data[7]} << 14) | (int64_t{data[8]} << 7) | data[9];
    bool footer = (data[5] & 0x10) != 0;
    return 10 + body + (footer ? 10 : 0);
}

std::optional<Mp3InfoFrame> ParseMp3InfoFrame(const uint8_t* data, size_t size) {
    if (size < 4) return std::nullopt;
    auto header = ReadHeader(data);
    if (!header) return std::nullopt;
    size_t sideInfo = header->mpeg1 ? (header->mono ? 17 : 32) : (header->mono ? 9 : 17);
    size_t tag = 4 + sideInfo;
    // The size check covers both the 4-byte tag name and the 4-byte flags word.
    if (tag + 8 > size) return std::nullopt;
    if (std::memcmp(data + tag, "Xing", 4) != 0 && std::memcmp(data + tag, "Info", 4) != 0) return std::nullopt;
    uint32_t flags = Be32(data + tag + 4);
    size_t field = tag + 8;
    // Flag bit 0 marks the frame-count field. Without that field, no length can be derived.
    if ((flags & 1) == 0 || field + 4 > size) return std::nullopt;
    Mp3InfoFrame info;
    info.frames = Be32(data + field);
    info.variableBitrate = std::memcmp(data + tag, "Xing", 4) == 0;
    info.samplesPerFrame = header->mpeg1 ? 1152 : 576;
    info.sampleRate = header->rate;
    field += 4;
    // The optional fields appear in flag order, so each field that is present moves the LAME
    // extension further back.
    if (flags & 2) field += 4;    // byte count
    if (flags & 4) field += 100;  // seek table
    if (flags & 8) field += 4;    // quality
    // LAME extension: encoder string (9), revision (1), low pass (1),
    // replay gain (8), flags (1), bit rate (1), then delay and padding
    // as two 12-bit numbers.
    // FFmpeg's own muxer writes the same extension as "Lavf" or "Lavc".
    if (field + 24 <= size && (std::memcmp(data + field, "LAME", 4) == 0 || std::memcmp(data + field, "Lavf", 4) == 0 ||
                               std::memcmp(data + field, "Lavc", 4) == 0)) {
        const uint8_t* gap = data + field + 21;
        info.hasEncoderGap = true;
        // Delay and padding share three bytes. For example, 24 02 40 gives a delay of (0x24 << 4)
        // | (0x02 >> 4) = 576 and a padding of (0x2 << 8) | 0x40 = 576.
        info.encoderDelay = (gap[0] << 4) | (gap[1] >> 4);
        info.encoderPadding = ((gap[1] & 0x0F) << 8) | gap[2];
    }
    // A zero count is rejected even when the tag parsed, since it would give a zero length.
    if (info.frames == 0) return std::nullopt;
    return info;
}

std::optional<Mp3InfoFrame> ReadMp3InfoFrame(ByteSource& source) {
    uint8_t head[10];
    // The first 10 bytes are read only to measure an ID3v2 tag. Up to 8192 bytes after that tag
    // are then parsed, and a failed seek counts as zero bytes read.
    if (!source.SeekTo(0) || source.Read(head, 10) != 10) return std::nullopt;
    std::vector<uint8_t> bytes(8192);
    const int got =
        source.SeekTo(Id3v2TagSize(head, 10)) ? source.Read(bytes.data(), static_cast<int>(bytes.size())) : 0;
    if (got <= 0) return std::nullopt;
    return ParseMp3InfoFrame(bytes.data(), static_cast<size_t>(got));
}

}  // namespace audio::lib
