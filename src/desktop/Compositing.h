// Whether the desktop composites windows, so that pixels of a translucent
// window blend with what lies beneath them.
#pragma once

struct xcb_connection_t;

namespace desktop {

// The application's connection to the X server; null on other platforms.
xcb_connection_t* X11Connection();

// X11: a compositing manager owns the _NET_WM_CM_S<screen> selection. Other
// window systems (Wayland, the offscreen platform) always blend.
bool DesktopIsComposited();

}  // namespace desktop
