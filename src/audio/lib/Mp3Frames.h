// Walks the frames of an MPEG audio layer III stream by their headers alone:
// where each frame starts and how many samples it holds. Much faster than a
// demuxer pass; used for lengths and seek indexes of MP3s whose info frame
// gives no count or whose time stamps are estimates.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "audio/lib/ByteSource.h"

namespace audio::lib {

struct Mp3FrameIndex {
    std::vector<int64_t> positions;  // byte position of each audio frame
    int samplesPerFrame = 0;
    int sampleRate = 0;
    int64_t Samples() const { return static_cast<int64_t>(positions.size()) * samplesPerFrame; }
};

// Reads source from the first frame after any ID3v2 tag; an info frame
// (Xing/Info) at the start is passed over. Nothing when the frames do not
// follow each other without a gap up to the end (or an ID3v1/APE tag), so
// that the caller can fall back to a full demuxer pass.
std::optional<Mp3FrameIndex> WalkMp3Frames(ByteSource& source);

}  // namespace audio::lib
