// How the playing controls of the main window show the state of playback:
// the looks of 播放暂停 and 循环, the unavailable mark of play-list rows,
// the total time and the messages of playback.
#pragma once

#include <QString>

#include <string>

#include "player/PlayOrder.h"

namespace runtime {
class ListView;
}

namespace player {

// 播放暂停: "playing" shows the pause symbol (pressed: play), "paused" the
// play symbol (pressed: pause).
void ShowPlayPauseLook(bool playing);
// 循环: the mode's normal and hover pictures.
void ShowPlayModeButton(PlayMode mode);

// Marks entry n (1-based) as one whose file is missing or cannot be played,
// or clears the mark. The row stays in the list and in the list file.
void MarkEntryAvailable(int n, bool available);
bool IsEntryMarkedUnavailable(int n);
// Shows the mark: unavailable rows are drawn greyed and struck through.
void WatchUnavailableRows(runtime::ListView& list);

// "mm:ss" of a stream's whole length.
std::string LengthText(int stream);

// A message of playback for the user, in the prompt window (OK only).
void Notify(const QString& title, const QString& text);
// The message of start-up when no audio output opens.
void NotifyNoOutput();

}  // namespace player
