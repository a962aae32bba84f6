// Puts a window whose position the program stored back where it was, as
// far as the screens there are now allow (desktop/ScreenFit.h): every
// window with a stored position is placed through here.
#pragma once

#include <QPoint>

class QWidget;

namespace desktop {

// Moves the top-level `window` to `stored`, or to the nearest place where
// it lies wholly on the work area of one screen; gives the place it went
// to. On Wayland alone the compositor places windows: the window is moved
// to `stored` unchanged (and the move is ignored there).
QPoint PlaceStoredWindow(QWidget& window, QPoint stored);

}  // namespace desktop
