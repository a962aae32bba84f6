// Stacking order of top-level windows in the X server, for decoration
// windows that the window manager does not manage (override-redirect).
#pragma once

class QWidget;

namespace desktop {

// Puts `lower` directly beneath `upper` (beneath the frame the window
// manager wrapped around `upper`), so that it never covers it. `lower` must
// be an unmanaged top-level window. Does nothing off X11 or before both
// windows exist natively.
void StackBelow(QWidget* lower, QWidget* upper);

}  // namespace desktop
