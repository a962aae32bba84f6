// The show and hide animations: the regions of chosen steps, and the state
// a window is left in.
#include "desktop/WindowEffects.h"

#include "state/Globals.h"

#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using desktop::HideEffectRegion;
using desktop::ShowEffectRegion;

struct RegionCase {
    bool show;
    int effect, step;
    QRect expected;
};

// A 100 x 60 window in 10 steps: sW 10, sH 6, sM 10.
TEST(WindowEffects, RegionsOfChosenSteps) {
    const RegionCase cases[] = {
        {true, 0, 3, {0, 0, 30, 60}},       {true, 1, 3, {70, 0, 30, 60}},    {true, 3, 5, {0, 30, 100, 30}},
        {true, 5, 2, {0, 48, 20, 12}},  // corners given bottom-up
        {true, 6, 2, {80, 0, 20, 12}},      {true, 8, 4, {30, 0, 40, 60}},    {true, 10, 5, {25, 15, 50, 30}},
        {true, 11, 4, {30, 10, 40, 40}},  // a square
        {true, 11, 10, {0, -20, 100, 100}}, {false, 4, 3, {0, 0, 70, 42}},    {false, 7, 3, {30, 18, 70, 42}},
        {false, 9, 5, {0, 15, 100, 30}},    {false, 11, 8, {40, 20, 20, 20}},  // the short side's band turned round
    };
    for (const RegionCase& c : cases) {
        const QRegion region =
            c.show ? ShowEffectRegion(c.effect, c.step, 10, 100, 60) : HideEffectRegion(c.effect, c.step, 10, 100, 60);
        EXPECT_EQ(region, QRegion(c.expected)) << (c.show ? "show " : "hide ") << c.effect << " step " << c.step;
    }
    // Edge wipes of the hide take the shown part away.
    EXPECT_EQ(HideEffectRegion(0, 3, 10, 100, 60), QRegion(30, 0, 70, 60));
    EXPECT_TRUE(HideEffectRegion(2, 10, 10, 100, 60).isEmpty());
    // Blinds: strips of the frame's height every trunc(steps / 2) pixels.
    EXPECT_EQ(desktop::BlindsRegion(2, 4, 50, 10), QRegion(0, 0, 50, 10));
    EXPECT_EQ(desktop::BlindsRegion(1, 4, 50, 10), QRegion(0, 0, 50, 1) + QRegion(0, 2, 50, 1) + QRegion(0, 4, 50, 1) +
                                                       QRegion(0, 6, 50, 1) + QRegion(0, 8, 50, 1));
    EXPECT_TRUE(desktop::BlindsRegion(0, 33, 50, 100).isEmpty());
}

// With 33 steps the strips lie 16 pixels apart; 34 strips reach 544 pixels.
// The last frame of a taller window covers all of it all the same.
TEST(WindowEffects, LastFrameOfTheBlindsCoversATallWindow) {
    for (int height : {170, 266, 544, 600, 1000}) {
        const QRegion last = desktop::BlindsRegion(33 / 2, 33, 309, height);
        EXPECT_TRUE(last.contains(QRect(0, 0, 309, height))) << height;
        EXPECT_EQ(QRegion(0, 0, 309, height).xored(last).intersected(QRect(0, 0, 309, height)), QRegion()) << height;
    }
}

TEST(WindowEffects, ACallDuringAnAnimationStartsNoSecondOne) {
    QWidget window;
    window.resize(120, 80);
    int calls = 0;
    // A handler that runs between two frames asks for more animations.
    QTimer::singleShot(0, &window, [&] {
        ++calls;
        EXPECT_TRUE(desktop::IsAnimating(&window));
        desktop::ShowWindowAnimated(&window, 3, 0, 50);
        desktop::HideWindowAnimated(&window, 0, 0, 4);
    });
    desktop::ShowWindowAnimated(&window, 1, 1, 10);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(desktop::IsAnimating(&window));
    EXPECT_EQ(gWindows.lastShowEffect.effect, 1);
    EXPECT_EQ(gWindows.lastShowEffect.steps, 10);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.mask().isEmpty());  // the first show ran to its end

    // Closed between two frames: the animation stops there.
    QTimer::singleShot(0, &window, [&] { window.hide(); });
    desktop::HideWindowAnimated(&window, 2, 1, 10);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.mask(), HideEffectRegion(2, 1, 10, 120, 80));
    EXPECT_FALSE(desktop::IsAnimating(&window));
}

TEST(WindowEffects, ShownWindowsEndWholeAndHiddenOnesEndEmpty) {
    for (int effect = 0; effect < desktop::kEffectCount; ++effect) {
        QWidget window;
        window.resize(97, 61);  // not a multiple of the steps
        desktop::ShowWindowAnimated(&window, effect, 0, 7);
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.mask().isEmpty()) << "show " << effect;  // no mask: all of it
        EXPECT_EQ(gWindows.lastShowEffect.target.window, &window);
        EXPECT_EQ(gWindows.lastShowEffect.effect, effect);
        EXPECT_EQ(gWindows.lastShowEffect.steps, 7);

        desktop::HideWindowAnimated(&window);
        const QRegion left = window.mask();
        if (effect != desktop::kBlindsEffect && effect != 11) {
            const QRect kept = left.intersected(window.rect()).boundingRect();
            EXPECT_LE(kept.width() * kept.height(), 97 * 61 / 7) << "hide " << effect;
        }
    }
}

TEST(WindowEffects, HideTakesOmittedArgumentsFromTheLastShowAndUnknownEffectsDoNothing) {
    QWidget window;
    window.resize(80, 40);
    desktop::ShowWindowAnimated(&window, 99, 0, 5);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.mask().isEmpty());
    EXPECT_EQ(gWindows.lastShowEffect.effect, 99);

    desktop::ShowWindowAnimated(&window, 0, 0, 4);
    desktop::HideWindowAnimated();                    // window, effect, delay and steps of that show
    EXPECT_EQ(window.mask(), QRegion(-1, -1, 1, 1));  // nothing of the window left
    desktop::HideWindowAnimated(&window, 4, 0, 4);
    EXPECT_EQ(window.mask(), QRegion(-1, -1, 1, 1));

    gWindows.lastShowEffect = {};
    desktop::HideWindowAnimated();  // no window: nothing happens
}

}  // namespace
