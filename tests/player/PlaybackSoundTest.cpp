// What the output hears of playback: the first samples of a song, the glide
// at pause and resume, the gap between two songs of the list, and playback
// when the output fails or cannot be opened at all.
#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <vector>

#include "PlaybackFixture.h"
#include "state/Globals.h"
#include "audio/AudioEngine.h"
#include "audio/lib/AudioLibrary.h"
#include "player/Playback.h"
#include "player/Progress.h"
#include "runtime/ListView.h"
#include "runtime/UnitWindow.h"
#include "windows/PromptWindow.h"

namespace playertest {
namespace {

using namespace player;

// ffmpeg's sine source (1/8), spread from mono to both channels at -3 dB.
constexpr float kSineAmplitude = 0.125f / 1.41421356f;
constexpr int kVolumeKnobZero = 759;

std::vector<float> Heard(int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    audio::lib::PullOutput(out.data(), frames);
    return out;
}

void ClosePrompt() {
    ASSERT_NE(CurrentPromptWindow(), nullptr);
    CurrentPromptWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

float Peak(const std::vector<float>& samples, size_t from = 0, size_t to = SIZE_MAX) {
    float peak = 0.0f;
    for (size_t i = from; i < std::min(to, samples.size()); ++i) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

// The largest step between neighbouring samples of one channel.
float LargestStep(const std::vector<float>& samples) {
    float step = 0.0f;
    for (size_t i = 2; i < samples.size(); ++i) step = std::max(step, std::fabs(samples[i] - samples[i - 2]));
    return step;
}

class PlaybackSoundTest : public PlaybackTest {
protected:
    void TearDown() override {
        audio::lib::RefusePullOutput(false);
        if (CurrentPromptWindow() != nullptr) ClosePrompt();
        PlaybackTest::TearDown();
    }

    void SetKnob(int volume) {
        QWidget* knob = window_->Widget(QStringLiteral("音量钮"));
        knob->move(kVolumeKnobZero + volume, knob->y());
        ApplyKnobVolume();
    }

    void DoubleClick(int row) {
        window_->List(QStringLiteral("播放列表框"))->SetCurrentRow(row);
        window_->Raise(QStringLiteral("播放列表框"), runtime::UnitEvent::DoubleClick);
    }
};

TEST_F(PlaybackSoundTest, ASongStartsAtItsVolumeOrSilentBeforeAFadeIn) {
    AddSines(2);
    SetKnob(40);
    DoubleClick(0);
    ASSERT_EQ(State(), 1);
    // No fade after a double-click: the knob's volume from the first sample.
    const std::vector<float> first = Heard(441);
    EXPECT_LE(Peak(first), 0.4f * kSineAmplitude + 1e-4f);
    EXPECT_GE(Peak(first), 0.38f * kSineAmplitude);

    // The next button fades in: the song starts silent, not at the knob's
    // volume (nor at full volume) for the first milliseconds.
    PlayNext();
    ASSERT_EQ(gPlayback.currentTrackIndex, 2);
    EXPECT_LT(Peak(Heard(441)), 0.01f * kSineAmplitude);
}

TEST_F(PlaybackSoundTest, PauseAndResumeGlideInsteadOfCutting) {
    AddSines(1);
    SetKnob(100);
    DoubleClick(0);
    // 1000 frames into a 1 kHz sine the wave stands near its peak: a hard
    // cut there jumps by most of the amplitude.
    std::vector<float> sound = Heard(1000);
    const float natural = LargestStep(sound);
    ASSERT_GT(natural, 0.1f * kSineAmplitude);

    TogglePlayPause();
    ASSERT_EQ(State(), 3);
    const std::vector<float> paused = Heard(1000);
    sound.insert(sound.end(), paused.begin(), paused.end());
    EXPECT_GT(Peak(paused, 0, 40), 0.5f * kSineAmplitude);  // still sounding just after the press
    EXPECT_EQ(Peak(paused, 2 * 441), 0.0f);                 // silent within 10 ms
    EXPECT_LE(LargestStep(sound), natural * 1.3f);

    TogglePlayPause();
    ASSERT_EQ(State(), 1);
    const std::vector<float> resumed = Heard(1000);
    sound.insert(sound.end(), resumed.begin(), resumed.end());
    EXPECT_LE(LargestStep(sound), natural * 1.3f);
    EXPECT_GT(Peak(resumed, 2 * 441), 0.9f * kSineAmplitude);
    // Paused where the press came: 2000 frames heard in all.
    EXPECT_EQ(gObjects.audio->GetPosition(gPlayback.stream), 2000 * 4);
}

TEST_F(PlaybackSoundTest, TheNextSongOfTheListFollowsTheLastSampleAtOnce) {
    AddSines(2);
    OnMenuListLoop();
    DoubleClick(0);
    const int first = gPlayback.stream;
    const int64_t firstFrames = gObjects.audio->GetLengthBytes(first) / 4;
    // The output asks for 10 ms at a time; the UI thread runs between.
    int64_t pulled = 0;
    while (gPlayback.currentTrackIndex == 1 && pulled < firstFrames + 44100) {
        Heard(441);
        pulled += 441;
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(gPlayback.currentTrackIndex, 2);
    Heard(441);
    pulled += 441;
    // Everything pulled is the first song, a gap, then the second song.
    const int64_t gap = pulled - firstFrames - gObjects.audio->GetPosition(gPlayback.stream) / 4;
    EXPECT_GE(gap, 0);
    EXPECT_LT(gap, 441) << "frames of silence between the songs";
}

TEST_F(PlaybackSoundTest, ALostOutputIsReplacedAtTheNextSongOrPlayPress) {
    AddSines(3);
    DoubleClick(0);
    Heard(441);

    // The device goes away while playing; the next song opens a new one.
    audio::lib::LosePullOutput();
    EXPECT_TRUE(gObjects.audio->OutputLost());
    PlayNext();
    EXPECT_FALSE(gObjects.audio->OutputLost());
    EXPECT_EQ(gPlayback.currentTrackIndex, 2);
    EXPECT_EQ(State(), 1);
    Heard(441);
    EXPECT_GT(gObjects.audio->GetPosition(gPlayback.stream), 0);

    // Gone again and nothing opens: the play clock pauses the song, and the
    // play press says so and stays paused until an output opens again.
    audio::lib::LosePullOutput();
    audio::lib::RefusePullOutput(true);
    OnPlayClockTick();
    EXPECT_EQ(State(), 3);
    EXPECT_EQ(Caption("播放暂停按钮"), QStringLiteral("继续"));
    EXPECT_EQ(CurrentPromptWindow(), nullptr);
    TogglePlayPause();
    EXPECT_EQ(State(), 3);
    EXPECT_EQ(gPrompt.title, "出错啦~~~~ QAQ");
    ClosePrompt();

    audio::lib::RefusePullOutput(false);
    TogglePlayPause();
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(Caption("播放暂停按钮"), QStringLiteral("暂停"));
    const int64_t before = gObjects.audio->GetPosition(gPlayback.stream);
    Heard(441);
    EXPECT_EQ(gObjects.audio->GetPosition(gPlayback.stream), before + 441 * 4);
}

TEST_F(PlaybackSoundTest, WithoutAnyOutputPlaybackStopsOnTheSongUntilThePlayPress) {
    AddSines(3);
    OnMenuListLoop();
    audio::lib::LosePullOutput();
    audio::lib::RefusePullOutput(true);

    DoubleClick(1);
    EXPECT_EQ(gPlayback.currentTrackIndex, 2);  // no race through the list
    EXPECT_TRUE(gPlayback.stopped);
    EXPECT_EQ(State(), 0);
    EXPECT_FALSE(Running("播放时钟"));
    EXPECT_EQ(Caption("播放暂停按钮"), QStringLiteral("播放"));
    EXPECT_EQ(window_->List(QStringLiteral("播放列表框"))->CurrentRow(), 1);
    EXPECT_EQ(gPrompt.title, "出错啦~~~~ QAQ");
    ClosePrompt();
    // No lyric lookups (and no empty lyric files) for songs that never played.
    EXPECT_TRUE(QDir(home_.path() + "/Lyrics").entryList(QDir::Files).isEmpty());

    // Next also stops on its song, with one message and not a pass.
    PlayNext();
    EXPECT_EQ(gPlayback.currentTrackIndex, 3);
    EXPECT_EQ(State(), 0);
    ClosePrompt();

    // A sound server came up: the play press opens the output afresh.
    audio::lib::RefusePullOutput(false);
    OnPlayPauseClick();
    EXPECT_EQ(gPlayback.currentTrackIndex, 3);
    EXPECT_EQ(State(), 1);
    EXPECT_FALSE(gPlayback.stopped);
    EXPECT_EQ(CurrentPromptWindow(), nullptr);
}

}  // namespace
}  // namespace playertest
