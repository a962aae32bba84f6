// The commands of the play list's right-click menu that change the list:
// remove the selected row, remove duplicates, remove all rows, and delete
// the selected song's file to the trash. None of them runs while a
// tag-conversion worker is at work (the busy guard).
#pragma once

namespace player {

// Shows the busy prompt and gives true while a conversion worker runs.
bool RefuseWhilePlaylistBusy();

void OnPlaylistRightClick();
void OnMenuRemoveSelected();
void OnMenuRemoveDuplicates();
void OnMenuRemoveAll();
void OnMenuDeleteFile();

}  // namespace player
