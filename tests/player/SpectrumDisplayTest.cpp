// The spectrum switch, the board drawn from a known sine and the clock that
// rests while the window cannot be seen.
#include "PlaybackFixture.h"
#include "state/Globals.h"
#include "audio/AudioEngine.h"
#include "player/Playback.h"
#include "player/Spectrum.h"
#include "runtime/Units.h"

namespace playertest {
namespace {

using namespace player;

const QImage& Canvas(MainWindow& window) {
    return window.Get<runtime::DrawingBoard>(QStringLiteral("频谱画板"))->Canvas();
}

// Drawn in the pen colour (black), not the board's pale background.
bool Inked(const QImage& canvas, int x, int y) {
    const QRgb pixel = canvas.pixel(x, y);
    return qAlpha(pixel) == 255 && qRed(pixel) < 40 && qGreen(pixel) < 40 && qBlue(pixel) < 40;
}

TEST_F(PlaybackTest, SwitchStoresItsStateAndRunsTheClock) {
    OnSpectrumToggle();
    EXPECT_TRUE(gSpectrum.on);
    EXPECT_EQ(Setting("Vision", "Spectrum"), "T");
    EXPECT_TRUE(Running("频谱时钟"));  // also with nothing playing
    OnSpectrumTimer();                 // no stream: the board and its border only
    const QImage& canvas = Canvas(*window_);
    EXPECT_TRUE(Inked(canvas, 0, 0));
    EXPECT_TRUE(Inked(canvas, 223, 33));
    EXPECT_FALSE(Inked(canvas, 15, 10));

    OnSpectrumToggle();
    EXPECT_FALSE(gSpectrum.on);
    EXPECT_EQ(Setting("Vision", "Spectrum"), "F");
    EXPECT_FALSE(Running("频谱时钟"));
    EXPECT_FALSE(window_->Widget(QStringLiteral("频谱画板"))->isVisibleTo(window_.get()));
}

TEST_F(PlaybackTest, SineOnOneBinDrawsOneFullBar) {
    OnSpectrumToggle();
    AddSong(Fixture("bin16"), QStringLiteral("正弦"));
    ASSERT_TRUE(PlaySongAtIndex(1));
    EXPECT_TRUE(Running("频谱时钟"));
    Pull(4410);
    OnSpectrumTimer();
    // Bins 16..18 (the sine and its two Hann neighbours) reach the board's
    // height: bar 6 stands at x 15 and 16 from top to bottom.
    EXPECT_FLOAT_EQ(gSpectrum.peaks[16], 34.0f);
    const QImage& canvas = Canvas(*window_);
    for (int y : {1, 17, 32}) {
        EXPECT_TRUE(Inked(canvas, 15, y)) << y;
        EXPECT_TRUE(Inked(canvas, 16, y)) << y;
        EXPECT_FALSE(Inked(canvas, 17, y)) << y;  // the free pixel after the bar
        EXPECT_FALSE(Inked(canvas, 60, y)) << y;  // nothing at other frequencies
    }
    // Paused, the clock stops; the peaks stay for the next frame.
    TogglePlayPause();
    EXPECT_FALSE(Running("频谱时钟"));
    EXPECT_FLOAT_EQ(gSpectrum.peaks[16], 34.0f);
}

TEST_F(PlaybackTest, ClockRestsWhileTheWindowIsMinimisedOrHidden) {
    OnSpectrumToggle();
    AddSines(1);
    ASSERT_TRUE(PlaySongAtIndex(1));
    ASSERT_TRUE(Running("频谱时钟"));
    window_->showMinimized();
    EXPECT_FALSE(Running("频谱时钟"));
    window_->showNormal();
    EXPECT_TRUE(Running("频谱时钟"));
    window_->hide();
    EXPECT_FALSE(Running("频谱时钟"));
    // A song that starts while hidden waits for the window too.
    ASSERT_TRUE(PlaySongAtIndex(1));
    EXPECT_FALSE(Running("频谱时钟"));
    window_->show();
    EXPECT_TRUE(Running("频谱时钟"));
    // Stopped while hidden: nothing to come back for.
    window_->hide();
    StopPlayback();
    window_->show();
    EXPECT_FALSE(Running("频谱时钟"));
}

}  // namespace
}  // namespace playertest
