// Whole-file services. Paths are byte strings and are never converted;
// every routine reports failure by its result (false, -1, empty) and never
// throws.
//
//   std::string text;
//   if (base::ReadWholeFile(path, text)) ...
//   base::WriteWholeFile(path, bytes);           // atomic replacement
//   auto names = base::FindInFolder(dir, "*.mp3", base::FindKind::Files);
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

bool FileExists(const std::string& path);  // a regular file (links followed)
bool FolderExists(const std::string& path);
bool PathExists(const std::string& path);  // anything, even a dangling link

// Size in bytes; -1 when the path is not a readable regular file.
int64_t FileSize(const std::string& path);

// Reads the whole file into `out`; false (and `out` empty) on failure.
bool ReadWholeFile(const std::string& path, std::string& out);
// The whole file, or empty bytes when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// Replaces the file with `bytes` atomically (temporary file in the same
// folder, synced, renamed over). The folder must exist.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

// Copies a regular file; the copy lands atomically. With `overwrite` false
// an existing destination makes the copy fail.
bool CopyFile(const std::string& from, const std::string& to, bool overwrite = true);

// Moves the file at the given path out of the way (to the trash, say); true
// once it is gone from there.
using SetAside = std::function<bool(const std::string& path)>;
// Copies like CopyFile, but never loses a different file that stands at
// `to`: once the whole copy is written (under a temporary name beside it),
// such a file is handed to `setAside`, and only when it is gone does the
// copy take its name. A file with the same bytes is replaced. False, with
// whatever stands at `to` left there, when the copy fails, `setAside`
// fails, or `to` is not a regular file.
bool CopyFileSettingAside(const std::string& from, const std::string& to, const SetAside& setAside);

// Removes a file (not a folder).
bool DeleteFile(const std::string& path);

// Renames or moves a file or folder; a file moves across file systems by a
// copy and a delete. An existing destination file is replaced.
bool RenameFile(const std::string& from, const std::string& to);

// Creates a folder with all missing parents; true when it exists afterwards.
bool CreateFolder(const std::string& path);

// Attribute bits as the program uses them. Only read-only has a meaning
// here (it clears or restores the write permission); hidden and archive
// are accepted and ignored: a hidden file is one whose name starts with ".".
enum FileAttribute : unsigned {
    kAttributeReadOnly = 0x01,
    kAttributeHidden = 0x02,
    kAttributeArchive = 0x20,
};
bool SetFileAttributes(const std::string& path, unsigned attributes);

enum class FindKind { Files, Folders };

// Names (not paths) of the entries of `folder` that match the shell
// pattern (`*`, `?`, `[...]`), sorted by byte value. Letter case is ignored
// in the match, as users expect "*.mp3" to find "SONG.MP3". Files are
// regular files (links followed); folders leave out "." and "..".
std::vector<std::string> FindInFolder(const std::string& folder, std::string_view pattern,
                                      FindKind kind = FindKind::Files);

// Folder part of a path ("a/b/c.mp3" -> "a/b", "c.mp3" -> ".").
std::string FolderOfPath(const std::string& path);
// Last component of a path.
std::string NameOfPath(const std::string& path);

}  // namespace base
