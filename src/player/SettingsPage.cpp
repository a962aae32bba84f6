/*
 * Handlers of the settings page. Each one updates its global state and writes its key at once. The
 * shown unit in the playlist window is refreshed only when that window exists. The two switches
 * share one helper that flips the flag, swaps the picture and saves "T" or "F". The folder and
 * font handlers open a desktop dialog first and leave the stored value alone if the dialog yields
 * nothing, except for the folder: there an empty choice is stored as it is.
 */
#include "player/SettingsPage.h"

#include "state/Globals.h"
#include "base/ProgramFolder.h"
#include "desktop/DesktopLyricWindow.h"
#include "desktop/LyricClock.h"
#include "player/MainUnitNames.h"
#include "player/Playlist.h"
#include "player/Settings.h"
#include "runtime/DesktopServices.h"
#include "runtime/Pictures.h"
#include "runtime/Process.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"

#include <QComboBox>

#include <array>

namespace player {

namespace {

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// Flips a switch flag, its picture and its key.
void ToggleSwitch(const QString& unit, bool& flag, SettingKey key) {
    runtime::UnitWindow* window = PlaylistWindow();
    // The flag and the file change even when there is no window; only the picture needs one.
    flag = !flag;
    if (window) ShowSwitch(*window, unit, flag);
    WriteFlag(key, flag);
}

}  // namespace

void ShowSwitch(runtime::UnitWindow& window, const QString& unit, bool on) {
    runtime::ImageButton* button = window.Image(unit);
    if (!button) return;
    // Both pictures are loaded at the button's current size, so the switch fills the button.
    const QString art = on ? QStringLiteral(":/zarvo/switch-on.svg") : QStringLiteral(":/zarvo/switch-off.svg");
    button->SetPictures(runtime::LoadPicture(art, button->size()));
}

std::string DefaultDownloadFolder() {
    return base::ProgramFolder() + "/" + std::string(kDefaultDownloadFolderName) + "/";
}

void OnSearchSourceChanged() {
    runtime::UnitWindow* window = PlaylistWindow();
    auto* list = window ? window->Get<QComboBox>(kEngineCombo) : nullptr;
    if (!list) return;
    const int index = list->currentIndex();
    // An index of -1 (nothing chosen) or one past the table changes nothing; index 1, for example,
    // stores "网易".
    if (index < 0 || index >= static_cast<int>(kSearchSources.size())) return;
    gOnline.searchSource = std::string(kSearchSources[static_cast<size_t>(index)]);
    WriteSetting(kOtherSearch, gOnline.searchSource);
}

void OnLyricFontClicked() {
    runtime::UnitWindow* window = PlaylistWindow();
    QFont initial(Text(gLyrics.fontName));
    std::optional<QFont> chosen = runtime::Desktop().ChooseFont(window, initial);
    // A cancelled dialog leaves the font, the label and the setting as they were.
    if (!chosen) return;
    gLyrics.fontName = Utf8(chosen->family());
    if (window) window->SetCaption(kLyricFontLabel, chosen->family());
    // Lyrics on the desktop open again with the new font; while the switch
    // is off they stay closed, as the 词 button shows.
    if (gObjects.lyricWindow) gObjects.lyricWindow->Destroy();
    if (gLyrics.desktopOn) desktop::OpenDesktopLyrics();
    WriteSetting(kLyricFont, gLyrics.fontName);
}

void OnPageEffectsToggle() { ToggleSwitch(kPageEffectsSwitch, gTheme.pageEffectsOn, kVisionEffects); }

void OnToggleLocationReminder() { ToggleSwitch(kDownloadRemindSwitch, gDownload.remind, kOtherLocationReminder); }

void OnChangeDownloadFolderMain() {
    runtime::UnitWindow* window = PlaylistWindow();
    const std::string chosen = runtime::Desktop().BrowseFolder(window, QStringLiteral("选择下载文件夹"));
    runtime::ProcessPendingMessages();
    // A folder gets one trailing "/"; the root and a cancelled dialog stay
    // as they are.
    std::string shown = chosen;
    // For example, "/home/u/Music" becomes "/home/u/Music/".
    if (chosen.size() > 1 && !chosen.ends_with('/')) shown += '/';
    // An empty result from a cancelled dialog is stored too, so the folder becomes "".
    gDownload.folder = shown;
    gDownload.folderRaw = shown;
    WriteSetting(kDownloadLocation, gDownload.folderRaw);
    // The box shows the text read back from the file, which is the value the file actually holds
    // after the write.
    if (window) window->SetCaption(kDownloadFolderBox, runtime::PathToQString(ReadSetting(kDownloadLocation)));
}

}  // namespace player
