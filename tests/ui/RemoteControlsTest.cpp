// The mini player and the tray panel driven through their handlers on a
// main window with the playback handlers bound and generated songs.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <filesystem>
#include <string>

#include "PlaybackFixture.h"
#include "state/Globals.h"
#include "audio/AudioEngine.h"
#include "base/IniItems.h"
#include "desktop/WindowShadow.h"
#include "player/Playback.h"
#include "player/Progress.h"
#include "runtime/Pictures.h"
#include "runtime/UnitWindow.h"
#include "windows/MiniPlayer.h"
#include "windows/TrayPanel.h"

namespace {

// Two spaces are the main window's song label text for "nothing plays"; the tray panel test sets
// it and then checks that a playing song replaces it.
const QString kNoSongName = QStringLiteral("  ");

// window_, home_, AddSines, State, Setting and Width all come from PlaybackTest; this fixture adds
// the tray event binding, the mini player opener and lookups by unit name on the two small
// windows.
class RemoteControlsTest : public playertest::PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        // Binding must come after the base SetUp, because it attaches handlers to window_, which
        // the base creates.
        ConnectTrayEvents(*window_);
        ConnectMiniPlayerOpener(*window_);
    }

    // Any mini player or tray panel still open is closed, and processEvents delivers the close
    // before the base tears down the window and globals, so no window carries over into the next
    // test.
    void TearDown() override {
        for (runtime::UnitWindow* open : {CurrentMiniPlayer(), CurrentTrayPanel()})
            if (open) open->close();
        QApplication::processEvents();
        PlaybackTest::TearDown();
    }

    // Writes straight into Setting.ini in the temporary home folder, so a test can seed a stored
    // position or mode before a window opens and reads it.
    void WriteSetting(const char* section, const char* key, const char* value) {
        base::WriteIniItem(home_.path().toStdString() + "/Setting.ini", section, key, value);
    }

    // EXPECT_NE is used because gtest's ASSERT macros only work in functions returning void. Tests
    // that may find no window ASSERT on CurrentMiniPlayer first.
    static runtime::UnitWindow& Mini() {
        runtime::UnitWindow* mini = CurrentMiniPlayer();
        EXPECT_NE(mini, nullptr);
        return *mini;
    }
    static QString MiniCaption(const char* unit) { return Mini().Caption(QString::fromUtf8(unit)); }
    static bool MiniBold(const char* unit) { return Mini().Widget(QString::fromUtf8(unit))->font().bold(); }
    static QAction* MiniItem(const char* item) { return Mini().MenuItem(QString::fromUtf8(item)); }
    QAction* MainItem(const char* item) const { return window_->MenuItem(QString::fromUtf8(item)); }

    static runtime::UnitWindow& Panel() {
        runtime::UnitWindow* panel = CurrentTrayPanel();
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    // The width of the panel's 音量 unit is the filled part of its volume strip, and the tests
    // compare it with the bar volume and the main window's 音量白条.
    static int PanelFillWidth() { return Panel().Widget(QStringLiteral("音量"))->width(); }
};

// ---- mini player ----

TEST_F(RemoteControlsTest, MiniPlayerTakesThePlaceOfTheMainWindowAtItsStoredPosition) {
    // A stored position is seeded so the mini player must open exactly there rather than at the
    // corner.
    WriteSetting("Mini", "Left", "120");
    WriteSetting("Mini", "Top", "45");
    // Captions are set before opening to show that the mini player copies them when it opens.
    window_->SetCaption(QStringLiteral("歌曲名标签"), QStringLiteral("歌手 - 歌曲"));
    window_->SetCaption(QStringLiteral("时间标签"), QStringLiteral("01:23"));
    // Clicking 图形按钮5 is the main window's route into the mini player, and it also hides the main
    // window.
    window_->Raise(QStringLiteral("图形按钮5"), runtime::UnitEvent::Click);

    ASSERT_NE(CurrentMiniPlayer(), nullptr);
    EXPECT_TRUE(window_->isHidden());
    EXPECT_EQ(Mini().pos(), QPoint(120, 45));
    EXPECT_EQ(MiniCaption("透明标签2"), QStringLiteral("歌手 - 歌曲"));
    EXPECT_EQ(MiniCaption("时间"), QStringLiteral("01:23"));
    // Nothing plays yet, so the play key offers 播放.
    EXPECT_EQ(MiniCaption("播放"), QStringLiteral("播放"));

    // The clock copies the labels again.
    window_->SetCaption(QStringLiteral("时间标签"), QStringLiteral("01:24"));
    OnMiniClockTick();
    EXPECT_EQ(MiniCaption("时间"), QStringLiteral("01:24"));

    // The close only completes once processEvents runs, and only then does CurrentMiniPlayer
    // become null.
    OnMiniMenuRestore();
    QApplication::processEvents();
    EXPECT_EQ(CurrentMiniPlayer(), nullptr);
    EXPECT_TRUE(window_->isVisible());
}

