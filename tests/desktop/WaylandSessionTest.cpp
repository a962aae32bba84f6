// Natively on Wayland (weston, no X display), where the compositor places
// and stacks every window: no shadow windows, no region animations, and the
// mini player neither overwrites its stored position nor rebuilds itself
// for always-on-top.
#include "desktop/WindowEffects.h"
#include "desktop/WindowPlatform.h"
#include "desktop/WindowShadow.h"
#include "player/Settings.h"
#include "windows/MiniPlayer.h"

#include "base/IniItems.h"
#include "runtime/UnitWindow.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class WaylandSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!desktop::IsWaylandPlatform()) GTEST_SKIP() << "needs weston and Qt's Wayland plugin";
        qputenv("ZARVO_HOME", home_.path().toUtf8());
    }
    void TearDown() override { qunsetenv("ZARVO_HOME"); }

    QTemporaryDir home_;
};

TEST_F(WaylandSessionTest, WindowsGetNoShadowAndShowAndHideWithoutAnimation) {
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.resize(300, 200);
    EXPECT_TRUE(desktop::AttachWindowShadow(&window));
    EXPECT_EQ(desktop::ShadowOf(&window), nullptr);

    // An animation lets pending events run between its frames; without one
    // a queued call is still waiting when the window is shown.
    bool ranDuringShow = false;
    QTimer::singleShot(0, &window, [&] { ranDuringShow = true; });
    desktop::ShowWindowAnimated(&window, desktop::kDefaultShowEffect, 1, 33);
    EXPECT_FALSE(ranDuringShow);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.mask().isEmpty());
    QApplication::processEvents();

    desktop::HideWindowAnimated(&window);
    EXPECT_TRUE(window.isHidden());
    EXPECT_TRUE(window.mask().isEmpty());
}

// A position off the screens there too: the compositor places the window,
// and the stored position stays for a session that can use it.
TEST_F(WaylandSessionTest, MiniPlayerKeepsItsStoredPositionAndIsNotRebuiltForAlwaysOnTop) {
    player::WriteSetting(player::kMiniLeft, "2600");
    player::WriteSetting(player::kMiniTop, "1900");
    OnOpenMiniPlayer();
    runtime::UnitWindow* mini = CurrentMiniPlayer();
    ASSERT_NE(mini, nullptr);
    QApplication::processEvents();

    OnMiniWindowMoved();
    EXPECT_EQ(player::ReadSetting(player::kMiniLeft), "2600");
    EXPECT_EQ(player::ReadSetting(player::kMiniTop), "1900");

    QAction* onTop = mini->MenuItem(QStringLiteral("总在前面"));
    ASSERT_NE(onTop, nullptr);
    EXPECT_FALSE(onTop->isEnabled());
    onTop->setChecked(true);
    OnMiniMenuAlwaysOnTop();
    EXPECT_FALSE(mini->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(mini->isVisible());

    OnMiniMenuRestore();
    QApplication::processEvents();
}

}  // namespace
