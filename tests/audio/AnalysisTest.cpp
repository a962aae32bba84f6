// Levels, sample data and FFT frames of a playing stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "AudioFixtures.h"
#include "PullEngineTest.h"
#include "audio/lib/History.h"

namespace {

using audiotest::Fixture;
namespace lib = audio::lib;
using AnalysisTest = PullEngineTest;

TEST(LevelWord, SplitsUnsignedAndNotPlayingIsNoLevel) {
    struct Case {
        uint32_t word;
        int right, left;
    } cases[] = {
        {(8192u << 16) | 16384u, 8192, 16384},
        {(32768u << 16) | 32768u, 32768, 32768},  // both full: the word is negative as an int
        {32768u, 0, 32768},
        {0xFFFFFFFFu, 0, 0},  // -1: the channel is not playing
    };
    for (const auto& c : cases) {
        LevelPair pair = SplitLevelWord(static_cast<int>(c.word));
        EXPECT_EQ(pair.Right, c.right) << std::hex << c.word;
        EXPECT_EQ(pair.Left, c.left) << std::hex << c.word;
    }
}

// Pushes of every size against the ring's edge (smaller than what is left,
// exactly to the edge, across it, the whole ring and more) keep the latest
// frames in order.
TEST(History, LatestFramesSurviveEveryPushSize) {
    constexpr int kCapacity = 8;
    lib::History history;
    history.Configure(2, kCapacity);
    std::vector<float> all;
    for (int count : {3, 5, 1, 6, 8, 2, 11, 7, 8}) {
        std::vector<float> frames;
        for (int i = 0; i < count * 2; ++i) frames.push_back(static_cast<float>(all.size() + frames.size()));
        history.Push(frames.data(), count);
        all.insert(all.end(), frames.begin(), frames.end());
        std::vector<float> latest(kCapacity * 2);
        history.CopyLatest(latest.data(), kCapacity);
        std::vector<float> expected(all.end() - std::min<std::ptrdiff_t>(all.size(), kCapacity * 2), all.end());
        expected.insert(expected.begin(), kCapacity * 2 - expected.size(), 0.0f);
        EXPECT_EQ(latest, expected) << "after pushing " << count;
        EXPECT_EQ(history.Peak(1, 1), all.back());
    }
}

TEST_F(AnalysisTest, LevelIsThePeakBeforeVolume) {
    // ffmpeg's sine has amplitude 1/8; -ac 2 puts it on both sides at -3 dB.
    int h = engine.Open(Fixture("sine.wav"));
    EXPECT_EQ(engine.GetLevel(h), -1);  // not playing
    EXPECT_EQ(engine.GetLevelPair(h).Left, 0);
    ASSERT_TRUE(engine.Play(h));
    engine.SetVolume(h, 10);
    engine.SetPan(h, 1);
    Pull(4410);
    LevelPair level = engine.GetLevelPair(h);
    EXPECT_NEAR(level.Left, 2896, 2);
    EXPECT_NEAR(level.Right, 2896, 2);
    EXPECT_TRUE(engine.Pause(h));
    EXPECT_EQ(engine.GetLevel(h), -1);
    EXPECT_EQ(engine.GetLevel(0), -1);
    engine.FreeChannel(h);
}

TEST_F(AnalysisTest, SampleDataIsTheLatestOutput) {
    std::string path = Fixture("bin16.wav");
    std::vector<float> reference = audiotest::DecodeWithFfmpeg(path);
    int h = engine.Open(path);
    std::vector<float> buffer(512, 7.0f);
    EXPECT_EQ(engine.GetSampleData(0, buffer.data(), 512), 0);
    ASSERT_TRUE(engine.Play(h));
    Pull(1024);
    ASSERT_EQ(engine.GetSampleData(h, buffer.data(), 512), 2048);
    // 256 stereo frames ending at the position.
    for (int i = 0; i < 512; ++i) ASSERT_FLOAT_EQ(buffer[i], reference[(1024 - 256) * 2 + i]) << i;
    engine.FreeChannel(h);
}

TEST_F(AnalysisTest, FftPeakOfASineIsOnItsBinAtItsAmplitude) {
    int h = engine.Open(Fixture("bin16.wav"));
    std::vector<float> bins(256, -1.0f);
    EXPECT_EQ(engine.GetFft512(h, bins.data()), -1);  // stopped: no frame
    ASSERT_TRUE(engine.Play(h));
    Pull(2048);
    ASSERT_GT(engine.GetFft512(h, bins.data()), 0);
    auto peak = std::max_element(bins.begin(), bins.end()) - bins.begin();
    EXPECT_EQ(peak, 16);
    EXPECT_NEAR(bins[16], 0.5, 0.005);
    EXPECT_NEAR(bins[15], 0.25, 0.005);  // the Hann window's neighbours
    EXPECT_NEAR(bins[17], 0.25, 0.005);
    for (int k = 0; k < 256; ++k) {
        EXPECT_GE(bins[k], 0.0f);
        if (k < 14 || k > 18) {
            EXPECT_LT(bins[k], 1e-3) << k;
        }
    }
    std::vector<float> small(128);
    ASSERT_GT(engine.GetFft256(h, small.data()), 0);
    EXPECT_EQ(std::max_element(small.begin(), small.end()) - small.begin(), 8);
    EXPECT_NEAR(small[8], 0.5, 0.005);
    EXPECT_EQ(engine.GetFft512(0, bins.data()), -1);
    engine.FreeChannel(h);
}

}  // namespace
