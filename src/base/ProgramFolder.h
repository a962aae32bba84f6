// The program folder, where Setting.ini, the play-list file and the Lyrics,
// Pic and cache folders live:
//   1. $ZARVO_HOME when set and not empty;
//   2. else the folder of the executable, when we may write there;
//   3. else $XDG_DATA_HOME/zarvo (default ~/.local/share/zarvo), created.
// The result has no trailing "/". It is worked out anew on each call, so a
// test may set ZARVO_HOME before the first use.
//
//   std::string ini = base::ProgramFolder() + "/Setting.ini";
#pragma once

#include <string>

namespace base {

std::string ProgramFolder();

// Folder of the running executable (from /proc/self/exe), "" if unknown.
std::string ExecutableFolder();

// $XDG_DATA_HOME, or $HOME/.local/share when unset or not absolute.
std::string UserDataFolder();

}  // namespace base
