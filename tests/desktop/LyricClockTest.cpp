// Opening the desktop lyrics and the lyric clock ticking on a main window.
#include "state/Globals.h"
#include "desktop/DesktopLyricWindow.h"
#include "desktop/LyricClock.h"
#include "runtime/UnitWindow.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

using runtime::Unit;
using runtime::UnitKind;

// The units of the main window the lyric clock reads, and the lyrics page's
// box it draws.
std::unique_ptr<runtime::UnitWindow> LyricUnits() {
    runtime::WindowSpec spec;
    spec.name = QStringLiteral("MainWindow");
    spec.width = 300;
    spec.height = 100;
    // The timer unit has no geometry. The edit box is multiline so LRC text with line breaks can
    // be put in as its caption.
    spec.units = {Unit(UnitKind::Label, QStringLiteral("时间标签"), 0, 0, 80, 20),
                  Unit(UnitKind::Label, QStringLiteral("歌曲名标签"), 0, 20, 200, 20),
                  Unit(UnitKind::EditBox, QStringLiteral("歌词读入"), 0, 40, 200, 20).Multiline(),
                  Unit(UnitKind::TransparentLabel, QStringLiteral("歌词显示"), 0, 60, 300, 40),
                  Unit(UnitKind::Timer, QStringLiteral("歌词控制"))};
    return std::make_unique<runtime::UnitWindow>(spec);
}

// Counts top-level widgets by object name, so a window that an open left behind would show up as a
// second one.
int LyricWindowCount() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("TavixLyricsWindow")) ++count;
    return count;
}

class LyricClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lyric window is made before the reset, and composited drawing is forced so the test
        // does not depend on the desktop it runs on.
        gObjects.lyricWindow = std::make_unique<DesktopLyricWindow>();
        gObjects.lyricWindow->SetCompositedOverride(true);
        ResetAllState();
        // The font name is set after ResetAllState so the test sees this font whatever the reset
        // leaves.
        gLyrics.fontName = "微软雅黑";
    }
    // Resetting the pointer ends the lyric window before the next test builds its own.
    void TearDown() override { gObjects.lyricWindow.reset(); }
};

TEST_F(LyricClockTest, OpenReplacesTheWindowEveryTime) {
    for (int round = 0; round < 4; ++round) {
        // Each open replaces the window it finds, so four opens still leave exactly one top-level
        // lyric window.
        desktop::OpenDesktopLyrics();
        EXPECT_EQ(LyricWindowCount(), 1);
    }
    ASSERT_TRUE(gObjects.lyricWindow->IsCreated());
    EXPECT_EQ(gObjects.lyricWindow->Text(), QStringLiteral("欢迎使用Zarvo音乐~~~"));
    EXPECT_EQ(gObjects.lyricWindow->SungPercent(), 0);
    EXPECT_EQ(gObjects.lyricWindow->GetHeight(), 150);
    ASSERT_TRUE(gObjects.lyricWindow->Font());
    EXPECT_EQ(gObjects.lyricWindow->Font()->pixelSize(), 40);
    EXPECT_EQ(gObjects.lyricWindow->KaraokeMode(), DesktopLyricWindow::kMirroredGradient);
    EXPECT_EQ(gObjects.lyricWindow->KaraokeColors(), (std::array<std::uint32_t, 2>{0xFF00FF00u, 0xFFFFFF00u}));
    // close() returning false means the window refused the close event.
    EXPECT_FALSE(gObjects.lyricWindow->Window()->close());  // no-close is on

    // After Destroy the window is gone, and a later open builds a fresh one.
    gObjects.lyricWindow->Destroy();
    EXPECT_EQ(LyricWindowCount(), 0);
    desktop::OpenDesktopLyrics();
    EXPECT_EQ(LyricWindowCount(), 1);
    gObjects.lyricWindow->Destroy();
}

TEST_F(LyricClockTest, EachTickShowsTheLineOfTheTimeLabel) {
    std::unique_ptr<runtime::UnitWindow> window = LyricUnits();
    desktop::ConnectLyricClock(*window);
    desktop::OpenDesktopLyrics();
    window->SetCaption(QStringLiteral("歌曲名标签"), QStringLiteral("歌手-歌名"));
    // Each tick writes the time into the time label, then raises the timer's Tick event. Raise
    // returns true when the event reached a handler. The tick then reads what the lyric window
    // shows.
    auto tick = [&window](const char* time) {
        window->SetCaption(QStringLiteral("时间标签"), QString::fromUtf8(time));
        EXPECT_TRUE(window->Raise(QStringLiteral("歌词控制"), runtime::UnitEvent::Tick));
        return gObjects.lyricWindow->Text();
    };

    // The lyrics box is still empty here, so the no-lyrics text is shown.
    EXPECT_EQ(tick("00:01"), QStringLiteral("暂无 歌手-歌名的歌词"));
    window->SetCaption(QStringLiteral("歌词读入"), QStringLiteral("[00:02.00]第一行\n[00:04.50]第二行\n"));
    // 00:01 comes before the first tag at 00:02, and there is no last line yet, so the song name
    // is shown.
    EXPECT_EQ(tick("00:01"), QStringLiteral("歌手-歌名"));
    EXPECT_EQ(tick("00:02"), QStringLiteral("第一行\n"));
    EXPECT_EQ(gLyrics.line, "第一行\n");
    EXPECT_EQ(tick("00:03"), QStringLiteral("第一行\n"));
    // At 00:03 no tag matches, so the found line is cleared but the window keeps showing the last
    // line.
    EXPECT_EQ(gLyrics.line, "");
    EXPECT_EQ(tick("00:04"), QStringLiteral("第二行\n"));
    // 00:04 matches [00:04.50] because only whole seconds are compared.
    EXPECT_EQ(gLyrics.lastLine, "第二行\n");
    gObjects.lyricWindow->Destroy();
    // The clock keeps working after the window is destroyed; the text is still kept and read back.
    EXPECT_EQ(tick("00:02"), QStringLiteral("第一行\n"));  // ticks on without a window
}

}  // namespace