TEST_F(RemoteControlsTest, MiniPlayerWithoutStoredPositionOpensAtTheCorner) {
    OnOpenMiniPlayer();
    // With no Mini keys in Setting.ini, the position falls back to (0, 0).
    EXPECT_EQ(Mini().pos(), QPoint(0, 0));
}

// A stored position off the screen (a larger or second screen, a hand
// edit) is moved the shortest way onto it: the mini player is the only
// window while it is open.
TEST_F(RemoteControlsTest, MiniPlayerStoredOffTheScreenOpensWhollyOnIt) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // 181 and 54 are the frame width and height that fit exactly at the far edges. For an area at
    // (0, 0) that is 1920 by 1040, right is 1739 and bottom is 986.
    const int right = area.right() + 1 - 181, bottom = area.bottom() + 1 - 54;
    struct Case {
        const char* left;
        const char* top;
        QPoint expected;
    } const cases[] = {
        {"2600", "1900", {right, bottom}},
        {"-99999", "-99999", area.topLeft()},
        {"99999999999", "20", {right, area.top() + 20}},
        {"40", "", {area.left() + 40, area.top()}},
    };
    // Each case opens, checks and restores, so every case starts from a fresh mini player.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + "," + c.top);
        WriteSetting("Mini", "Left", c.left);
        WriteSetting("Mini", "Top", c.top);
        OnOpenMiniPlayer();
        EXPECT_EQ(Mini().pos(), c.expected);
        // frameGeometry is checked, not geometry, so the window decorations must fit too.
        EXPECT_TRUE(area.contains(Mini().frameGeometry()));
        OnMiniMenuRestore();
        QApplication::processEvents();
    }
}

// Stored modes 1, 2 and 3 map to a letter and one checked item. A missing file and the unknown
// value 4 both fall back to the letter 列 with no item checked.
TEST_F(RemoteControlsTest, MiniPlayerShowsTheStoredPlayMode) {
    struct Case {
        const char* stored;  // nullptr: no key
        const char* letter;
        const char* checked;  // nullptr: no item checked
    } const cases[] = {
        {"1", "单", "单曲循环"},  {"2", "列", "列表循环"}, {"3", "随", "随机播放"},
        {nullptr, "列", nullptr}, {"4", "列", nullptr},
    };
    for (const Case& c : cases) {
        if (c.stored)
            WriteSetting("Orther", "Mode", c.stored);
        else
            std::filesystem::remove(home_.path().toStdString() + "/Setting.ini");
        OnOpenMiniPlayer();
        EXPECT_EQ(MiniCaption("透明标签3"), QString::fromUtf8(c.letter)) << (c.stored ? c.stored : "missing");
        // At most one of the three items may be checked, and it must be the expected one.
        for (const char* item : {"单曲循环", "列表循环", "随机播放"})
            EXPECT_EQ(MiniItem(item)->isChecked(), c.checked && std::string(c.checked) == item)
                << (c.stored ? c.stored : "missing") << " " << item;
        OnMiniMenuRestore();
        QApplication::processEvents();
    }
}

