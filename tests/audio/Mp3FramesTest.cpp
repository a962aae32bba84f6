// The MP3 frame walker against FFmpeg's own demuxer (ffprobe), and its
// refusal of streams it cannot walk cleanly.
#include <gtest/gtest.h>

#include <cstdio>

#include "AudioFixtures.h"
#include "audio/lib/ByteSource.h"
#include "audio/lib/Mp3Frames.h"

namespace {

using audio::lib::MakeMemorySource;
using audio::lib::WalkMp3Frames;

// Asks ffprobe for the byte position of each audio packet, one number per line; if popen fails the
// list is empty and the comparison fails.
std::vector<int64_t> FfprobePacketPositions(const std::string& path) {
    std::string command =
        "ffprobe -v error -select_streams a -show_entries packet=pos -of default=noprint_wrappers=1:nokey=1 '" + path +
        "'";
    std::vector<int64_t> positions;
    FILE* pipe = popen(command.c_str(), "r");
    long long pos;
    while (pipe != nullptr && fscanf(pipe, "%lld", &pos) == 1) positions.push_back(pos);
    if (pipe != nullptr) pclose(pipe);
    return positions;
}

TEST(Mp3Frames, SameFramesAsFfmpegsDemuxer) {
    // Covers CBR and VBR files, each with and without a Xing header.
    for (const char* name : {"cbr.mp3", "vbr.mp3", "vbr-noxing.mp3", "cbr-noxing.mp3"}) {
        SCOPED_TRACE(name);
        std::string path = audiotest::Fixture(name);
        std::vector<uint8_t> bytes = audiotest::ReadFile(path);
        auto source = MakeMemorySource(bytes.data(), static_cast<int64_t>(bytes.size()), 0);
        auto index = WalkMp3Frames(*source);
        ASSERT_TRUE(index.has_value());
        EXPECT_EQ(index->positions, FfprobePacketPositions(path));
        // MPEG-1 Layer III frames hold 1152 samples each.
        EXPECT_EQ(index->samplesPerFrame, 1152);
    }
}

TEST(Mp3Frames, RefusesWhatItCannotWalk) {
    std::vector<uint8_t> bytes = audiotest::ReadFile(audiotest::Fixture("vbr-noxing.mp3"));
    auto walk = [](std::vector<uint8_t> b) {
        auto source = MakeMemorySource(b.data(), static_cast<int64_t>(b.size()), 0);
        // A source that fails to open counts as a failed walk.
        return source ? WalkMp3Frames(*source).has_value() : false;
    };
    std::vector<uint8_t> junk = bytes;
    // 37 bytes of 0x55 near the middle break the chain of frame headers, so the walk gives no
    // index instead of skipping them.
    junk.insert(junk.begin() + static_cast<std::ptrdiff_t>(junk.size() / 2), 37, 0x55);  // between frames, mostly
    EXPECT_FALSE(walk(junk));
    // A buffer of zeros has no frame sync, and a single 0xFF byte is too short for a header.
    EXPECT_FALSE(walk(std::vector<uint8_t>(4000, 0)));
    EXPECT_FALSE(walk({0xFF}));
    // A trailing ID3v1 tag and a cut-off last frame are fine.
    std::vector<uint8_t> tagged = bytes;
    // Dropping 50 bytes cuts the last frame short; then "TAG" plus 125 zeros append a 128-byte
    // ID3v1 tag.
    tagged.resize(tagged.size() - 50);
    tagged.insert(tagged.end(), {'T', 'A', 'G'});
    tagged.resize(tagged.size() + 125, 0);
    EXPECT_TRUE(walk(tagged));
}

}  // namespace
