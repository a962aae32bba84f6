// The window system the program's windows run on. They are built on
// absolute positions, stacking and window masks, which an X server grants to
// every client and a Wayland compositor keeps to itself; so where a session
// offers both, the windows go to X (Xwayland), and where only Wayland is
// there, the features that cannot work there are left out.
#pragma once

#include <string>

namespace desktop {

// The platform list to hand Qt before the application is built: X11 when an
// X display is offered (DISPLAY not empty) and the user has chosen no
// platform (QT_QPA_PLATFORM empty or unset), falling back to Wayland when a
// Wayland display is offered too; empty when the choice is left to Qt.
std::string PlatformToChoose(const char* userPlatform, const char* xDisplay, const char* waylandDisplay);

// Puts that choice into QT_QPA_PLATFORM; true when it did. A `-platform`
// argument on the command line still wins over it.
bool ChooseWindowPlatform();
// Takes the choice out of the environment again once the application runs
// on it, so that programs started from the player choose for themselves.
void ForgetChosenPlatform();

// Has Qt send window pixels to X in the request itself rather than through
// shared memory, unless the user decided (QT_XCB_NO_MITSHM set); true when
// it did. With shared memory, every repaint of a region painted before
// waits for the X server to confirm the last transfer: the spectrum's 33
// small frames a second would cost a round trip and an X event each, where
// a copy of 30 KB through the socket costs less.
bool ChooseImageTransfer();
// Takes that choice out of the environment once the connection is made.
void ForgetImageTransfer();

// Whether the windows run natively on Wayland: positions set by the program
// are ignored, windows cannot stay on top and masks only change where a
// window takes input.
bool IsWaylandPlatform();

}  // namespace desktop
