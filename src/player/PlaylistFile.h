// The play-list file ZVmDefaultList.dll in the program folder: a text file
// despite its extension. The first line is the header "[音乐播放器列表文件]";
// then, for each song, CR LF and five fields joined by "|": path, number,
// display name, duration, converted flag. Nothing follows the last song, so
// an empty list is the header alone.
//
// We write UTF-8; a file written by the Windows program is GBK, and its
// header line tells the two apart. Rows are read in the file's encoding, a
// row that is not valid in it in the other one (in a GBK file, a row that
// is certainly UTF-8 by itself as UTF-8), and split where "|" is a
// character of the row's encoding (in GBK it can be the second byte of
// one). In our own file paths are bytes and keep them, in a row another
// program added in GBK as well; in the Windows program's file paths are GBK
// text like the rest and are read into UTF-8. Lines end at CR LF, LF or a
// CR alone; a file in UTF-16 (by its byte-order mark) is read as well.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace player {

inline constexpr std::string_view kPlaylistFileName = "ZVmDefaultList.dll";
inline constexpr std::string_view kPlaylistFileHeader = "[音乐播放器列表文件]";
// Column 4 of a row whose name and duration came from its tags.
inline constexpr std::string_view kConvertedFlag = "真";

struct PlaylistEntry {
    std::string path;
    std::string name;      // display name
    std::string duration;  // "mm:ss" or empty
    std::string flag;      // kConvertedFlag or empty

    bool operator==(const PlaylistEntry&) const = default;
};

// <program folder>/ZVmDefaultList.dll
std::string PlaylistFilePath();

// "%3s" of the 1-based number: right-aligned in three characters.
std::string FormatEntryNumber(size_t number);

// A path can be stored when it holds no CR, LF or NUL: the file is made
// of lines. The add commands refuse other paths.
bool IsStorablePath(std::string_view path);

// A name or duration as it is stored: "|" becomes "｜" and line breaks
// become blanks, so that no field can split the line it stands in.
std::string StorableField(std::string_view text);

// The whole file. Entries whose path cannot be stored are left out.
std::string FormatPlaylistFile(const std::vector<PlaylistEntry>& entries);

// The entries of the file's bytes, or nothing when the first line is not
// the header (in UTF-8 or GBK). Numbers are not read back: a row's number
// comes from its position. Empty lines are skipped; a line with fewer than
// five fields keeps its first field as the path and is converted again.
std::optional<std::vector<PlaylistEntry>> ParsePlaylistFile(std::string_view bytes);

// Writes the file atomically (temporary file, then rename): a crash at any
// moment leaves either the old or the new file.
bool WritePlaylistFile(const std::string& path, const std::vector<PlaylistEntry>& entries);

// Moves a file that failed to load out of the way ("<path>.bad", or
// ".bad2", ".bad3", ... when taken) so that the next save does not
// overwrite what the user may still want. Gives the new path, or "" when
// it could not be moved.
std::string MoveUnloadableAside(const std::string& path);

}  // namespace player