TEST_F(RemoteControlsTest, MiniPlayKeyFollowsThePlayStateWhoeverChangedIt) {
    AddSines(2);
    ASSERT_TRUE(player::PlaySongAtIndex(1));
    OnOpenMiniPlayer();
    EXPECT_EQ(MiniCaption("播放"), QStringLiteral("暂停"));  // a press pauses

    // Pressing the key bolds it and pauses the song. State 3 is paused and 1 is playing.
    OnMiniPlayDown();
    EXPECT_TRUE(MiniBold("播放"));
    EXPECT_EQ(State(), 3);  // paused
    EXPECT_EQ(MiniCaption("播放"), QStringLiteral("播放"));
    // Release only restores the font; it does not toggle playback a second time.
    OnMiniPlayUp();
    EXPECT_FALSE(MiniBold("播放"));

    // Resumed from the main window: the mini player's clock shows it.
    player::OnPlayPauseClick();
    EXPECT_EQ(State(), 1);
    OnMiniClockTick();
    EXPECT_EQ(MiniCaption("播放"), QStringLiteral("暂停"));

    // A move keeps the caption true and stores the position.
    Mini().move(33, 44);
    QApplication::processEvents();
    EXPECT_EQ(MiniCaption("播放"), QStringLiteral("暂停"));
    EXPECT_EQ(Setting("Mini", "Left"), "33");
    EXPECT_EQ(Setting("Mini", "Top"), "44");

    // Reopened, the key still tells and sets the song's state.
    OnMiniMenuRestore();
    QApplication::processEvents();
    OnOpenMiniPlayer();
    EXPECT_EQ(MiniCaption("播放"), QStringLiteral("暂停"));
    OnMiniPlayDown();
    EXPECT_EQ(State(), 3);
    EXPECT_EQ(MiniCaption("播放"), QStringLiteral("播放"));
    // After a stop, the key offers 播放 just as it does after a pause.
    player::StopPlayback();
    OnMiniClockTick();
    EXPECT_EQ(MiniCaption("播放"), QStringLiteral("播放"));
}

TEST_F(RemoteControlsTest, MiniPreviousAndNextMoveThroughTheList) {
    AddSines(3);
    // List loop mode makes next and previous step through the list in order.
    player::OnMenuListLoop();
    ASSERT_TRUE(player::PlaySongAtIndex(2));
    OnOpenMiniPlayer();

    // The action happens on Down, so index 2 becomes 3 before the key is released.
    OnMiniNextDown();
    EXPECT_TRUE(MiniBold("下一曲"));
    EXPECT_EQ(gPlayback.currentTrackIndex, 3);
    OnMiniNextUp();
    EXPECT_FALSE(MiniBold("下一曲"));

    // Two presses from index 3 bring it back to 1, which shows the indices count from 1 here.
    OnMiniPrevDown();
    OnMiniPrevDown();
    EXPECT_EQ(gPlayback.currentTrackIndex, 1);
    OnMiniPrevUp();
    EXPECT_FALSE(MiniBold("上一曲"));
}

TEST_F(RemoteControlsTest, MiniModeItemsSetTheMainWindowsModeAndTheLetter) {
    OnOpenMiniPlayer();
    struct Case {
        const char* item;
        const char* stored;
        const char* letter;
    } const cases[] = {{"随机播放", "3", "随"}, {"单曲循环", "1", "单"}, {"列表循环", "2", "列"}};
    for (const Case& c : cases) {
        // Triggered as a click on the menu does (which flips the item's mark first).
        MiniItem(c.item)->trigger();
        // The mode is stored under the section name written in the code, Orther, as it stands.
        EXPECT_EQ(Setting("Orther", "Mode"), c.stored);
        EXPECT_EQ(MiniCaption("透明标签3"), QString::fromUtf8(c.letter));
        for (const char* item : {"单曲循环", "列表循环", "随机播放"}) {
            EXPECT_EQ(MiniItem(item)->isChecked(), std::string(item) == c.item) << c.item << " " << item;
            // The main window's mode items must match the mini player's, since the mini player
            // sets the main window's mode.
            EXPECT_EQ(MainItem(item)->isChecked(), std::string(item) == c.item) << c.item << " " << item;
        }
    }
    // Choosing the mode already in force keeps it checked.
    MiniItem("列表循环")->trigger();
    EXPECT_TRUE(MiniItem("列表循环")->isChecked());
}

