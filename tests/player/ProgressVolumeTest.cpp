// The play clock, seeks by knob, click and track bar, the volume knob and
// the fade.
#include <QAbstractSlider>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include "PlaybackFixture.h"
#include "state/Globals.h"
#include "audio/AudioEngine.h"
#include "player/Playback.h"
#include "player/Progress.h"

namespace playertest {
namespace {

using namespace player;

constexpr int kRate = 44100;
constexpr int64_t kBytesPerSecond = kRate * 4;  // 16-bit stereo

// A left button press on the progress track 透明标签5 at window x.
void ClickTrack(int x) {
    runtime::EventArgs args;
    args.x = x;
    args.y = 5;
    runtime::FindWindow(QStringLiteral("MainWindow"))
        ->Raise(QStringLiteral("透明标签5"), runtime::UnitEvent::LeftDown, args);
}

QAbstractSlider* Bar(MainWindow& window, const char* name) {
    return window.Get<QAbstractSlider>(QString::fromUtf8(name));
}

// A WAV header announcing `dataBytes` of 16-bit stereo at 44.1 kHz over a
// sparse file of silence: a stream of hours without hours of encoding.
std::string SparseWav(const std::string& path, uint32_t dataBytes) {
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string header = "RIFF" + le32(dataBytes + 36) + "WAVEfmt " + le32(16) + le16(1) + le16(2) + le32(kRate) +
                         le32(kRate * 4) + le16(4) + le16(16) + "data" + le32(dataBytes);
    int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, header.data(), header.size()), static_cast<ssize_t>(header.size()));
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(header.size()) + dataBytes), 0);
    ::close(fd);
    return path;
}

TEST_F(PlaybackTest, ClockShowsTimeAndMovesKnobAndFill) {
    AddSines(1);
    ASSERT_TRUE(PlaySongAtIndex(1));
    Pull(kRate * 3 / 2);
    OnPlayClockTick();
    EXPECT_EQ(Caption("时间标签"), QStringLiteral("00:01"));
    EXPECT_DOUBLE_EQ(gPlayback.pixelsPerSecond, 300.0);  // 900 pixels over 3 seconds
    EXPECT_EQ(Left("进度钮"), 300);
    EXPECT_EQ(Width("进度白条"), 302);
    EXPECT_EQ(Bar(*window_, "进度条")->maximum(), 3 * kBytesPerSecond);
    EXPECT_EQ(Bar(*window_, "进度条")->value(), gPlayback.playPosition);
    EXPECT_EQ(State(), 1);  // the clock's own writes do not seek or fade
    EXPECT_FALSE(FadeRunning());
}

TEST_F(PlaybackTest, SeeksByKnobAndByClick) {
    AddSines(1);
    ASSERT_TRUE(PlaySongAtIndex(1));
    OnPlayClockTick();  // 300 pixels per second

    OnProgressKnobDown();
    EXPECT_TRUE(Running("进度调节"));
    const std::pair<int, int> drags[] = {{466, 450}, {10, -2}, {2000, 887}, {316, 300}};
    for (auto [pointer, left] : drags) {
        OnProgressDragTimer(pointer);  // the knob's left edge is 16 pixels left of the pointer
        EXPECT_EQ(Left("进度钮"), left) << pointer;
        EXPECT_EQ(Width("进度白条"), left + 2) << pointer;
    }
    OnProgressKnobUp();
    EXPECT_FALSE(Running("进度调节"));
    EXPECT_EQ(gObjects.audio->GetPosition(gPlayback.stream), 1 * kBytesPerSecond);
    EXPECT_FALSE(FadeRunning());

    // A click while paused seeks without resuming and without a fade, and
    // the knob, the fill and the time show the new place at once, though the
    // play clock is off.
    TogglePlayPause();
    ASSERT_EQ(State(), 3);
    ASSERT_FALSE(Running("播放时钟"));
    ClickTrack(616);
    EXPECT_EQ(gObjects.audio->GetPosition(gPlayback.stream), 2 * kBytesPerSecond);
    EXPECT_EQ(State(), 3);
    EXPECT_FALSE(FadeRunning());
    EXPECT_EQ(Left("进度钮"), 600);
    EXPECT_EQ(Width("进度白条"), 602);
    EXPECT_EQ(Caption("时间标签"), QStringLiteral("00:02"));
    EXPECT_EQ(Bar(*window_, "进度条")->value(), 2 * kBytesPerSecond);
    // So does a drag of the knob while paused.
    OnProgressKnobDown();
    OnProgressDragTimer(316);
    OnProgressKnobUp();
    EXPECT_EQ(Left("进度钮"), 300);
    EXPECT_EQ(Caption("时间标签"), QStringLiteral("00:01"));
    EXPECT_EQ(State(), 3);
}

TEST_F(PlaybackTest, TrackBarWrittenFromOutsideTheClockSeeksAndFades) {
    AddSines(1);
    ASSERT_TRUE(PlaySongAtIndex(1));
    OnPlayClockTick();
    Bar(*window_, "进度条")->setValue(static_cast<int>(kBytesPerSecond));
    EXPECT_EQ(gObjects.audio->GetPosition(gPlayback.stream), kBytesPerSecond);
    EXPECT_TRUE(FadeRunning());
}

