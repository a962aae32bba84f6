// What follows a successful tag save in the editor: every play-list row of
// that file takes the name the play list gives those tags when the file is
// added, the list file is saved, and a playing song shows its new name.
#pragma once

#include <string>

namespace player {

// Called once the tags of the file at `path` were written.
void ShowSavedTags(const std::string& path);

}  // namespace player
