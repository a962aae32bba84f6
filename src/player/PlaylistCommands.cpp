#include "player/PlaylistCommands.h"

#include "state/Globals.h"
#include "base/Files.h"
#include "base/Log.h"
#include "player/ConversionWorker.h"
#include "player/MainUnitNames.h"
#include "player/Playback.h"
#include "player/Playlist.h"
#include "player/Progress.h"
#include "player/SongNames.h"
#include "runtime/DesktopServices.h"
#include "runtime/ListView.h"
#include "runtime/UnitWindow.h"
#include "windows/PromptWindow.h"

#include <QMenu>

#include <unordered_set>

namespace player {

namespace {

const QString kAskTitle = QStringLiteral("Zarvo提示");

void SetMainTitle(const QString& title) {
    if (runtime::UnitWindow* window = PlaylistWindow()) window->setWindowTitle(title);
}

bool AskYesNo(const QString& text, runtime::MessageIcon icon) {
    return runtime::Desktop().MessageBox(PlaylistWindow(), text, kAskTitle, runtime::MessageButtons::YesNo, icon) ==
           runtime::MessageAnswer::Yes;
}

// Moves the song's lyric file to the trash when there is one (only after
// the song itself went: a song that stays keeps its lyrics).
void TrashLyricFile(const std::string& displayName) {
    const std::string lyric = LyricFilePath(displayName);
    if (base::FileExists(lyric)) runtime::Desktop().MoveToTrash(lyric);
}

}  // namespace

bool RefuseWhilePlaylistBusy() {
    if (!PlaylistWorkerBusy()) return false;
    ShowPrompt("Zarvo提示您：", "播放列表工作人员正在火速工作中，请稍后重试！");
    return true;
}

void OnPlaylistRightClick() {
    runtime::UnitWindow* window = PlaylistWindow();
    if (window == nullptr) return;
    RememberMenuRow();
    window->PopupMenu(kPlaylistMenu);
}

void ForgetMenuRowOnceClosed(runtime::UnitWindow& window) {
    QMenu* menu = window.Menu(kPlaylistMenu);
    if (menu == nullptr) return;
    // A chosen item closes the menu first and then runs its command, in the
    // same event: the row is forgotten after that.
    QObject::connect(menu, &QMenu::aboutToHide, menu, &ForgetMenuRowSoon);
}

void OnMenuRemoveSelected() {
    if (RefuseWhilePlaylistBusy()) return;
    const int entry = CommandEntry();
    if (entry == 0) return;
    if (entry < gPlayback.currentTrackIndex) {
        --gPlayback.currentTrackIndex;
        RemovePlaylistEntry(entry);
    } else if (entry == gPlayback.currentTrackIndex) {
        // The row that takes its place plays (nothing when it was the last).
        RemovePlaylistEntry(entry);
        PlaySongAtIndex(gPlayback.currentTrackIndex, true);
        FadeVolume(1);
    } else {
        RemovePlaylistEntry(entry);
    }
    SavePlaylistFile();
    RenumberPlaylist();
}

void OnMenuRemoveDuplicates() {
    if (RefuseWhilePlaylistBusy()) return;
    SetMainTitle(QStringLiteral("正在移除重复项目，请稍后。。"));
    // Every later copy of a path goes, in one pass; the first one stays.
    std::unordered_set<std::string> seen;
    std::vector<int> copies;  // entries, ascending
    for (int entry = 1; entry <= PlaylistCount(); ++entry) {
        if (!seen.insert(gPlaylist.songPaths[static_cast<size_t>(entry - 1)]).second) copies.push_back(entry);
    }
    const int playing = gPlayback.currentTrackIndex;
    int removedAbove = 0;
    bool playingRemoved = false;
    for (int entry : copies) {
        if (entry < playing)
            ++removedAbove;
        else if (entry == playing)
            playingRemoved = true;
    }
    gPlayback.currentTrackIndex -= removedAbove;
    if (playingRemoved) {
        if (runtime::ListView* view = PlaylistView()) view->SetCurrentRow(-1);
        StopPlayback();
    }
    for (auto it = copies.rbegin(); it != copies.rend(); ++it) RemovePlaylistEntry(*it);
    RenumberPlaylist();
    SavePlaylistFile();
    SetMainTitle(QStringLiteral("Zarvo音乐 7"));
    ShowPrompt("Zarvo提示您：", "列表去除重复已完成啦，如果还发现有重复曲目可以重试下！ QAQ");
}

void OnMenuRemoveAll() {
    if (RefuseWhilePlaylistBusy()) return;
    if (!AskYesNo(QStringLiteral("是否要全部移除！"), runtime::MessageIcon::Information)) return;
    if (PlaylistCount() == 0) return;
    StopPlayback();
    ClearPlaylist();
    gPlayback.playPosition = 0;
    gPlayback.currentTrackIndex = 0;
    SavePlaylistFile();
}

void OnMenuDeleteFile() {
    const int asked = CommandEntry();
    if (asked == 0) return;
    if (RefuseWhilePlaylistBusy()) return;
    const uint64_t rowId = CommandRowId();
    const std::string path = PlaylistEntryPath(asked);
    if (!base::FileExists(path)) {
        ShowPrompt("这就很尴尬了~~", "歌曲文件不存在！QAQ");
        return;
    }
    const QString quoted = QStringLiteral("【") + runtime::PathToQString(path) + QStringLiteral("】");
    const QString question = asked == gPlayback.currentTrackIndex
                                 ? QStringLiteral("   正在播放，删除后会自动跳转到下一曲，如有歌词文件也一起被删除！")
                                 : QStringLiteral("   你确定要删除到回收站吗？，如有歌词文件也一起被删除！");
    if (!AskYesNo(quoted + question, runtime::MessageIcon::Exclamation)) return;
    // Rows may have been removed while the question was open, and the row
    // asked about may have moved up or gone: it is found again by its id,
    // and a row that went takes nothing with it.
    const int entry = EntryOfRowId(rowId);
    if (entry == 0) {
        base::log::Info("playlist") << "the row to delete went while the question was open: nothing deleted";
        return;
    }
    const std::string name = PlaylistEntryName(entry);
    // While the question was open the next song may have started: what is
    // playing now decides whether the song stops first.
    if (entry == gPlayback.currentTrackIndex) {
        StopPlayback();
        if (runtime::Desktop().MoveToTrash(path)) {
            RemovePlaylistEntry(entry);
            SavePlaylistFile();
            RenumberPlaylist();
            TrashLyricFile(name);
        }
        PlaySongAtIndex(gPlayback.currentTrackIndex, true);
        FadeVolume(1);
        return;
    }
    if (runtime::Desktop().MoveToTrash(path)) {
        if (entry < gPlayback.currentTrackIndex) --gPlayback.currentTrackIndex;
        RemovePlaylistEntry(entry);
        SavePlaylistFile();
        RenumberPlaylist();
        TrashLyricFile(name);
    }
}

}  // namespace player
