// Adding local files to the play list: dropped on the main window, chosen
// in the open dialog, or found by scanning a folder. Each way appends rows
// and then starts a tag-conversion worker for the new rows.
#pragma once

#include <string>
#include <vector>

namespace player {

// Appends the files as new rows and starts a conversion into
// gPlaylist.workerThread4. Paths the play-list file cannot store are skipped.
void AddFilesToPlaylist(const std::vector<std::string>& paths);

// One dropped path: folders are ignored, unsupported formats are told in a
// message box, a supported file is added and confirmed with "… 添加成功！".
void OnFilesDroppedOnPlayer(const std::string& path);

// 透明标签7 (left button down): pops up the menu 添加.
void OnAddButtonDown();
// 添加文件: the multi-select open dialog.
void OnMenuAddFiles();
// 添加目录: the folder browser, then the scan; converts into gPlaylist.workerThread2.
void OnMenuAddFolder();

}  // namespace player
