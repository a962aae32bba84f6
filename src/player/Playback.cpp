#include "player/Playback.h"

#include <QAction>
#include <QCoreApplication>
#include <QThread>

#include "state/Globals.h"
#include "audio/AudioEngine.h"
#include "base/Files.h"
#include "base/IniItems.h"
#include "base/Random.h"
#include "player/MainUnits.h"
#include "player/PlaybackSettings.h"
#include "player/PlaybackView.h"
#include "desktop/Taskbar.h"
#include "player/Progress.h"
#include "player/SongLabels.h"
#include "player/SongMedia.h"
#include "player/Spectrum.h"
#include "runtime/ListView.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"

namespace player {

namespace {

const QString kPlayClock = QStringLiteral("播放时钟");
const QString kPlaylist = QStringLiteral("播放列表框");
const QString kPlainPlayButton = QStringLiteral("播放暂停按钮");

constexpr int kStatePlaying = 1;

runtime::ListView* Playlist() {
    runtime::UnitWindow* window = MainUnits();
    return window ? window->List(kPlaylist) : nullptr;
}

int EntryCount() { return static_cast<int>(gSongPaths.size()); }

int SelectedRow() {
    runtime::ListView* list = Playlist();
    return list ? list->CurrentRow() : -1;
}

void NavigateBlank(runtime::UnitWindow& window) {
    for (const QString& view : {QStringLiteral("超文本浏览框1"), QStringLiteral("MV")})
        if (auto* html = window.Get<runtime::HtmlView>(view)) html->Navigate(QStringLiteral("about:blank"));
}

void ShowSongLabels(runtime::UnitWindow& window, const QString& name) {
    window.SetCaption(QStringLiteral("歌曲名标签"), name);
    SongLabels labels = SplitDisplayName(name.toStdString());
    window.SetCaption(QStringLiteral("歌曲名标签1"), QString::fromStdString(labels.title));
    window.SetCaption(QStringLiteral("歌手名标签"), QString::fromStdString(labels.singer));
}

// Opens entry n and, when that worked, makes it the playing song. The song
// that played before is freed only once the new one is open; the output
// device stays open from song to song.
bool StartEntry(runtime::UnitWindow& window, int n) {
    const std::string& path = gSongPaths[static_cast<size_t>(n - 1)];
    if (!base::FileExists(path)) {
        MarkEntryAvailable(n, false);
        return false;
    }
    gAudio->Init();  // the output stays open; this only reopens one that failed
    const int stream = gAudio->Open(path);
    if (stream == 0) {
        MarkEntryAvailable(n, false);
        return false;
    }
    MarkEntryAvailable(n, true);
    if (gStream != 0 && gStream != stream) {
        gAudio->StopAndFree(gStream);
        gAudio->FreeChannel(gStream);
    }
    gStream = stream;
    gStopped = false;
    SetTimer(kPlayClock, 500);
    window.SetCaption(QStringLiteral("标签总时间"), QString::fromStdString(LengthText(stream)));
    gCurrentTrackIndex = n;
    ResetProgress();
    if (gSpectrumOn) StartSpectrumClock();
    window.SetCaption(kPlainPlayButton, QStringLiteral("暂停"));

    runtime::ListView* list = window.List(kPlaylist);
    const QString name = list ? list->Cell(n - 1, 2) : QString();
    ShowSongLabels(window, name);
    desktop::ShowTaskbarTrack(window.Caption(QStringLiteral("歌曲名标签1")), window.Caption(QStringLiteral("歌手名标签")),
                              stream);
    if (list) {
        list->SetCurrentRow(n - 1);
        list->scrollTo(list->model()->index(n - 1, 2));
    }
    ShowSongLyrics(name.toStdString());
    ShowSongCover(name.toStdString());
    SetTimer(QStringLiteral("歌词控制"), 1000);
    gAudio->Play(stream, true);
    ShowPlayPauseLook(true);
    return true;
}

// A pick of the shuffle mode: the generator is seeded once for the run.
int RandomEntry(int count) { return static_cast<int>(base::RandomInt(1, count)); }

// Moves by play mode. Entries that cannot be played are skipped in the
// direction of travel; a whole pass without a playable entry stops.
// False when the move has nowhere to go (nothing is played then).
bool MoveBy(Move move) {
    const int count = EntryCount();
    const Scan scan = ScanFor(move, CurrentPlayMode(), gCurrentTrackIndex, count, RandomEntry);
    if (move == Move::kAdvance && scan.first == 0) return false;  // nothing advances
    int tried = 0;
    const ScanResult result = FindPlayable(scan, count, [&tried](int entry) {
        ++tried;
        return PlaySongAtIndex(entry);
    });
    if (result.nothingPlayable) {
        StopPlayback();
        Notify(QStringLiteral("Zarvo提示您："), QStringLiteral("播放列表里的歌曲都找不到或无法播放，已停止播放！"));
        return true;
    }
    // Past either end of the list nothing plays; the volume still dips and
    // comes back with the fade.
    if (tried == 0) PlaySongAtIndex(scan.first);
    FadeVolume(1);
    return true;
}

// The look of a window whose song is not playing: the play picture and
// caption, the play clock off, the knob and the elapsed time at the start,
// no taskbar progress.
void ShowStoppedLook(runtime::UnitWindow& window) {
    window.SetCaption(kPlainPlayButton, QStringLiteral("播放"));
    SetTimer(kPlayClock, 0);
    window.SetCaption(QStringLiteral("时间标签"), QStringLiteral("00:00"));
    ResetProgress();
    ShowPlayPauseLook(false);
    desktop::SetTaskbarProgressState(&window, desktop::kTaskbarNoProgress);
}

// The pause and resume machine. With no selection it selects the playing
// entry when that row exists and acts on the loaded stream either way (no
// second round through itself, so a removed last row cannot make it loop).
void PlayPause(bool imageButton) {
    const int state = gAudio ? gAudio->IsActive(gStream) : 0;
    const int selected = SelectedRow();
    if (selected == -1 && state != 0) {
        if (runtime::ListView* list = Playlist(); list && gCurrentTrackIndex >= 1 &&
                                                  gCurrentTrackIndex <= list->RowCount())
            list->SetCurrentRow(gCurrentTrackIndex - 1);
    }
    if (state == 0) {
        if (selected == -1 && !imageButton) return;
        PlaySongAtIndex(selected + 1);
        ShowPlayPauseLook(gAudio && gAudio->IsActive(gStream) == kStatePlaying);
        return;
    }
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr) return;
    if (state == kStatePlaying) {
        window->SetCaption(kPlainPlayButton, QStringLiteral("继续"));
        gAudio->Pause(gStream);
        StopSpectrumClock();
        SetTimer(kPlayClock, 0);
        ShowPlayPauseLook(false);
        desktop::ShowTaskbarPlayState(window, false);
        return;
    }
    window->SetCaption(kPlainPlayButton, QStringLiteral("暂停"));
    if (gSpectrumOn) StartSpectrumClock();
    SetTimer(kPlayClock, 500);
    gAudio->Play(gStream, false);
    ShowPlayPauseLook(true);
    desktop::ShowTaskbarPlayState(window, true);
}

// Widgets and the engine's stream belong to the UI thread: a call from
// another thread is handed to it. True when the call was handed over (the
// caller returns).
bool HandedToUiThread(void (*routine)()) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) return false;
    QMetaObject::invokeMethod(app, routine, Qt::QueuedConnection);
    return true;
}

