/*
 * Handles the three ways of adding local audio files to the play list: a dropped path, the
 * multi-select open dialog and a folder scan. All of them go through AppendFiles, which keeps
 * storable paths, adds them as rows and asks for a save. After that, a conversion worker is
 * started on one of the play list's worker threads: workerThread4 for the dialog and for drops,
 * workerThread2 for the folder scan.
 */
#include "player/AddFiles.h"

#include "state/Globals.h"
#include "base/Files.h"
#include "player/AudioFiles.h"
#include "player/ConversionWorker.h"
#include "player/MainUnitNames.h"
#include "player/Playlist.h"
#include "player/PlaylistFile.h"
#include "runtime/DesktopServices.h"
#include "runtime/UnitWindow.h"

namespace player {

namespace {

const QString kMessageTitle = QStringLiteral("Zarvo提示您：");

// The length is passed explicitly, so the conversion does not depend on a terminating null.
QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// The open dialog's filter in Qt's form: "支持的音频文件 (*.mp3 *.wma ...)".
QString DialogFilter() {
    QStringList patterns;
    for (const std::string& pattern : AudioFilePatterns()) patterns << Text(pattern);
    return QStringLiteral("支持的音频文件 (") + patterns.join(' ') + QStringLiteral(")");
}

void AppendFiles(const std::vector<std::string>& paths) {
    std::vector<PlaylistEntry> entries;
    entries.reserve(paths.size());
    for (const std::string& path : paths) {
        // Paths that IsStorablePath rejects are dropped without any message.
        if (IsStorablePath(path)) entries.push_back({path, {}, {}, {}});
    }
    AddPlaylistRows(entries);
    // Kept even if the program ends before the worker gets to them.
    if (!entries.empty()) SavePlaylistSoon();
}

}  // namespace

void AddFilesToPlaylist(const std::vector<std::string>& paths) {
    // An empty list, such as from a cancelled dialog, adds nothing and starts no worker.
    if (paths.empty()) return;
    AppendFiles(paths);
    StartConversionWorker(gPlaylist.workerThread4,
                          {gPlaylist.workerThread1, gPlaylist.workerThread2, gPlaylist.workerThread3});
}

void OnFilesDroppedOnPlayer(const std::string& path) {
    // A trailing slash or an existing folder is ignored without a message, so only files reach the
    // format check.
    if (path.empty() || path.back() == '/' || base::FolderExists(path)) return;
    if (!IsSupportedAudioFile(path)) {
        runtime::Desktop().MessageBox(PlaylistWindow(), Text(UnsupportedFormatMessage(path)), kMessageTitle,
                                      runtime::MessageButtons::Ok, runtime::MessageIcon::Error);
        return;
    }
    AddFilesToPlaylist({path});
    runtime::Desktop().MessageBox(PlaylistWindow(), runtime::PathToQString(path) + QStringLiteral(" 添加成功！"),
                                  kMessageTitle, runtime::MessageButtons::Ok, runtime::MessageIcon::Information);
}

void OnAddButtonDown() {
    if (runtime::UnitWindow* window = PlaylistWindow()) window->PopupMenu(kAddMenu);
}

void OnMenuAddFiles() {
    const std::vector<std::string> paths =
        runtime::Desktop().OpenFiles(PlaylistWindow(), QStringLiteral("打开支持的音频文件"), DialogFilter());
    AddFilesToPlaylist(paths);
}

void OnMenuAddFolder() {
    const std::string folder = runtime::Desktop().BrowseFolder(PlaylistWindow(), QStringLiteral("请选择扫描目录"));
    if (folder.empty()) return;
    // An empty scan adds and saves nothing, but the worker below is still started.
    AppendFiles(ScanFolderForAudio(folder));
    StartConversionWorker(gPlaylist.workerThread2,
                          {gPlaylist.workerThread1, gPlaylist.workerThread4, gPlaylist.workerThread3});
}

}  // namespace player
