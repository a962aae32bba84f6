// FFmpeg demuxing and decoding of one audio stream into interleaved float
// frames at the stream's own rate and channel count.
#pragma once

#include <cstdint>
#include <memory>

#include "audio/lib/ByteSource.h"

namespace audio::lib {

class Decoder {
public:
    // Opens the best audio stream of source; nullptr when the bytes are not
    // decodable audio.
    static std::unique_ptr<Decoder> Open(std::unique_ptr<ByteSource> source);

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

}  // namespace audio::lib
