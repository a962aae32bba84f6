#include "player/Playback.h"

#include <QAction>
#include <QCoreApplication>
#include <QThread>

#include "state/Globals.h"
#include "audio/AudioEngine.h"
#include "base/Files.h"
#include "base/IniItems.h"
#include "base/Random.h"
#include "player/Conversion.h"
#include "player/MainPages.h"
#include "player/MainUnitNames.h"
#include "player/MainUnits.h"
#include "player/PlaybackSettings.h"
#include "player/PlaybackView.h"
#include "desktop/Taskbar.h"
#include "player/Progress.h"
#include "player/SongLabels.h"
#include "player/SongMedia.h"
#include "player/Spectrum.h"
#include "player/Playlist.h"
#include "runtime/ListView.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"

namespace player {

namespace {

constexpr int kStatePlaying = 1;
constexpr int kStateStalled = 2;
constexpr int kSyncEnd = 2;

runtime::ListView* Playlist() {
    runtime::UnitWindow* window = MainUnits();
    return window ? window->List(kPlaylist) : nullptr;
}

int EntryCount() { return static_cast<int>(gPlaylist.songPaths.size()); }

// Whether the engine's state of a stream is one the play keys show as
// playing: a stall waiting for data counts.
bool PlaysIn(int state) { return state == kStatePlaying || state == kStateStalled; }

int SelectedRow() {
    runtime::ListView* list = Playlist();
    return list ? list->CurrentRow() : -1;
}

void NavigateBlank(runtime::UnitWindow& window) {
    for (const QString& view : {kRadioView, kMvView})
        if (auto* html = window.Get<runtime::HtmlView>(view)) html->Navigate(QStringLiteral("about:blank"));
}

// The display name in 歌曲名标签; title and singer from the file's own tags
// where they give a title, otherwise cut from the name.
void ShowSongLabels(runtime::UnitWindow& window, const QString& name, const std::string& path) {
    window.SetCaption(kSongLabel, name);
    const SongLabels labels = SongLabelsFor(name.toStdString(), ReadSongTags(path));
    window.SetCaption(kSideSongLabel, QString::fromStdString(labels.title));
    window.SetCaption(kSideSingerLabel, QString::fromStdString(labels.singer));
}

enum class Started {
    kPlaying,     // the entry plays
    kUnplayable,  // its file is missing or cannot be decoded (marked so)
    kNoOutput,    // no output could be opened: playback stopped on the entry
};

// The engine's end event, on the mixing thread: the end is handled on the UI
// thread at once, not at the next tick of the play clock.
void OnStreamEndSync(uint32_t /*sync*/, uint32_t channel, uint32_t /*data*/, void* /*user*/) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    const int stream = static_cast<int>(channel);
    QMetaObject::invokeMethod(
        app,
        [stream] {
            // Stopped meanwhile (the stream is freed then) or already moved on.
            if (gObjects.audio && !gPlayback.stopped && gObjects.audio->IsActive(stream) == 0) OnSongEnded(stream);
        },
        Qt::QueuedConnection);
}

// No output opens: playback stops with entry n as the current one, and the
// user is told as at start-up. The next play press tries the output again.
void StopForNoOutput(runtime::UnitWindow& window, int n) {
    StopPlayback();
    gPlayback.currentTrackIndex = n;
    if (runtime::ListView* list = window.List(kPlaylist)) list->SetCurrentRow(n - 1);
    NotifyNoOutput();
}

// Opens entry n and, when that worked, makes it the playing song. The song
// that played before is freed only once the new one is open; the output
// device stays open from song to song (one that went away is replaced). The
// stream starts at the knob's volume, or silent when a fade-in follows.
Started StartEntry(runtime::UnitWindow& window, int n, bool fadeIn) {
    const std::string& path = gPlaylist.songPaths[static_cast<size_t>(n - 1)];
    if (!base::FileExists(path)) {
        MarkEntryAvailable(n, false);
        return Started::kUnplayable;
    }
    if (!gObjects.audio->EnsureOutput()) {
        StopForNoOutput(window, n);
        return Started::kNoOutput;
    }
    const int stream = gObjects.audio->Open(path);
    if (stream == 0) {
        MarkEntryAvailable(n, false);
        return Started::kUnplayable;
    }
    MarkEntryAvailable(n, true);
    if (gPlayback.stream != 0 && gPlayback.stream != stream) {
        gObjects.audio->StopAndFree(gPlayback.stream);
        gObjects.audio->FreeChannel(gPlayback.stream);
    }
    gPlayback.stream = stream;
    gObjects.audio->SetVolume(stream, fadeIn ? 0 : BarVolume());
    gObjects.audio->SetSync(stream, kSyncEnd, 0, &OnStreamEndSync, nullptr);
    gPlayback.stopped = false;
    SetTimer(kPlayClock, 500);
    window.SetCaption(kTotalTimeLabel, QString::fromStdString(LengthText(stream)));
    gPlayback.currentTrackIndex = n;
    ResetProgress();
    if (gSpectrum.on) StartSpectrumClock();
    window.SetCaption(kPlayStateButton, QStringLiteral("暂停"));

    runtime::ListView* list = window.List(kPlaylist);
    const QString name = list ? list->Cell(n - 1, kNameColumn) : QString();
    ShowSongLabels(window, name, path);
    desktop::ShowTaskbarTrack(window.Caption(kSideSongLabel), window.Caption(kSideSingerLabel), stream);
    if (list) {
        list->SetCurrentRow(n - 1);
        list->scrollTo(list->model()->index(n - 1, kNameColumn));
    }
    ShowSongLyrics(name.toStdString());
    ShowSongCover(name.toStdString());
    ShowSongOnLyricsPage();
    SetTimer(kLyricClock, 1000);
    gObjects.audio->Play(stream, true);
    ShowPlayPauseLook(true);
    return Started::kPlaying;
}

// PlaySongAtIndex with the start volume chosen by the caller.
Started PlayEntry(int n, bool fadeIn) {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr || !gObjects.audio) return Started::kUnplayable;
    NavigateBlank(*window);
    ApplyKnobVolume(!fadeIn);
    window->SetUnitVisible(kSpectrumScratch, false);
    SetTimer(kPlayClock, 500);
    const Started started = n >= 1 && n <= EntryCount() ? StartEntry(*window, n, fadeIn) : Started::kUnplayable;
    window->setWindowTitle(window->Caption(kSongLabel));
    if (started == Started::kPlaying) desktop::ShowTaskbarPlayState(window, true);
    ApplyKnobVolume(!fadeIn);
    return started;
}

