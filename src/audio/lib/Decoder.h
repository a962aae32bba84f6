// FFmpeg demuxing and decoding of one audio stream into interleaved float
// frames at the stream's own rate and channel count.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "audio/lib/ByteSource.h"

namespace audio::lib {

class Decoder {
public:
    // Opens the best audio stream of source; nullptr when the bytes are not
    // decodable audio.
    // With a format name (FFmpeg's demuxer name, such as "mp3") only that
    // demuxer is tried, which spares probing every other one.
    static std::unique_ptr<Decoder> Open(std::unique_ptr<ByteSource> source, const char* formatName = nullptr);

    virtual ~Decoder() = default;
    virtual int SampleRate() const = 0;
    virtual int Channels() const = 0;
    // Length in frames; exact for PCM, FLAC, Ogg and scanned MP3s, otherwise
    // FFmpeg's estimate until the end has been reached once.
    virtual int64_t LengthFrames() const = 0;
    // Reads up to maxFrames frames; 0 at the end of the stream.
    virtual int Read(float* out, int maxFrames) = 0;
    // Frame-exact seek; the next Read starts at frame.
    virtual bool Seek(int64_t frame) = 0;
    virtual int64_t PositionFrames() const = 0;
    virtual bool AtEnd() const = 0;
    virtual ByteSource& Source() = 0;
};

struct HeaderLength {
    int64_t frames = 0;
    int rate = 0;
};

// The length and rate of the best audio stream as the named demuxer's
// header gives them, without decoding anything; nothing when the header
// does not tell both. Exact where the container stores the length (MP4's
// media header, WAV's data size), an estimate elsewhere.
std::optional<HeaderLength> ReadHeaderLength(ByteSource& source, const char* formatName);

}  // namespace audio::lib
