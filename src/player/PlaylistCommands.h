// The commands of the play list's right-click menu that change the list:
// remove the selected row, remove duplicates, remove all rows, and delete
// the selected song's file to the trash. None of them runs while a
// tag-conversion worker is at work (the busy guard).
#pragma once

namespace runtime {
class UnitWindow;
}

namespace player {

// Shows the busy prompt and gives true while a conversion worker runs.
bool RefuseWhilePlaylistBusy();

// Opens the menu on the row right-clicked (RememberMenuRow).
void OnPlaylistRightClick();
// Forgets that row once the window's play-list menu has closed.
void ForgetMenuRowOnceClosed(runtime::UnitWindow& window);
void OnMenuRemoveSelected();
void OnMenuRemoveDuplicates();
void OnMenuRemoveAll();
void OnMenuDeleteFile();

}  // namespace player
