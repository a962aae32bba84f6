// The Xing/Info frame at the start of an MP3 stream: its frame count and the
// LAME encoder delay and padding give the exact number of decoded samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace audio::lib {

struct Mp3InfoFrame {
    int64_t frames = 0;       // MPEG frames after the info frame
    int samplesPerFrame = 0;  // 1152 or 576
    int sampleRate = 0;
    bool variableBitrate = false;  // "Xing"; "Info" marks a constant bit rate
    bool hasEncoderGap = false;    // a LAME tag with delay and padding
    int encoderDelay = 0;
    int encoderPadding = 0;

    // Samples the decoder puts out for the whole stream.
    int64_t DecodedSamples() const {
        int64_t total = frames * samplesPerFrame;
        return hasEncoderGap ? total - encoderDelay - encoderPadding : total;
    }
};

// Size of an ID3v2 tag at the start of data (header, body and footer), 0
// when there is none.
int64_t Id3v2TagSize(const uint8_t* data, size_t size);

// Reads the info frame of the layer III frame at the very start of data
// (the first bytes after any ID3v2 tag). Nothing when no frame starts there
// or it is not an info frame with a frame count: FFmpeg's demuxer looks
// there alone, and trims the encoder delay and padding only when it finds
// the info frame there, so that an info frame after other bytes does not
// describe what plays.
std::optional<Mp3InfoFrame> ParseMp3InfoFrame(const uint8_t* data, size_t size);

class ByteSource;

// The info frame right after the ID3v2 tag of `source`, read from its start;
// the source's position is left where the reads ended.
std::optional<Mp3InfoFrame> ReadMp3InfoFrame(ByteSource& source);

}  // namespace audio::lib
