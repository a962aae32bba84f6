#include "player/Startup.h"

#include "state/Globals.h"
#include "audio/AudioEngine.h"
#include "base/AtomicFile.h"
#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "desktop/LyricClock.h"
#include "desktop/Taskbar.h"
#include "desktop/WindowShadow.h"
#include "player/ConversionWorker.h"
#include "player/MainMenus.h"
#include "player/MainUnitNames.h"
#include "player/Playback.h"
#include "player/PlaybackView.h"
#include "player/Progress.h"
#include "player/PlayOrder.h"
#include "player/Playlist.h"
#include "player/Settings.h"
#include "player/SettingsPage.h"
#include "player/SingleInstance.h"
#include "runtime/Colours.h"
#include "runtime/DesktopServices.h"
#include "runtime/ListView.h"
#include "runtime/Pictures.h"
#include "runtime/Process.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"
#include "windows/PromptWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QSignalBlocker>
#include <QStackedWidget>

#include <array>

namespace player {

namespace {

// Whether this start went past the single-instance lock. A start that was
// refused loaded nothing of the running program's state and must not write
// any of it back.
bool sStartedUp = false;

// The taskbar buttons: 1 previous, 2 play/pause, 3 next.
void ThumbButtonThunk(int n) {
    switch (n) {
        case 1:
            PlayPrevious();
            break;
        case 2:
            TogglePlayPause();
            break;
        case 3:
            SkipToNext();
            break;
        default:
            break;
    }
}

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QString Art(const char* name) { return QStringLiteral(":/zarvo/") + QLatin1String(name) + QStringLiteral(".svg"); }

void SetBackground(runtime::UnitWindow& window, const QString& unit, int colourRef) {
    if (auto* box = window.Get<runtime::PictureBox>(unit)) box->SetBackground(runtime::FromColorRef(colourRef));
}

void RestoreTheme(runtime::UnitWindow& window) {
    gTheme.labelColour = ReadColour(kThemeDefaultColor);
    gTheme.highlightColour = ReadColour(kThemeIgniteColors);
    gTheme.barColour = ReadColour(kThemeBarColor);
    const std::string picture = ReadSetting(kThemePicture);
    if (auto* background = window.Get<runtime::PictureBox>(kBackgroundPicture); background && !picture.empty()) {
        const std::string bytes = base::ReadWholeFile(picture);
        background->SetPicture(runtime::PictureFromBytes(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                                         background->size()));
    }
    ApplyThemeColours(window);
}

void RestoreDownloadFolder(runtime::UnitWindow& window) {
    gDownload.location = ReadSetting(kDownloadLocation);
    window.SetCaption(kDownloadFolderBox, runtime::PathToQString(gDownload.location));
    gDownload.remind = true;
    if (gDownload.location.empty()) {
        const std::string folder = DefaultDownloadFolder();
        window.SetCaption(kDownloadFolderBox, runtime::PathToQString(folder));
        base::CreateFolder(folder);
    }
}

void RestoreLyricFont(runtime::UnitWindow& window) {
    gLyrics.fontName = ReadSetting(kLyricFont);
    if (gLyrics.fontName.empty()) gLyrics.fontName = std::string(kDefaultLyricFont);
    window.SetCaption(kLyricFontLabel, Text(gLyrics.fontName));
}

void RestoreSearchSource(runtime::UnitWindow& window) {
    const std::string stored = ReadSetting(kOtherSearch);
    auto* list = window.Get<QComboBox>(kEngineCombo);
    // Without a stored source (the first start) the search uses the one the
    // settings page shows, so that Enter in the search box searches.
    size_t shown = 0;
    for (size_t i = 0; i < kSearchSources.size(); ++i)
        if (stored == kSearchSources[i]) shown = i;
    gOnline.searchSource = std::string(kSearchSources[shown]);
    if (list) {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(static_cast<int>(shown));
    }
}

// A flag with its switch: "T" on, "F" off, anything else the default.
void RestoreSwitch(runtime::UnitWindow& window, const QString& unit, SettingKey key, bool& flag, bool byDefault) {
    flag = ReadFlag(key).value_or(byDefault);
    ShowSwitch(window, unit, flag);
}

void RestoreSelection(runtime::UnitWindow& window) {
    runtime::ListView* list = window.List(kPlaylist);
    if (!list) return;
    const std::string stored = ReadSetting(kOrtherNextPlay);
    const int row = stored.empty() ? -1 : ReadInt32(kOrtherNextPlay) - 1;
    list->SetCurrentRow(row >= 0 && row < list->RowCount() ? row : -1);
}

}  // namespace

void ConnectTaskbarButtons(QWidget& window) {
    // Previous, play/pause and next reach the UI thread in the order they
    // were pressed.
    if (desktop::InitTaskbarList()) {
        for (int n = 1; n <= kThumbButtonCount; ++n) desktop::SetThumbButton(n, &ThumbButtonThunk, n);
        desktop::SubclassWindow(&window);
        // A media control's volume setting goes where the volume track's does.
        if (gObjects.taskbar)
            gObjects.taskbar->SetVolumeHandler(
                [](double volume) { SetPlayerVolume(static_cast<int>(std::lround(volume * 100))); });
    }
    desktop::SetupThumbnailToolbar(&window);
}

void ApplyThemeColours(runtime::UnitWindow& window) {
    static const std::array<QString, 6> kPageLabels = {kMinePageLabel,    kLyricsPageLabel, kSettingsPageLabel,
                                                       kLibraryPageLabel, kRadioPageLabel,  kMvPageLabel};
    for (const QString& label : kPageLabels) window.SetTextColour(label, runtime::FromColorRef(gTheme.labelColour));
    SetBackground(window, kPageUnderline, gTheme.highlightColour);
    SetBackground(window, kProgressFill, gTheme.barColour);
    if (auto* pages = window.Get<QStackedWidget>(kPages)) {
        const int page = pages->currentIndex();
        if (page >= 0 && page < static_cast<int>(kPageLabels.size()))
            window.SetTextColour(kPageLabels[static_cast<size_t>(page)], runtime::FromColorRef(gTheme.highlightColour));
    }
}

void LoadCodecPlugins() {
    if (!gObjects.audio) return;
    const std::string folder = base::ProgramFolder() + "/Plugins";
    for (const std::string& name : base::FindInFolder(folder, "cod_*.dll"))
        gObjects.audio->PluginLoad(folder + "/" + name);
}

void OnMainWindowCreated(runtime::UnitWindow& window) {
    sStartedUp = false;
    if (!AcquireSingleInstanceLock()) {
        gPrompt.title = "Zarvo提醒您：";
        gPrompt.text = "Zarvo音乐已经在运行了！ QAQ";
        gPrompt.okOnly = true;
        gPrompt.picture = kPromptErrorPicture;
        gPrompt.exitOnClose = true;
        window.hide();
        OpenPromptWindow();
        return;
    }
    sStartedUp = true;
    RestoreTheme(window);
    window.show();
    if (ReadSetting(kThemeBarColor).empty()) gTheme.barColour = kDefaultBarColour;
    SetBackground(window, kProgressFill, gTheme.barColour);

    if (!gObjects.audio || !gObjects.audio->Init()) NotifyNoOutput();
    LoadCodecPlugins();
    LoadDefaultPlaylist();
    ConnectTaskbarButtons(window);
    desktop::AttachWindowShadow(&window);

    ShowDesktopLyricsState(window, false);
    window.ShowTrayIcon(QIcon(Art("logo")), QStringLiteral("Zarvo音乐 7"));
    gOnline.spinnerGlyph = 0xE052;

    // Temporary files of saves killed mid-way (a crash, a power cut) go.
    base::RemoveStaleTempFiles(base::ProgramFolder());
    base::CreateFolder(base::ProgramFolder() + "/Lyrics");
    base::CreateFolder(base::ProgramFolder() + "/Pic");
    RestoreDownloadFolder(window);
    RestoreLyricFont(window);
    // The spectrum is on unless the user turned it off.
    RestoreSwitch(window, kSpectrumSwitch, kVisionSpectrum, gSpectrum.on, true);
    RestoreSearchSource(window);
    // The search boxes show their placeholder until the user clicks into
    // one: the window's first activation must not hand them the focus.
    for (const QString& box : {kSearchBox, kLibrarySearchBox})
        if (QWidget* edit = window.Widget(box)) edit->setFocusPolicy(Qt::ClickFocus);
    RestoreSwitch(window, kDownloadRemindSwitch, kOtherLocationReminder, gDownload.remind, true);
    RestoreSwitch(window, kPageEffectsSwitch, kVisionEffects, gTheme.pageEffectsOn, false);
    if (auto lyricsOn = ReadFlag(kOrtherLyricOn)) {
        if (*lyricsOn) desktop::OpenDesktopLyrics();
        ShowDesktopLyricsState(window, *lyricsOn);
    }
    if (auto mode = PlayModeFromSetting(ReadSetting(kOrtherMode))) ShowPlayMode(*mode);
    RestoreSelection(window);
}

void OnMainWindowDestroy() {
    // A refused start ends, however it is asked to, without touching the
    // running program's Setting.ini or play list.
    if (!sStartedUp) {
        runtime::EndProcess(0);
        return;
    }
    // Rows converted from now on are not shown any more: the workers need
    // not end before the state is saved. The program waits for all of its
    // workers once, together, after this (the message loop has ended).
    RequestConversionWorkersStop();
    if (gObjects.audio) {
        gObjects.audio->StopAndFree(gPlayback.stream);
        gObjects.audio->Free();
    }
    // A session that played nothing keeps the entry of the last one, so
    // that starting and quitting does not forget it; an emptied list
    // forgets it.
    if (gPlayback.currentTrackIndex != 0 || gPlaylist.songPaths.empty())
        WriteSetting(kOrtherNextPlay, std::to_string(gPlayback.currentTrackIndex));
    FlushPlaylistSave();
    runtime::EndProcess(0);
}

}  // namespace player