TEST_F(PlaybackTest, SongShorterThanASecondKeepsTheKnobAtTheStart) {
    AddSong(Fixture("short"), QStringLiteral("短"));
    ASSERT_TRUE(PlaySongAtIndex(1));
    EXPECT_EQ(Caption("标签总时间"), QStringLiteral("00:00"));
    Pull(kRate / 4);
    OnPlayClockTick();
    EXPECT_EQ(gPlayback.pixelsPerSecond, 0.0);
    EXPECT_EQ(Left("进度钮"), 0);
    ClickTrack(500);
    EXPECT_EQ(gObjects.audio->GetPosition(gPlayback.stream), 0);  // every seek goes to the start
}

TEST_F(PlaybackTest, SeekBeforeTheFirstTickGoesToTheStart) {
    AddSines(1);
    ASSERT_TRUE(PlaySongAtIndex(1));
    Pull(kRate);
    gPlayback.pixelsPerSecond = 0;
    OnProgressBarClick(600);
    EXPECT_EQ(gObjects.audio->GetPosition(gPlayback.stream), 0);
}

TEST_F(PlaybackTest, StreamLongerThan2GiBPlaysOnWithItsTimeAndKnob) {
    const uint32_t threeGiB = 0xC0000000u;  // 18,260 s; its low 32 bits are negative as an int
    AddSong(SparseWav(home_.path().toStdString() + "/long.wav", threeGiB), QStringLiteral("很长的歌"));
    OnMenuListLoop();
    ASSERT_TRUE(PlaySongAtIndex(1));
    EXPECT_EQ(Caption("标签总时间"), QStringLiteral("304:20"));
    OnPlayClockTick();
    EXPECT_EQ(gPlayback.currentTrackIndex, 1);
    EXPECT_EQ(State(), 1);

    ClickTrack(816);
    const int64_t position = gObjects.audio->GetPosition(gPlayback.stream);
    EXPECT_GT(position, int64_t{1} << 31);
    Pull(kRate / 10);
    OnPlayClockTick();
    EXPECT_EQ(State(), 1);  // not taken for the end
    EXPECT_EQ(Left("进度钮"), 799);
    EXPECT_EQ(Caption("时间标签"), QStringLiteral("270:31"));
    EXPECT_LE(Bar(*window_, "进度条")->maximum(), INT_MAX);
    EXPECT_GT(Bar(*window_, "进度条")->value(), Bar(*window_, "进度条")->maximum() / 2);
}

TEST_F(PlaybackTest, VolumeKnobLimits) {
    AddSines(1);
    ASSERT_TRUE(PlaySongAtIndex(1));
    struct Step {
        int pointer;
        int knob, volume;
        bool dragGoesOn;
    } const steps[] = {
        {817, 809, 50, true},    // the knob centres on the pointer
        {2000, 859, 100, true},  // past the right end: 100, the drag goes on
        {700, 759, 0, false},    // past the left end: 0, the drag ends
    };
    for (const Step& step : steps) {
        OnVolumeKnobDown();
        OnVolumeDragTimer(step.pointer);
        EXPECT_EQ(Left("音量钮"), step.knob) << step.pointer;
        EXPECT_EQ(Bar(*window_, "音量条")->value(), step.volume);
        EXPECT_EQ(Width("音量白条"), step.volume);
        EXPECT_FLOAT_EQ(gObjects.audio->GetVolume(gPlayback.stream), step.volume / 100.0f);
        EXPECT_EQ(Caption("音量标签"), QString::number(step.volume));
        EXPECT_TRUE(window_->Widget(QStringLiteral("音量标签"))->isVisible());
        EXPECT_EQ(Left("音量标签"), step.knob - 16 + 8);
        EXPECT_EQ(Running("音量钮控制"), step.dragGoesOn);
    }
    OnVolumeKnobUp();
    EXPECT_FALSE(Running("音量钮控制"));
    EXPECT_FALSE(window_->Widget(QStringLiteral("音量标签"))->isVisible());
    // The next song plays at the knob's volume.
    OnVolumeKnobDown();
    OnVolumeDragTimer(817);
    ASSERT_TRUE(PlaySongAtIndex(1));
    EXPECT_FLOAT_EQ(gObjects.audio->GetVolume(gPlayback.stream), 0.5f);
}

TEST_F(PlaybackTest, FadeInIsTimerDriven) {
    AddSines(1);
    ASSERT_TRUE(PlaySongAtIndex(1));
    Bar(*window_, "音量条")->setValue(80);
    QElapsedTimer clock;
    clock.start();
    FadeVolume(1);
    EXPECT_LT(clock.elapsed(), 50);  // returns at once
    EXPECT_FLOAT_EQ(gObjects.audio->GetVolume(gPlayback.stream), 0.0f);
    for (int i = 0; i < 25; ++i) OnFadeTick();
    EXPECT_FLOAT_EQ(gObjects.audio->GetVolume(gPlayback.stream), 0.40f);
    // The timer finishes it: about 500 ms from the start.
    while (FadeRunning() && clock.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_FALSE(FadeRunning());
    EXPECT_FLOAT_EQ(gObjects.audio->GetVolume(gPlayback.stream), 0.80f);
    FadeVolume(7);  // no such fade
    EXPECT_FALSE(FadeRunning());
}

}  // namespace
}  // namespace playertest
