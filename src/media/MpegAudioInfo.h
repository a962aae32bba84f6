// Stream information of MPEG audio files from their frame headers: version,
// layer, bit rate, sample rate, channel mode and playing time, the latter
// from a Xing/Info or VBRI header when the first frame carries one.
#pragma once

#include "media/TagFields.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace media {

struct MpegFrameHeader {
    int version = 0;      // field: 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
    int layer = 0;        // field: 1 Layer III, 2 Layer II, 3 Layer I
    bool crc = false;     // a 16-bit CRC follows the header
    int kbps = 0;
    int sampleRate = 0;
    int padding = 0;      // 0 or 1
    int channelMode = 0;  // field: 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    int samplesPerFrame = 0;
    int frameSize = 0;    // bytes, header included
};

// True when the four bytes form a usable frame header (sync, no reserved
// version, layer, sample rate or emphasis, no free-format bit rate).
bool IsMpegFrameHeader(std::string_view fourBytes);
bool DecodeMpegFrameHeader(std::string_view fourBytes, MpegFrameHeader& header);

// Sets Encoding, Bitrate, SampleRate, Channels and Duration. True when the
// file could be read, whether or not a frame was found.
bool ReadMpegAudioInfo(const std::string& path, TagFields& record);

// The same from the bytes at the start of the audio (`audioStart` bytes
// into the file) and the file's layout.
void ParseMpegAudioInfo(std::string_view head, std::uint64_t audioStart, std::uint64_t fileLength,
                        std::uint64_t trailerLength, TagFields& record);

}  // namespace media