const QString& ModeItem(PlayMode mode) {
    static const QString items[] = {QString(), QStringLiteral("单曲循环"), QStringLiteral("列表循环"),
                                    QStringLiteral("随机播放")};
    return items[static_cast<int>(mode)];
}

void ChoosePlayMode(PlayMode mode) {
    ShowPlayMode(mode);
    StorePlayModeSetting(PlayModeSetting(mode));
}

}  // namespace

bool PlaySongAtIndex(int n) {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr || !gAudio) return false;
    NavigateBlank(*window);
    ApplyKnobVolume();
    window->SetUnitVisible(QStringLiteral("画板1"), false);
    SetTimer(kPlayClock, 500);
    const bool played = n >= 1 && n <= EntryCount() && StartEntry(*window, n);
    window->setWindowTitle(window->Caption(QStringLiteral("歌曲名标签")));
    if (played) desktop::ShowTaskbarPlayState(window, true);
    ApplyKnobVolume();
    return played;
}

void StopPlayback() {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr || !gAudio) return;
    gStopped = true;
    gPlayPosition = 0;
    window->SetCaption(QStringLiteral("歌曲名标签"), QStringLiteral("等待播放"));
    // The resume file is kept only where one was named; nothing reads it back.
    if (!gResumeIniPath.empty())
        base::WriteIniItem(gResumeIniPath, "是否启动播放", "播放位置：", std::to_string(gPlayPosition));
    StopSpectrumClock();
    window->SetCaption(QStringLiteral("标签总时间"), QStringLiteral("00:00"));
    ClearSpectrumBoard();
    window->setWindowTitle(QStringLiteral("Zarvo音乐 7"));
    gAudio->StopAndFree(gStream);
    gAudio->FreeChannel(gStream);
    ShowStoppedLook(*window);
}

