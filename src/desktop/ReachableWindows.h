// Keeps the program's windows within the user's reach through minimising
// and restoring, whoever does it (our own minimise buttons, the window
// manager, a task bar):
//
// - A modal window takes the input of every other window of the program.
//   Minimised on its own it would leave them on the screen ignoring every
//   click, with nothing visible to finish it. So the windows it blocks are
//   minimised with it, and restoring any of them, or it, or showing one
//   (from the tray, say) brings them all back with the modal window on top.
// - On X11 a window keeps the "start minimised" hint from its last minimise
//   when the window manager (not the program) restored it; hidden and shown
//   again later (the mini player's restore, the tray) it would come back
//   minimised. Every show of a window not meant to be minimised starts it in
//   the normal state.
#pragma once

class QWidget;

namespace desktop {

// Installs both on the application, once; later calls do nothing.
void KeepWindowsReachable();

// Clears a stale "start minimised" hint of the window (X11 only; nothing
// elsewhere or before the window exists natively).
void StartShownNormally(QWidget* window);

}  // namespace desktop
