// Animated show and hide of secondary windows: the visible part of the
// window (its mask) grows or shrinks over a number of steps in one of
// thirteen patterns. The animation runs on the UI thread: each step sets the
// mask, lets pending events run and sleeps. The last show's arguments are
// kept in gWindows.lastShowEffect for the hide. On Wayland, where a mask does not
// change what is shown, the window just shows and hides.
#pragma once

#include <QRegion>

#include <optional>

class QWidget;

namespace desktop {

// Whether a show or hide animation runs on the window right now.
bool IsAnimating(const QWidget* window);

// 0..3 wipes from the left, right, top, bottom edge; 4..7 corners (top-left,
// bottom-left, top-right, bottom-right); 8 and 9 openings from the vertical
// and horizontal centre line; 10 a centred rectangle of the window's
// proportions; 11 a centred square; 12 venetian blinds. Other numbers
// animate nothing.
constexpr int kEffectCount = 13;
constexpr int kDefaultShowEffect = 11;
constexpr int kBlindsEffect = 12;

// The visible region of step i (1..steps) of an effect 0..11, for a window
// of width x height.
QRegion ShowEffectRegion(int effect, int i, int steps, int width, int height);
QRegion HideEffectRegion(int effect, int i, int steps, int width, int height);
// Frame j (0..trunc(steps / 2)) of the blinds as they open: a strip every
// trunc(steps / 2) pixels down the whole height, each j pixels high, so the
// last frame covers the window however tall it is.
QRegion BlindsRegion(int j, int steps, int width, int height);

// A window already in the middle of an animation (a click or timer handled
// between two frames asked again) is left to the running one: the second
// call does nothing.
// An opening effect from 1 to 12 (the blinds included), at random.
int RandomShowEffect();
void ShowWindowAnimated(QWidget* window, int effect = kDefaultShowEffect, int delayMs = 1, int steps = 33);
// Each omitted argument (the window too) is the one of the last show.
void HideWindowAnimated(QWidget* window = nullptr, std::optional<int> effect = std::nullopt,
                        std::optional<int> delayMs = std::nullopt, std::optional<int> steps = std::nullopt);

}  // namespace desktop
