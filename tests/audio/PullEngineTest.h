// A test fixture with the engine initialised on the pull output.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "audio/AudioEngine.h"
#include "audio/lib/AudioLibrary.h"

class PullEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio::lib::SetDefaultOutput(audio::lib::OutputKind::kPull);
        ASSERT_TRUE(engine.Init());
    }
    void TearDown() override { engine.Free(); }

    // Pulls frames from the output; returns them as interleaved stereo.
    static std::vector<float> Pull(int frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        EXPECT_EQ(audio::lib::PullOutput(out.data(), frames), frames);
        return out;
    }

    AudioEngine engine;
};
