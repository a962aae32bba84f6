#include "desktop/ScreenFit.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace desktop {
namespace {

// The nearest start in [low, low + span - size] (at `low` when the window
// does not fit).
int64_t FitSpan(int64_t start, int64_t size, int64_t low, int64_t span) {
    const int64_t high = low + span - size;
    return high < low ? low : std::clamp(start, low, high);
}

}  // namespace

ScreenPoint FitOnScreens(const ScreenRect& window, std::span<const ScreenRect> screens) {
    std::optional<ScreenPoint> best;
    double bestDistance = 0;
    for (const ScreenRect& screen : screens) {
        if (screen.width <= 0 || screen.height <= 0) continue;
        const int64_t x = FitSpan(window.left, window.width, screen.left, screen.width);
        const int64_t y = FitSpan(window.top, window.height, screen.top, screen.height);
        // Squared, in doubles: stored numbers may lie anywhere in int's range.
        const double dx = double(x - window.left), dy = double(y - window.top);
        const double distance = dx * dx + dy * dy;
        if (!best || distance < bestDistance) {
            best = ScreenPoint{int(x), int(y)};
            bestDistance = distance;
        }
    }
    return best.value_or(ScreenPoint{window.left, window.top});
}

}  // namespace desktop
