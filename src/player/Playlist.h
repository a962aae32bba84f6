// The play list of the main window: the list view 播放列表框 and, parallel
// to it, gPlaylist.songPaths (entry n is element n-1 and row n-1). Every routine
// here runs on the UI thread and keeps both the same length.
//
// Row cells: see PlaylistColumn. Each row also carries an id that never
// changes and is never reused, so that results computed elsewhere find their
// row even after rows above it were removed (and find nothing once it is
// gone).
#pragma once

#include "player/Conversion.h"
#include "player/PlaylistFile.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace runtime {
class ListView;
class UnitWindow;
}  // namespace runtime

namespace player {

// The cells of a row: path, number ("%3s"), display name, duration,
// converted flag "真".
enum PlaylistColumn { kPathColumn = 0, kNumberColumn = 1, kNameColumn = 2, kDurationColumn = 3, kFlagColumn = 4 };

// The window whose 播放列表框 the play list is (set when the handlers are
// connected); nullptr before that and once the window is gone.
void SetPlaylistWindow(runtime::UnitWindow* window);
runtime::UnitWindow* PlaylistWindow();
runtime::ListView* PlaylistView();

// Entries are 1-based; out-of-range entries give empty texts.
int PlaylistCount();
std::string PlaylistEntryPath(int entry);
std::string PlaylistEntryName(int entry);
std::string PlaylistEntryDuration(int entry);
bool PlaylistEntryConverted(int entry);

// The right-click menu of the play list acts on the row it was opened on.
// A song start moves the selection to the playing row while the menu is
// open, so the row is remembered (by its id) when the menu opens and
// forgotten once the menu has closed and its chosen command has run.
void RememberMenuRow();
// Called as the menu closes: forgets the row once the events now waiting
// (the chosen command among them) have run, unless the menu was opened
// again by then.
void ForgetMenuRowSoon();
// The row a command of that menu acts on (0-based, -1 for none): the row
// the open menu was opened on (-1 once it is removed), otherwise the
// selected row, for the same command reached in other ways.
int CommandRow();
// CommandRow as a 1-based entry (0 for none).
int CommandEntry();
// A cell of CommandRow ("" without a row).
QString CommandCell(PlaylistColumn column);
// The id of CommandRow (0 for none). A command that asks a question first
// finds its row again by this id afterwards: rows may be removed, and the
// rows below them move up, while the question is open.
uint64_t CommandRowId();
// The entry (1-based) that now carries the row id; 0 once the row is gone.
int EntryOfRowId(uint64_t id);

// Appends one row (a new file passes empty duration, name and flag: the
// name then comes from the file name; a converted row keeps its name).
void AddPlaylistRow(const std::string& path, const std::string& duration = {}, const std::string& name = {},
                    const std::string& flag = {});
// Appends many rows in one change of the list.
void AddPlaylistRows(const std::vector<PlaylistEntry>& entries);
// Removes entry n (element and row); numbers are not rewritten.
void RemovePlaylistEntry(int entry);
// Removes every row.
void ClearPlaylist();
// Rewrites the number cell of every row.
void RenumberPlaylist();

// Gives every row of the file at `path` the display name `name`; the
// entries (1-based) so renamed.
std::vector<int> RenameEntriesOfFile(const std::string& path, const std::string& name);

// Writes the play-list file now (atomically).
void SavePlaylistFile();
// Asks for a save within about a second; many requests give one save.
void SavePlaylistSoon();
// Runs a pending SavePlaylistSoon at once (at the end of a conversion).
void FlushPlaylistSave();

// Reads the play-list file into the list at start-up and starts the first
// conversion. A file that does not start with the header shows
// "列表载入失败！" and is moved aside, so the next edit cannot overwrite it.
void LoadDefaultPlaylist();

// The rows of entries 1..count that are not converted, as jobs.
std::vector<ConversionJob> SnapshotUnconverted(size_t count);
// Writes results into the rows that still exist; gives how many it wrote.
// A row renamed (RenameEntriesOfFile) after its job was taken keeps that
// newer name and takes only the duration and the flag.
size_t ApplyConversionResults(const std::vector<ConversionResult>& results);

}  // namespace player
