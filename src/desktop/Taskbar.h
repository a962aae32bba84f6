// The main window's taskbar buttons and play state: the button routines,
// the window that receives the presses, and the calls of the playback
// routines. All of it goes through gObjects.taskbar; without a taskbar interface the
// calls return kNoInterface and change nothing.
#pragma once

#include "state/Globals.h"
#include "desktop/TaskbarButtonList.h"

#include <QIcon>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace desktop {

// Argument value meaning "call the routine without one".
constexpr int kNoThumbArgument = -64;

// True when a taskbar interface exists (the main window then takes the
// button presses).
bool InitTaskbarList();

// Button n (1..3) runs routine with the argument (or kNoThumbArgument).
void SetThumbButton(int n, ThumbButtonCallback routine, std::optional<int> argument = std::nullopt);

// The window receives the button presses from now on, until it is
// destroyed; media controls read the play position and raise the window.
void SubclassWindow(QWidget* window);

// The press of button id: queues its routine for the UI thread without
// waiting for it, so that presses run one at a time in the order they came.
// Other ids do nothing.
void OnThumbButtonPressed(int id);

// Shows the window as a click on its taskbar button does: restored when
// minimised, shown when hidden, raised and activated.
void RaiseWindow(QWidget* window);

// A song has started: its title and artist as the window's labels show
// them and its length from the stream.
void ShowTaskbarTrack(const QString& title, const QString& artist, int stream);
// The playing song's title and artist as the labels show them after a
// rename of its row.
void ShowTaskbarTrackNames(const QString& title, const QString& artist);
// The cover file shown for the playing song; an empty path: none.
void ShowTaskbarCover(const std::string& path);
// The playing song was moved to another position.
void ShowTaskbarSeek();
// The player's volume changed (0..100).
void ShowTaskbarVolume(int percent);

// Icons from a file; a missing file gives the empty icon.
QIcon LoadIconFile(const QString& path);

// The three buttons 上一首, 播放/暂停 and 下一首, icons from ZVpng/ in the
// current folder.
int SetupThumbnailToolbar(QWidget* window);
int AddThumbnailButtons(QWidget* window, const std::vector<QIcon>& icons, const QStringList& tips, bool tipsGiven,
                        const std::vector<int>& flags);
int UpdateThumbnailButton(QWidget* window, int id, const QIcon& icon, const QString& tip = QString(), int flag = 0);
int SetTaskbarProgressState(QWidget* window, int state);
int SetTaskbarProgress(QWidget* window, int32_t completed, int32_t total);

// The play/pause button and the progress state for playing (true) or
// paused: 暂停 with state normal, or 继续 with state paused.
void ShowTaskbarPlayState(QWidget* window, bool playing);

}  // namespace desktop