// A pick of the shuffle mode: the generator is seeded once for the run.
int RandomEntry(int count) { return static_cast<int>(base::RandomInt(1, count)); }

// Moves by play mode. Entries that cannot be played are skipped in the
// direction of travel; a whole pass without a playable entry stops.
// False when the move has nowhere to go (nothing is played then).
bool MoveBy(Move move) {
    const int count = EntryCount();
    const Scan scan = ScanFor(move, CurrentPlayMode(), gPlayback.currentTrackIndex, count, RandomEntry);
    if (move == Move::kAdvance && scan.first == 0) return false;  // nothing advances
    int tried = 0;
    bool noOutput = false;
    const ScanResult result = FindPlayable(scan, count, [&tried, &noOutput](int entry) {
        ++tried;
        const Started started = PlayEntry(entry, true);
        // Without an output no other entry would play either: stop here.
        noOutput = started == Started::kNoOutput;
        return started != Started::kUnplayable;
    });
    // StopForNoOutput already shows the stopped look.
    if (noOutput) return true;
    if (result.nothingPlayable) {
        StopPlayback();
        Notify(QStringLiteral("Zarvo提示您："), QStringLiteral("播放列表里的歌曲都找不到或无法播放，已停止播放！"));
        return true;
    }
    // Past either end of the list nothing plays; the volume still dips and
    // comes back with the fade.
    if (tried == 0 && PlayEntry(scan.first, true) == Started::kNoOutput) return true;
    FadeVolume(1);
    return true;
}

// The look of a window whose song is not playing: the play picture and
// caption, the play clock off, the knob and the elapsed time at the start,
// no taskbar progress.
void ShowStoppedLook(runtime::UnitWindow& window) {
    window.SetCaption(kPlayStateButton, QStringLiteral("播放"));
    SetTimer(kPlayClock, 0);
    window.SetCaption(kTimeLabel, QStringLiteral("00:00"));
    ResetProgress();
    ShowPlayPauseLook(false);
    desktop::SetTaskbarProgressState(&window, desktop::kTaskbarNoProgress);
}

// Pause, and the resume that first makes sure the output is there (a
// device that went away is replaced; without one the user is told and the
// song stays paused).
void PauseStream(runtime::UnitWindow& window) {
    window.SetCaption(kPlayStateButton, QStringLiteral("继续"));
    gObjects.audio->Pause(gPlayback.stream);
    StopSpectrumClock();
    SetTimer(kPlayClock, 0);
    ShowPlayPauseLook(false);
    desktop::ShowTaskbarPlayState(&window, false);
}

void ResumeStream(runtime::UnitWindow& window) {
    if (!gObjects.audio->EnsureOutput()) {
        NotifyNoOutput();
        return;
    }
    window.SetCaption(kPlayStateButton, QStringLiteral("暂停"));
    if (gSpectrum.on) StartSpectrumClock();
    SetTimer(kPlayClock, 500);
    gObjects.audio->Play(gPlayback.stream, false);
    ShowPlayPauseLook(true);
    desktop::ShowTaskbarPlayState(&window, true);
}

