// Where a window whose position was stored goes on the screens there are
// now: the stored place when the window lies wholly on one screen there,
// otherwise the nearest place where it does. A position left by a larger
// or a second screen, or edited by hand, never leaves the window off the
// desktop. Pure geometry, so that any set of screens can be tried.
#pragma once

#include <span>

namespace desktop {

struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// The top-left corner for a window of `window`'s size stored at `window`'s
// corner. On each screen (an area of it, such as the part panels leave) the
// window goes to the nearest place that lies wholly on it; where the window
// is wider or taller than the screen, its left or top edge goes to the
// screen's. The screen needing the shortest move wins, the first listed on
// a tie. Without a screen (or with empty ones only) the stored place holds.
ScreenPoint FitOnScreens(const ScreenRect& window, std::span<const ScreenRect> screens);

}  // namespace desktop
