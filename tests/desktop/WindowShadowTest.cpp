// The drop shadow: its colours and rings, and how it follows its window.
#include "desktop/WindowShadow.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using desktop::ShadowOf;

// Lets window-system events of a move or a state change arrive.
void Settle() { QCoreApplication::processEvents(); }

TEST(WindowShadow, ColoursAndRings) {
    EXPECT_EQ(desktop::ColorRefToArgb(0x00332211, 20), 0x14112233u);
    EXPECT_EQ(desktop::ColorRefToArgb(0, 100), 0x64000000u);
    EXPECT_EQ(desktop::ShadowRingAlphas(5), (std::vector<int>{20, 40, 60, 80, 100}));
    EXPECT_EQ(desktop::ShadowRingAlphas(1), std::vector<int>{100});
    EXPECT_EQ(desktop::ShadowRingAlphas(9).front(), 16);
    EXPECT_EQ(desktop::ShadowRingAlphas(9).back(), 144);
    EXPECT_TRUE(desktop::ShadowRingAlphas(0).empty());

    // Darker towards the window; the window's own area stays untouched.
    const QImage rings = desktop::DrawShadowRings(0, 5, 60, 40);
    const auto alpha = [&](int x, int y) { return qAlpha(rings.pixel(x, y)); };
    EXPECT_GT(alpha(4, 20), alpha(1, 20));
    EXPECT_GT(alpha(1, 20), 0);
    for (int y = 5; y < 35; ++y)
        for (int x = 5; x < 55; ++x) ASSERT_EQ(alpha(x, y), 0) << x << "," << y;
}

TEST(WindowShadow, FollowsTheWindow) {
    EXPECT_FALSE(desktop::AttachWindowShadow(nullptr));
    QWidget window(nullptr, Qt::FramelessWindowHint);  // the program's windows are borderless
    window.setGeometry(100, 100, 200, 120);
    EXPECT_FALSE(desktop::AttachWindowShadow(&window, 0, 0));  // nothing to remove
    EXPECT_EQ(ShadowOf(&window), nullptr);

    window.show();
    Settle();
    ASSERT_TRUE(desktop::AttachWindowShadow(&window));
    QWidget* shadow = ShadowOf(&window);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->geometry(), QRect(95, 95, 210, 130));
    EXPECT_TRUE(shadow->isVisible());
    // Clicks pass through it, and the window manager never frames it.
    EXPECT_TRUE(shadow->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(shadow->windowFlags() & Qt::BypassWindowManagerHint);
    EXPECT_TRUE(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));

    window.move(300, 200);
    Settle();
    EXPECT_EQ(shadow->geometry().topLeft(), QPoint(295, 195));
    window.hide();
    Settle();
    EXPECT_FALSE(shadow->isVisible());
    window.show();
    Settle();
    EXPECT_TRUE(shadow->isVisible());
    window.showMaximized();
    Settle();
    EXPECT_FALSE(shadow->isVisible());
    window.showNormal();
    Settle();
    EXPECT_TRUE(shadow->isVisible());

    // A second attach reuses the shadow with the new size.
    ASSERT_TRUE(desktop::AttachWindowShadow(&window, 0x0000FF, 10));
    EXPECT_EQ(ShadowOf(&window), shadow);
    EXPECT_EQ(shadow->geometry().size(), window.frameGeometry().size() + QSize(20, 20));

    EXPECT_FALSE(desktop::AttachWindowShadow(&window, 0, 0));
    EXPECT_EQ(ShadowOf(&window), nullptr);
    window.move(10, 10);  // no shadow left to follow
}

}  // namespace
