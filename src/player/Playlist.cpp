/*
 * Keeps the play-list view's rows, gPlaylist.songPaths and a vector of row ids the same length, so
 * that every append, removal, rename and conversion result works on all three at once. Ids come
 * from a counter that only grows and are appended in order, so the id vector stays ascending and
 * can be binary-searched. The right-click menu's row is held by id from opening until its command
 * has run. Saves are gathered by a one-second single-shot timer. Conversion jobs carry the rename
 * stamp current when they were taken, and results are written back by row id.
 */
#include "player/Playlist.h"

#include "state/Globals.h"
#include "base/Files.h"
#include "player/ConversionWorker.h"
#include "player/MainUnitNames.h"
#include "player/SongNames.h"
#include "runtime/DesktopServices.h"
#include "runtime/ListView.h"
#include "runtime/UnitWindow.h"
#include "windows/PromptWindow.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace player {

namespace {

// One second after the first save request, every request made in between is written by a single
// save.
constexpr int kSaveDelayMs = 1000;

// A QPointer becomes null once the window is destroyed, so PlaylistView gives nullptr from then
// on.
QPointer<runtime::UnitWindow> sWindow;
// Id of each row, parallel to the rows and to gPlaylist.songPaths.
std::vector<uint64_t> sRowIds;
// Starts at 1 so that 0 can mean "no row" in sMenuRowId, CommandRowId and EntryOfRowId.
uint64_t sNextRowId = 1;
// A tag save renames rows while a conversion may be reading the same file's
// older tags: each rename takes the next stamp, and a conversion result
// whose job was taken before a row's last rename leaves that row's name.
uint64_t sRenameStamp = 0;
std::unordered_map<uint64_t, uint64_t> sRenamedAt;  // row id -> stamp of its last rename
// The id of the row the open play-list menu was opened on (0: no row was
// selected); empty while no menu is open.
std::optional<uint64_t> sMenuRowId;
// Counts menu openings, so a delayed forget from an earlier close leaves alone a row remembered by
// a later opening.
uint64_t sMenuOpenings = 0;

// Created once and parented to the application, so it lives until the application ends. Its
// timeout calls SavePlaylistFile, which also stops it.
QTimer& SaveTimer() {
    static QTimer* timer = [] {
        auto* t = new QTimer(QCoreApplication::instance());
        t->setSingleShot(true);
        t->setInterval(kSaveDelayMs);
        QObject::connect(t, &QTimer::timeout, [] { SavePlaylistFile(); });
        return t;
    }();
    return *timer;
}

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// Rows changed behind our back (by a routine that edits the view
// directly) get fresh ids; results pending for them are then dropped.
void KeepIdsInStep() {
    // Only the counts are compared. With 3 ids and 4 rows, all 4 rows get fresh ascending ids, so
    // every old id now finds no row. Rename stamps that name old ids are cleared with them.
    const size_t rows = PlaylistView() ? static_cast<size_t>(PlaylistView()->RowCount()) : 0;
    if (sRowIds.size() == rows) return;
    sRowIds.resize(rows);
    for (uint64_t& id : sRowIds) id = sNextRowId++;
    sRenamedAt.clear();
}

// The row that carries the id, -1 when it is gone.
int RowOfId(uint64_t id) {
    // Ids grow along the list (rows are only appended or removed).
    const auto found = std::lower_bound(sRowIds.begin(), sRowIds.end(), id);
    // lower_bound needs ascending ids. With ids {3,5,9}, id 5 gives row 1, while id 4 lands on 5,
    // which does not match, so it gives -1.
    return found == sRowIds.end() || *found != id ? -1 : static_cast<int>(found - sRowIds.begin());
}

// The cells come in PlaylistColumn order. A converted row shows its stored name; any other row
// shows a name derived from its path.
QStringList RowCells(const PlaylistEntry& e, size_t number) {
    const bool converted = e.flag == kConvertedFlag;
    const std::string name = converted ? e.name : FileDisplayName(e.path);
    return {runtime::PathToQString(e.path), Text(FormatEntryNumber(number)), Text(name), Text(e.duration),
            Text(e.flag)};
}

// Entry is 1-based, so entry 1 reads view row 0.
std::string Cell(int entry, int column) {
    runtime::ListView* view = PlaylistView();
    if (!view || entry < 1 || entry > view->RowCount()) return {};
    return Utf8(view->Cell(entry - 1, column));
}

// The selected row of the list (-1 for none).
int SelectedRow() {
    runtime::ListView* view = PlaylistView();
    return view ? view->CurrentRow() : -1;
}

// The length follows songPaths. A path without a matching view row gets empty name, duration and
// flag.
std::vector<PlaylistEntry> CurrentEntries() {
    std::vector<PlaylistEntry> entries;
    runtime::ListView* view = PlaylistView();
    const size_t count = gPlaylist.songPaths.size();
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const int row = static_cast<int>(i);
        PlaylistEntry e;
        e.path = gPlaylist.songPaths[i];
        if (view && row < view->RowCount()) {
            e.name = Utf8(view->Cell(row, kNameColumn));
            e.duration = Utf8(view->Cell(row, kDurationColumn));
            e.flag = Utf8(view->Cell(row, kFlagColumn));
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace

// Ids of an earlier window mean nothing here: clearing them lets KeepIdsInStep number the new
// window's rows afresh.
void SetPlaylistWindow(runtime::UnitWindow* window) {
    sWindow = window;
    sRowIds.clear();
    KeepIdsInStep();
}

runtime::UnitWindow* PlaylistWindow() { return sWindow.data(); }

runtime::ListView* PlaylistView() { return sWindow ? sWindow->List(kPlaylist) : nullptr; }

int PlaylistCount() { return static_cast<int>(gPlaylist.songPaths.size()); }

std::string PlaylistEntryPath(int entry) {
    return entry >= 1 && entry <= PlaylistCount() ? gPlaylist.songPaths[static_cast<size_t>(entry - 1)] : std::string();
}

std::string PlaylistEntryName(int entry) { return Cell(entry, kNameColumn); }

std::string PlaylistEntryDuration(int entry) { return Cell(entry, kDurationColumn); }

bool PlaylistEntryConverted(int entry) { return Cell(entry, kFlagColumn) == kConvertedFlag; }

void RememberMenuRow() {
    KeepIdsInStep();
    const int row = SelectedRow();
    // Stores 0 rather than leaving the optional empty. That way "menu open, no row" stays distinct
    // from "no menu open".
    sMenuRowId = row >= 0 && static_cast<size_t>(row) < sRowIds.size() ? sRowIds[static_cast<size_t>(row)] : 0;
    ++sMenuOpenings;
}

void ForgetMenuRowSoon() {
    const uint64_t opening = sMenuOpenings;
    // A zero-delay single shot runs after the events already waiting, so the chosen item's command
    // still sees the remembered row.
    QTimer::singleShot(0, QCoreApplication::instance(), [opening] {
        if (sMenuOpenings == opening) sMenuRowId.reset();
    });
}

int CommandRow() {
    if (!sMenuRowId) return SelectedRow();
    KeepIdsInStep();
    // While a menu is open, a menu opened on no row gives -1 even if a song start has since
    // selected a row.
    return *sMenuRowId == 0 ? -1 : RowOfId(*sMenuRowId);
}

int CommandEntry() {
    const int row = CommandRow();
    // Also rejects a view row that has no songPaths element.
    return row >= 0 && row < PlaylistCount() ? row + 1 : 0;
}

QString CommandCell(PlaylistColumn column) {
    runtime::ListView* view = PlaylistView();
    return view ? view->Cell(CommandRow(), column) : QString();
}

uint64_t CommandRowId() {
    KeepIdsInStep();
    const int row = CommandRow();
    return row >= 0 && static_cast<size_t>(row) < sRowIds.size() ? sRowIds[static_cast<size_t>(row)] : 0;
}

int EntryOfRowId(uint64_t id) {
    if (id == 0) return 0;
    KeepIdsInStep();
    const int row = RowOfId(id);
    return row >= 0 && row < PlaylistCount() ? row + 1 : 0;
}

void AddPlaylistRow(const std::string& path, const std::string& duration, const std::string& name,
                    const std::string& flag) {
    // The braces follow PlaylistEntry's field order (path, name, duration, flag), not this
    // function's parameter order.
    AddPlaylistRows({{path, name, duration, flag}});
}

void AddPlaylistRows(const std::vector<PlaylistEntry>& entries) {
    runtime::ListView* view = PlaylistView();
    if (!view || entries.empty()) return;
    KeepIdsInStep();
    std::vector<QStringList> rows;
    rows.reserve(entries.size());
    // Numbers continue from the current count: with 5 entries, the first new row is numbered 6.
    size_t number = gPlaylist.songPaths.size();
    for (const PlaylistEntry& e : entries) {
        gPlaylist.songPaths.push_back(e.path);
        // Appending ids from the counter keeps sRowIds ascending for RowOfId.
        sRowIds.push_back(sNextRowId++);
        rows.push_back(RowCells(e, ++number));
    }
    view->AddRows(rows);
}

void RemovePlaylistEntry(int entry) {
    runtime::ListView* view = PlaylistView();
    if (!view || entry < 1 || entry > PlaylistCount()) return;
    KeepIdsInStep();
    const auto index = static_cast<size_t>(entry - 1);
    gPlaylist.songPaths.erase(gPlaylist.songPaths.begin() + static_cast<std::ptrdiff_t>(index));
    if (index < sRowIds.size()) {
        // The rename stamp of a removed row would never be read again.
        sRenamedAt.erase(sRowIds[index]);
        sRowIds.erase(sRowIds.begin() + static_cast<std::ptrdiff_t>(index));
    }
    view->RemoveRow(entry - 1);
}

void ClearPlaylist() {
    gPlaylist.songPaths.clear();
    // sNextRowId is not reset, so ids of cleared rows are never handed out again.
    sRowIds.clear();
    sRenamedAt.clear();
    if (runtime::ListView* view = PlaylistView()) view->Clear();
}

void RenumberPlaylist() {
    runtime::ListView* view = PlaylistView();
    if (!view) return;
    // After removals the numbers have gaps; each row is renumbered from its position, so row 0
    // becomes "  1".
    for (int row = 0; row < view->RowCount(); ++row)
        view->SetCell(row, kNumberColumn, Text(FormatEntryNumber(static_cast<size_t>(row) + 1)));
}

std::vector<int> RenameEntriesOfFile(const std::string& path, const std::string& name) {
    std::vector<int> renamed;
    runtime::ListView* view = PlaylistView();
    if (!view) return renamed;
    KeepIdsInStep();
    // One stamp covers every row renamed by this call.
    ++sRenameStamp;
    // The smaller of the two counts keeps both songPaths and sRowIds indexing in range.
    const int rows = std::min(view->RowCount(), PlaylistCount());
    for (int row = 0; row < rows; ++row) {
        if (gPlaylist.songPaths[static_cast<size_t>(row)] != path) continue;
        view->SetCell(row, kNameColumn, Text(name));
        // If the stamp moves from 4 to 5 here, a job taken at stamp 4 will not overwrite this
        // name.
        sRenamedAt[sRowIds[static_cast<size_t>(row)]] = sRenameStamp;
        renamed.push_back(row + 1);
    }
    return renamed;
}

void SavePlaylistFile() {
    // Stopping the timer keeps a pending delayed save from writing the same list again.
    SaveTimer().stop();
    // Failures leave the old file in place (the write is atomic); the next
    // edit tries again.
    WritePlaylistFile(PlaylistFilePath(), CurrentEntries());
}

void SavePlaylistSoon() {
    // A running timer is not restarted, so a stream of requests cannot put the save off past one
    // second after the first.
    if (!SaveTimer().isActive()) SaveTimer().start();
}

void FlushPlaylistSave() {
    if (SaveTimer().isActive()) SavePlaylistFile();
}

void LoadDefaultPlaylist() {
    const std::string path = PlaylistFilePath();
    // With no file, the list simply starts empty and no prompt is shown.
    if (!base::FileExists(path)) return;
    auto entries = ParsePlaylistFile(base::ReadWholeFile(path));
    if (!entries) {
        // Moving the file aside happens before the prompt, and no rows are added.
        MoveUnloadableAside(path);
        ShowPrompt("Zarvo提示您：", "列表载入失败！");
        return;
    }
    AddPlaylistRows(*entries);
    StartConversionWorker(gPlaylist.workerThread1,
                          {gPlaylist.workerThread4, gPlaylist.workerThread2, gPlaylist.workerThread3});
}

std::vector<ConversionJob> SnapshotUnconverted(size_t count) {
    KeepIdsInStep();
    std::vector<ConversionJob> jobs;
    runtime::ListView* view = PlaylistView();
    if (!view) return jobs;
    // The clamp keeps i within songPaths and, after KeepIdsInStep, within sRowIds.
    count = std::min(count, gPlaylist.songPaths.size());
    for (size_t i = 0; i < count; ++i) {
        const int row = static_cast<int>(i);
        if (Utf8(view->Cell(row, kFlagColumn)) == kConvertedFlag) continue;
        // Each job records the stamp current now as its namedAt.
        jobs.push_back({sRowIds[i], gPlaylist.songPaths[i], Utf8(view->Cell(row, kNameColumn)), sRenameStamp});
    }
    return jobs;
}

size_t ApplyConversionResults(const std::vector<ConversionResult>& results) {
    runtime::ListView* view = PlaylistView();
    if (!view || results.empty()) return 0;
    KeepIdsInStep();
    size_t written = 0;
    for (const ConversionResult& r : results) {
        // A row removed since the snapshot gives -1, and its result is dropped.
        const int row = RowOfId(r.rowId);
        if (row < 0) continue;
        // The duration and the flag hold whenever the tags were read; the
        // name read before a newer tag save is out of date.
        const auto renamed = sRenamedAt.find(r.rowId);
        // If the stamp was 7 when the job was taken and a later rename made it 8, then 8 > 7 and
        // the newer name stays. A rename at stamp 7 or earlier came before the snapshot, so the
        // result's name is written.
        if (renamed == sRenamedAt.end() || renamed->second <= r.namedAt) view->SetCell(row, kNameColumn, Text(r.name));
        view->SetCell(row, kDurationColumn, Text(r.duration));
        view->SetCell(row, kFlagColumn, Text(std::string(kConvertedFlag)));
        ++written;
    }
    return written;
}

}  // namespace player
