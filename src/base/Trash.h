// The recycle bin: the freedesktop.org trash in the user's data folder
// ($XDG_DATA_HOME/Trash, default ~/.local/share/Trash), so file managers
// list and restore what the player deleted.
//
//   if (!base::MoveToTrash(path)) ...   // the file stays where it was
//
// The file moves to Trash/files under its own name, or with ".2", ".3", ...
// before its extension when that name is taken, and Trash/info gets the
// matching .trashinfo (Path= percent-encoded, DeletionDate= local time).
// A file on another file system is copied and then deleted.
#pragma once

#include <string>

namespace base {

// Moves a file, link or folder to the trash. On success, `trashedName`
// (when given) receives the name it has in Trash/files.
bool MoveToTrash(const std::string& path, std::string* trashedName = nullptr);

// The trash folder in use ($XDG_DATA_HOME/Trash).
std::string TrashFolder();

// Percent-encoding of a path for the Path= line: every byte except
// unreserved characters and "/" becomes %XX.
std::string EncodeTrashPath(const std::string& path);

}  // namespace base
