/*
 * Stateless conversions between seconds, pixels, byte lengths and volumes for the progress and
 * volume tracks; the caller supplies every value read from the engine or the units.
 */
#include "player/ProgressMath.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "media/TagText.h"

namespace player {

double PixelsPerSecond(int64_t wholeSeconds) {
    if (wholeSeconds <= 0) return 0.0;
    return static_cast<double>(kProgressTrackWidth) / static_cast<double>(wholeSeconds);
}

int ProgressKnobLeft(int64_t elapsedSeconds, double pixelsPerSecond) {
    if (elapsedSeconds <= 0 || pixelsPerSecond <= 0.0) return 0;
    double left = std::trunc(static_cast<double>(elapsedSeconds) * pixelsPerSecond);
    // Example: 200 seconds at 5 pixels per second is 1000, held at 900.
    return static_cast<int>(std::min<double>(left, kProgressTrackWidth));
}

double SecondsAtKnob(double x, double pixelsPerSecond) {
    if (pixelsPerSecond <= 0.0 || x <= 0.0) return 0.0;
    return x / pixelsPerSecond;
}

int DraggedProgressKnob(int x) {
    if (x <= 0) return kProgressKnobStart;
    return std::min(x, kProgressKnobDragMax);
}

std::string ElapsedText(int64_t seconds) { return media::FormatMinutesSeconds(seconds); }

int TrackBarShift(int64_t length) {
    int shift = 0;
    // Example: 5,000,000,000 halves to 2,500,000,000 and then 1,250,000,000, a shift of 2.
    while (length > INT_MAX) {
        length >>= 1;
        ++shift;
    }
    return shift;
}

bool SongHasEnded(int activeState, int64_t position, int64_t length) {
    // An inactive stream has ended whatever its position; otherwise an unknown length (0 or less)
    // never ends it.
    if (activeState == 0) return true;
    return length > 0 && position >= length;
}

VolumeDrag DragVolumeKnob(int x) {
    VolumeDrag drag;
    if (x < kVolumeKnobMin) {
        drag.knobLeft = kVolumeKnobMin;
        drag.dragEnds = true;
    } else {
        drag.knobLeft = std::min(x, kVolumeKnobMax);
    }
    drag.volume = drag.knobLeft - kVolumeKnobMin;
    return drag;
}

int VolumeAtKnob(int knobLeft) { return std::clamp(knobLeft - kVolumeKnobMin, 0, 100); }

int FadeInVolume(int target, int step, int steps) {
    // The last step returns the target itself, so truncation cannot leave the fade short; example:
    // target 75 at step 25 of 50 gives 37.
    if (steps <= 0 || step >= steps) return target;
    if (step <= 0) return 0;
    return static_cast<int>(std::trunc(target / static_cast<double>(steps) * step));
}

}  // namespace player