void ShowSongEndedWithoutAdvance() {
    // The ended song stays loaded with its name and length; play starts the
    // selected entry again.
    if (runtime::UnitWindow* window = MainUnits()) ShowStoppedLook(*window);
}

void TogglePlayPause() {
    if (HandedToUiThread(&TogglePlayPause)) return;
    PlayPause(false);
}

void OnPlayPauseClick() {
    SetTimer(kPlayClock, 500);
    SaveNextPlay();
    PlayPause(true);
}

void PlayNext() {
    MoveBy(Move::kNext);
    SaveNextPlay();
}

void OnNextButtonClick() {
    PlayNext();
    SaveNextPlay();
}

void PlayPrevious() {
    if (HandedToUiThread(&PlayPrevious)) return;
    MoveBy(Move::kPrevious);
    SaveNextPlay();
}

void SkipToNext() {
    if (HandedToUiThread(&SkipToNext)) return;
    MoveBy(Move::kNext);
}

void AdvanceByPlayMode() {
    if (!MoveBy(Move::kAdvance)) ShowSongEndedWithoutAdvance();
}

void OnPlaylistDoubleClick() {
    PlaySongAtIndex(SelectedRow() + 1);
    SetUnitWidth(QStringLiteral("进度白条"), UnitLeft(QStringLiteral("进度钮")) + 2);
    ShowPlayPauseLook(gAudio && gAudio->IsActive(gStream) == kStatePlaying);
    SaveNextPlay();
}

void OnMenuPlayThis() {
    PlaySongAtIndex(SelectedRow() + 1);
    FadeVolume(1);
}

PlayMode CurrentPlayMode() {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr) return PlayMode::kNone;
    for (PlayMode mode : {PlayMode::kSingleRepeat, PlayMode::kListLoop, PlayMode::kShuffle})
        if (QAction* item = window->MenuItem(ModeItem(mode)); item && item->isChecked()) return mode;
    return PlayMode::kNone;
}

void ShowPlayMode(PlayMode mode) {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr || mode == PlayMode::kNone) return;
    for (PlayMode other : {PlayMode::kSingleRepeat, PlayMode::kListLoop, PlayMode::kShuffle})
        if (QAction* item = window->MenuItem(ModeItem(other))) item->setChecked(other == mode);
    ShowPlayModeButton(mode);
}

void OnMenuSingleRepeat() { ChoosePlayMode(PlayMode::kSingleRepeat); }
void OnMenuListLoop() { ChoosePlayMode(PlayMode::kListLoop); }
void OnMenuRandomPlay() { ChoosePlayMode(PlayMode::kShuffle); }

void OnLoopButtonClick() {
    if (runtime::UnitWindow* window = MainUnits()) window->PopupMenu(QStringLiteral("模式"));
}

void SaveNextPlay() { StoreNextPlaySetting(gCurrentTrackIndex); }

}  // namespace player