TEST_F(RemoteControlsTest, MiniAlwaysOnTopFollowsItsCheckMark) {
    OnOpenMiniPlayer();
    QAction* item = MiniItem("总在前面");
    // QAction::trigger flips the check mark before the handler runs, and the handler sets the
    // window flag from the mark.
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(Mini().windowFlags() & Qt::WindowStaysOnTopHint);
    // Changing window flags hides a Qt window, so the handler must show it again.
    EXPECT_TRUE(Mini().isVisible());
    item->trigger();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(Mini().windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(RemoteControlsTest, ClosingTheMiniPlayerOtherwiseBringsTheMainWindowBack) {
    OnOpenMiniPlayer();
    ASSERT_TRUE(window_->isHidden());
    // A close that does not come through the restore item must still bring the main window back.
    Mini().close();  // the window manager's close
    QApplication::processEvents();
    EXPECT_EQ(CurrentMiniPlayer(), nullptr);
    EXPECT_TRUE(window_->isVisible());
}

// ---- tray panel ----

TEST_F(RemoteControlsTest, TrayEventsShowTheMainWindowOrOpenThePanel) {
    // The main window is hidden first, so the test can see the tray event bring it back.
    window_->hide();
    // With 2 in the fourth field of EventArgs, the tray event only shows the main window. With 3,
    // it opens the panel and records the panel's native id in gWindows.trayPanelHandle.
    window_->Raise(window_->objectName(), runtime::UnitEvent::TrayEvent, runtime::EventArgs{0, 0, 0, 2, {}});
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(CurrentTrayPanel(), nullptr);

    window_->Raise(window_->objectName(), runtime::UnitEvent::TrayEvent, runtime::EventArgs{0, 0, 0, 3, {}});
    ASSERT_NE(CurrentTrayPanel(), nullptr);
    EXPECT_EQ(gWindows.trayPanelHandle, static_cast<std::uintptr_t>(Panel().winId()));
}

TEST_F(RemoteControlsTest, TrayPanelShowsTheSongOrSaysThatNothingPlays) {
    window_->SetCaption(QStringLiteral("歌曲名标签"), kNoSongName);
    // OpenTrayPanel reads the main window's song label when it opens, so the two-space text must
    // become the sentence saying nothing plays.
    OpenTrayPanel();
    EXPECT_EQ(Panel().Caption(QStringLiteral("透明标签3")), QStringLiteral("无正在播放曲目。"));
    // Opened with its shadow and one of the twelve patterns, 2 ms a step.
    EXPECT_NE(desktop::ShadowOf(&Panel()), nullptr);
    EXPECT_EQ(gWindows.lastShowEffect.target.window, &Panel());
    EXPECT_GE(gWindows.lastShowEffect.effect, 1);
    EXPECT_LE(gWindows.lastShowEffect.effect, 12);
    EXPECT_EQ(gWindows.lastShowEffect.delayMs, 2);

    AddSines(1);
    ASSERT_TRUE(player::PlaySongAtIndex(1));
    // The title timer copies the main label again, so the panel picks up the song that just
    // started.
    OnTrayPanelTitleTimer();
    EXPECT_EQ(Panel().Caption(QStringLiteral("透明标签3")), window_->Caption(QStringLiteral("歌曲名标签")));
    EXPECT_NE(Panel().Caption(QStringLiteral("透明标签3")), kNoSongName);
}

TEST_F(RemoteControlsTest, TrayPanelKeysControlPlayback) {
    AddSines(3);
    player::OnMenuListLoop();
    ASSERT_TRUE(player::PlaySongAtIndex(1));
    OpenTrayPanel();
    OnTrayPanelNext();
    EXPECT_EQ(gPlayback.currentTrackIndex, 2);
    OnTrayPanelPrev();
    EXPECT_EQ(gPlayback.currentTrackIndex, 1);
    // Pause toggles, so two presses go from playing (1) to paused (3) and back.
    OnTrayPanelPause();
    EXPECT_EQ(State(), 3);
    OnTrayPanelPause();
    EXPECT_EQ(State(), 1);
}

TEST_F(RemoteControlsTest, TrayPanelPlayKeyShowsThePlayState) {
    // The key label is looked up afresh on each call through Panel().
    auto key = [] { return Panel().Get<QLabel>(QStringLiteral("暂停")); };
    auto shows = [&](const char* art) {
        // Both sides are rendered at 42 by 42 and compared as images, so the check is pixel for
        // pixel against the resource art.
        return key()->pixmap().toImage() ==
               runtime::LoadPicture(QStringLiteral(":/zarvo/%1.svg").arg(QLatin1String(art)), QSize(42, 42)).toImage();
    };
    AddSines(2);
    OpenTrayPanel();
    // Songs are in the list but none has been played, so the key shows the play art.
    EXPECT_TRUE(shows("play")) << "nothing plays";
    EXPECT_EQ(key()->toolTip(), QStringLiteral("播放"));
    ASSERT_TRUE(player::PlaySongAtIndex(1));
    OnTrayPanelTitleTimer();
    EXPECT_TRUE(shows("pause")) << "playing";
    EXPECT_EQ(key()->toolTip(), QStringLiteral("暂停"));
    OnTrayPanelPause();
    EXPECT_TRUE(shows("play")) << "paused from the panel";
    OnTrayPanelPause();
    EXPECT_TRUE(shows("pause")) << "resumed from the panel";
    // Paused from the main window: the panel follows within its second.
    player::TogglePlayPause();
    ASSERT_EQ(State(), 3);
    OnTrayPanelTitleTimer();
    EXPECT_TRUE(shows("play"));
    player::StopPlayback();
    OnTrayPanelTitleTimer();
    EXPECT_TRUE(shows("play")) << "stopped";
}

TEST_F(RemoteControlsTest, TrayPanelVolumeStripSetsTheMainWindowsVolume) {
    OpenTrayPanel();
    // On open, the panel's fill width matches the main window's volume strip.
    EXPECT_EQ(PanelFillWidth(), Width("音量白条"));
    struct Case {
        int x;
        int volume;
    } const cases[] = {{0, 0}, {37, 37}, {100, 100}, {143, 100}, {60, 60}};
    for (const Case& c : cases) {
        OnTrayPanelVolume(c.x);
        EXPECT_EQ(player::BarVolume(), c.volume) << c.x;
        EXPECT_EQ(PanelFillWidth(), c.volume) << c.x;
        EXPECT_EQ(Width("音量白条"), c.volume) << c.x;
    }
    // The next song starts at the volume chosen on the panel.
    AddSines(1);
    ASSERT_TRUE(player::PlaySongAtIndex(1));
    // Starting a song keeps the volume chosen on the panel.
    EXPECT_EQ(player::BarVolume(), 60);
}

TEST_F(RemoteControlsTest, TrayPanelOpensAboveAndLeftOfTheMouseWithinTheScreen) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    struct Case {
        QPoint mouse;
        QPoint panel;
    } const cases[] = {
        {area.topLeft() + QPoint(500, 400), area.topLeft() + QPoint(300, 200)},
        {area.topLeft() + QPoint(10, 10), area.topLeft()},  // near the corner: kept on the screen
        // Too little room at the right for the panel's width.
        {area.bottomRight(), QPoint(area.right() + 1 - 213, area.bottom() - 200)},
    };
    for (const Case& c : cases) {
        QCursor::setPos(c.mouse);
        // If setting the pointer had no effect, none of the expected positions can hold, so the
        // test skips.
        if (QCursor::pos() != c.mouse) GTEST_SKIP() << "this platform does not move the pointer";
        OpenTrayPanel();
        EXPECT_EQ(Panel().pos(), c.panel) << c.mouse.x() << "," << c.mouse.y();
        Panel().close();
        QApplication::processEvents();
    }
}

TEST_F(RemoteControlsTest, TrayPanelClosesOnceAnotherWindowHasTheFocus) {
    OpenTrayPanel();
    // Making the main window active takes the focus from the panel. The focus timer sees this,
    // closes the panel and records the main window as the foreground window.
    QApplication::setActiveWindow(window_.get());
    OnTrayPanelFocusTimer();
    QApplication::processEvents();
    EXPECT_EQ(CurrentTrayPanel(), nullptr);
    EXPECT_EQ(gWindows.foregroundWindow, static_cast<std::uintptr_t>(window_->winId()));
}

}  // namespace
