// The mini player: a small borderless strip that stands in for the main
// window while it is open. It shows the main window's song name and play
// time (in a seven-segment face), offers previous, play/pause and next, the
// play mode and a small menu for always-on-top and restore. It keeps no
// playback state of its own; its position is kept in `[Mini] Left/Top`.
#pragma once

#include <QString>

#include <string>

namespace runtime {
class UnitWindow;
struct WindowSpec;
}  // namespace runtime

runtime::WindowSpec MiniPlayerSpec();

// Opens the mini player (or brings the open one forward) and hides the
// main window.
void OnOpenMiniPlayer();
// The open mini player, or nullptr.
runtime::UnitWindow* CurrentMiniPlayer();

// Binds the main window's 图形按钮5, which opens the mini player.
void ConnectMiniPlayerOpener(runtime::UnitWindow& mainWindow);

// The letter shown for a stored play mode ("1", "2", "3"); empty for any
// other text.
QString PlayModeLetter(const std::string& mode);

// Handlers, on the open mini player.
void OnMiniWindowCreated();
void OnMiniWindowMoved();
void OnMiniWindowDestroy();
void OnMiniClockTick();
void OnMiniPrevDown();
void OnMiniPrevUp();
void OnMiniPlayDown();
void OnMiniPlayUp();
void OnMiniNextDown();
void OnMiniNextUp();
void OnMiniTitleDrag();
void OnMiniMenuLabelDown();
void OnMiniModeLabelDown();
void OnMiniMenuAlwaysOnTop();
void OnMiniMenuRestore();
void OnMiniMenuSingleRepeat();
void OnMiniMenuListRepeat();
void OnMiniMenuShuffle();
