// A stored window position on the screens there are now: kept where the
// window lies wholly on one screen, otherwise moved the shortest way onto
// one; one or two screens, side by side or of different sizes.
#include "desktop/ScreenFit.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using desktop::FitOnScreens;
using desktop::ScreenPoint;
using desktop::ScreenRect;

TEST(FitOnScreens, KeepsAWindowWhollyOnAScreenAndMovesAnyOtherTheShortestWayOntoOne) {
    const std::vector<ScreenRect> one = {{0, 0, 1600, 1000}};
    // A second screen to the right, smaller and lower.
    const std::vector<ScreenRect> two = {{0, 0, 1600, 1000}, {1600, 200, 1280, 800}};
    // A work area that a top panel shortens.
    const std::vector<ScreenRect> panel = {{0, 30, 1600, 970}};
    struct Case {
        const char* what;
        const std::vector<ScreenRect>* screens;
        ScreenRect window;
        ScreenPoint expected;
    } cases[] = {
        {"on the screen", &one, {300, 400, 181, 54}, {300, 400}},
        {"touching the bottom-right corner", &one, {1419, 946, 181, 54}, {1419, 946}},
        {"one pixel past the right edge", &one, {1420, 946, 181, 54}, {1419, 946}},
        {"left by a larger screen", &one, {2600, 1900, 181, 54}, {1419, 946}},
        {"far up and left", &one, {-99999, -99999, 181, 54}, {0, 0}},
        {"below, in the middle", &one, {700, 5000, 181, 54}, {700, 946}},
        {"int's ends", &one, {INT_MIN, INT_MAX, 181, 54}, {0, 946}},
        {"under a top panel", &panel, {300, 10, 181, 54}, {300, 30}},
        {"wider than the screen", &one, {-50, 300, 2000, 150}, {0, 300}},
        {"larger than the screen", &one, {900, 900, 2000, 1200}, {0, 0}},
        {"on the second screen", &two, {2000, 500, 181, 54}, {2000, 500}},
        {"across both screens", &two, {1500, 500, 181, 54}, {1419, 500}},
        {"below the second screen", &two, {2600, 1900, 181, 54}, {2600, 946}},
        {"right of the second screen", &two, {3000, 500, 181, 54}, {2699, 500}},
        {"above the lower second screen", &two, {2000, 100, 181, 54}, {2000, 200}},
        {"left of the first", &two, {-500, 500, 181, 54}, {0, 500}},
        {"no screen", nullptr, {2600, 1900, 181, 54}, {2600, 1900}},
    };
    const std::vector<ScreenRect> none;
    for (const Case& c : cases) {
        const ScreenPoint at = FitOnScreens(c.window, c.screens ? *c.screens : none);
        EXPECT_EQ(at, c.expected) << c.what << ": got " << at.x << "," << at.y;
    }
}

TEST(FitOnScreens, ATieGoesToTheFirstScreenAndEmptyScreensAreSkipped) {
    // Two screens one above the other with a gap: a window in the middle of
    // the gap is as near to both.
    const std::vector<ScreenRect> stacked = {{0, 0, 800, 600}, {0, 700, 800, 600}};
    EXPECT_EQ(FitOnScreens({100, 623, 100, 54}, stacked), (ScreenPoint{100, 546}));
    const std::vector<ScreenRect> withEmpty = {{0, 0, 0, 0}, {100, 100, 800, 600}};
    EXPECT_EQ(FitOnScreens({0, 0, 181, 54}, withEmpty), (ScreenPoint{100, 100}));
}

}  // namespace
