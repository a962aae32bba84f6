// The music-file information window: shows the tags and stream information
// of one audio file, lets the user edit the tags and the cover picture,
// saves them back into the file with the writer of its type, and opens the
// file's folder with the file selected. It reads and writes through the tag
// editor's own engine gObjects.tagAudio, so playback is never touched.
//
// Each opening is a window of its own, without an owner and not modal; it
// deletes itself when closed. Saving does not reread the file.
#pragma once

#include <string>

namespace runtime {
class UnitWindow;
struct WindowSpec;
}  // namespace runtime

runtime::WindowSpec TagEditorWindowSpec();

// Opens a new editor window for the file at `path` and returns at once.
runtime::UnitWindow* ShowTagEditor(const std::string& path);

// Empties the window's boxes, then fills them from the file at `path`;
// a file of a type without a reader fills only the file name.
void FillTagEditorWindow(runtime::UnitWindow& editor, const std::string& path);

// Binds the play-list menu item 歌曲信息 of `main` (the window holding
// 播放列表框): it opens the editor for the selected row's file.
void ConnectTagEditorHandlers(runtime::UnitWindow& main);
void OnMenuSongInfo();

// Handlers of the window.
void OnTagEditorCreated(runtime::UnitWindow& editor);
void OnTagEditorChooseCover(runtime::UnitWindow& editor);
void OnTagEditorClearCover(runtime::UnitWindow& editor);
void OnTagEditorSave(runtime::UnitWindow& editor);
void OnTagEditorOpenLocation(runtime::UnitWindow& editor);
