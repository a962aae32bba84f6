// The tray panel: a small window that pops up beside the mouse from the
// tray icon with previous, play/pause and next keys, the song now playing,
// a volume strip and an exit row. It closes itself once another window has
// the focus. Like the mini player it only calls the main window's playback.
#pragma once

namespace runtime {
class UnitWindow;
struct WindowSpec;
}  // namespace runtime

runtime::WindowSpec TrayPanelSpec();

// The tray icon's events on the main window: kind 2 shows the main window,
// kind 3 opens the panel.
void OnTrayEvent(int kind);
void ConnectTrayEvents(runtime::UnitWindow& mainWindow);

// Opens the panel (or brings the open one forward); the open one, or nullptr.
runtime::UnitWindow* OpenTrayPanel();
runtime::UnitWindow* CurrentTrayPanel();

// Handlers, on the open panel.
void OnTrayPanelCreated();
void OnTrayPanelTitleTimer();
void OnTrayPanelFocusTimer();
void OnTrayPanelPrev();
void OnTrayPanelPause();
void OnTrayPanelNext();
void OnTrayPanelVolume(int x);
void OnTrayPanelExit();