// The pause and resume machine: a song that plays, or stalls waiting for
// data, is paused (the play keys show it so, see SongPlays); one that is
// paused is resumed. With no selection it selects the playing entry when
// that row exists and acts on the loaded stream either way (no second round
// through itself, so a removed last row cannot make it loop).
void PlayPause(bool imageButton) {
    const int state = gObjects.audio ? gObjects.audio->IsActive(gPlayback.stream) : 0;
    const int selected = SelectedRow();
    if (selected == -1 && state != 0) {
        if (runtime::ListView* list = Playlist();
            list && gPlayback.currentTrackIndex >= 1 && gPlayback.currentTrackIndex <= list->RowCount())
            list->SetCurrentRow(gPlayback.currentTrackIndex - 1);
    }
    if (state == 0) {
        if (selected == -1 && !imageButton) return;
        PlaySongAtIndex(selected + 1);
        ShowPlayPauseLook(SongPlays());
        return;
    }
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr) return;
    if (PlaysIn(state))
        PauseStream(*window);
    else
        ResumeStream(*window);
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
    static const QString items[] = {QString(), kSingleRepeatItem, kListLoopItem, kShuffleItem};
    return items[static_cast<int>(mode)];
}

void ChoosePlayMode(PlayMode mode) {
    ShowPlayMode(mode);
    StorePlayModeSetting(PlayModeSetting(mode));
}

}  // namespace

bool PlaySongAtIndex(int n, bool fadeIn) { return PlayEntry(n, fadeIn) == Started::kPlaying; }

bool SongPlays() {
    if (!gObjects.audio || gPlayback.stream == 0) return false;
    return PlaysIn(gObjects.audio->IsActive(gPlayback.stream));
}

void OnSongEnded(int stream) {
    // The end of a song that is no longer the current one (handled already)
    // changes nothing.
    if (stream != gPlayback.stream) return;
    AdvanceByPlayMode();
}

void OnOutputLost() {
    if (!gObjects.audio || gObjects.audio->EnsureOutput()) return;  // a new device plays on
    runtime::UnitWindow* window = MainUnits();
    if (window != nullptr && SongPlays()) PauseStream(*window);
}

void StopPlayback() {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr || !gObjects.audio) return;
    gPlayback.stopped = true;
    gPlayback.playPosition = 0;
    window->SetCaption(kSongLabel, QStringLiteral("等待播放"));
    // The resume file is kept only where one was named; nothing reads it back.
    if (!gPlayback.resumeIniPath.empty())
        base::WriteIniItem(gPlayback.resumeIniPath, "是否启动播放", "播放位置：",
                           std::to_string(gPlayback.playPosition));
    StopSpectrumClock();
    window->SetCaption(kTotalTimeLabel, QStringLiteral("00:00"));
    ClearSpectrumBoard();
    window->setWindowTitle(QStringLiteral("Zarvo音乐 7"));
    gObjects.audio->StopAndFree(gPlayback.stream);
    gObjects.audio->FreeChannel(gPlayback.stream);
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

void PausePlayback() {
    runtime::UnitWindow* window = MainUnits();
    if (window != nullptr && SongPlays()) PauseStream(*window);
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
    SetUnitWidth(kProgressFill, UnitLeft(kProgressKnob) + 2);
    ShowPlayPauseLook(SongPlays());
    SaveNextPlay();
}

void OnMenuPlayThis() {
    // The row the menu was opened on, wherever a song start moved the
    // selection since.
    PlaySongAtIndex(CommandEntry(), true);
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
    if (runtime::UnitWindow* window = MainUnits()) window->PopupMenu(kModeMenu);
}

void ShowPlayingEntryName() {
    runtime::UnitWindow* window = MainUnits();
    runtime::ListView* list = Playlist();
    const int n = gPlayback.currentTrackIndex;
    if (window == nullptr || list == nullptr || !gObjects.audio || n < 1 || n > EntryCount() ||
        gObjects.audio->IsActive(gPlayback.stream) == 0)
        return;
    ShowSongLabels(*window, list->Cell(n - 1, kNameColumn), gPlaylist.songPaths[static_cast<size_t>(n - 1)]);
    desktop::ShowTaskbarTrackNames(window->Caption(kSideSongLabel), window->Caption(kSideSingerLabel));
    window->setWindowTitle(window->Caption(kSongLabel));
    ShowSongOnLyricsPage();
}

void SaveNextPlay() { StoreNextPlaySetting(gPlayback.currentTrackIndex); }

}  // namespace player
