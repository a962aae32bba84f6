// The UI thread and the tag-conversion worker use one engine at once: the
// worker's measuring streams survive the player's Free/Init before a song,
// and nothing the output thread does races with either of them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "AudioFixtures.h"
#include "audio/AudioEngine.h"
#include "audio/lib/AudioLibrary.h"

namespace {

namespace lib = audio::lib;

TEST(EngineConcurrency, PlayerAndWorkerShareTheEngine) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    lib::SetDefaultOutput(lib::OutputKind::kSdl);
    AudioEngine engine;
    std::string song = audiotest::Fixture("sine.flac");
    std::string measured = audiotest::Fixture("cbr.mp3");
    int64_t expectedLength = 132300 * 4;
    std::atomic<bool> done{false};
    std::atomic<int> wrongLengths{0};

    std::thread worker([&] {
        while (!done.load()) {
            int h = engine.Open(measured);
            if (h == 0 || engine.GetLengthBytes(h) != expectedLength || engine.GetBitrate(h) <= 0) ++wrongLengths;
            std::this_thread::yield();
            if (!engine.FreeChannel(h)) ++wrongLengths;
        }
    });

    for (int song_ = 0; song_ < 30; ++song_) {
        // What the player does for every song, then a few controls.
        engine.Free();
        ASSERT_TRUE(engine.Init());
        int h = engine.Open(song);
        ASSERT_NE(h, 0);
        engine.SetEqualizer(h);
        engine.SetEqBandParams(h, 1, EqBandRecord{1000, 12, 6});
        engine.SetReverb(h, true);
        engine.SetReverbParams(h, ReverbRecord{0, -6, 1000, 0.5f});
        engine.SetEcho(h, true);
        engine.SetEchoParams(h, EchoRecord{30, 40, 100, 120, 1});
        ASSERT_TRUE(engine.Play(h));
        engine.SetVolume(h, 30 + song_);
        std::vector<float> bins(256);
        for (int i = 0; i < 5; ++i) {
            engine.GetLevelPair(h);
            engine.GetFft512(h, bins.data());
            engine.SetPosition(h, engine.SecondsToBytes(h, 0.5 * i));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        engine.Pause(h);
        engine.Play(h, false);
        engine.RemoveEqualizer(h);
        engine.RemoveReverb(h);
        engine.StopAndFree(h);
        engine.FreeChannel(h);
    }
    done.store(true);
    worker.join();
    engine.Free();
    EXPECT_EQ(wrongLengths.load(), 0);
}

}  // namespace
