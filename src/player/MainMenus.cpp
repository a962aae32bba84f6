/*
 * Carries out the main window's remaining commands, each a free function that reaches the window
 * through MainUnits and shares global state. Both lyrics controls go through SetDesktopLyricsOn,
 * which redraws the button and box, opens or destroys the lyrics window and stores the flag. The
 * play-list commands act on the menu's row through CommandCell and CommandEntry. A download works
 * out a folder, copies the file under a safe name and reports the result in a prompt.
 */
#include "player/MainMenus.h"

#include "state/Globals.h"
#include "base/Files.h"
#include "desktop/DesktopLyricWindow.h"
#include "desktop/LyricClock.h"
#include "base/ProgramFolder.h"
#include "player/MainUnitNames.h"
#include "player/MainUnits.h"
#include "player/Playlist.h"
#include "player/Settings.h"
#include "player/SongNames.h"
#include "runtime/DesktopServices.h"
#include "runtime/Pictures.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"
#include "windows/DownloadDialog.h"
#include "windows/ExitDialog.h"
#include "windows/PromptWindow.h"
#include "windows/ThemeWindow.h"

#include <QCheckBox>
#include <QCursor>
#include <QSignalBlocker>

namespace player {

namespace {

// False when the window or the box is missing, so a missing settings page reads as switched off.
bool LyricsChecked() {
    runtime::UnitWindow* window = MainUnits();
    auto* box = window ? window->Get<QCheckBox>(kDesktopLyricsCheck) : nullptr;
    return box != nullptr && box->isChecked();
}

void DestroyDesktopLyrics() {
    if (gObjects.lyricWindow) gObjects.lyricWindow->Destroy();
}

// An empty folder stays empty; "D:/Music" becomes "D:/Music/", and one already ending in '/' is
// left alone.
std::string WithTrailingSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

void ShowDesktopLyricsState(runtime::UnitWindow& window, bool on) {
    gLyrics.desktopOn = on;
    if (runtime::ImageButton* button = window.Image(kDesktopLyricsButton)) {
        const QString art = on ? QStringLiteral(":/zarvo/lyric-on.svg") : QStringLiteral(":/zarvo/lyric-off.svg");
        button->SetPictures(runtime::LoadPicture(art, button->size()));
    }
    if (auto* box = window.Get<QCheckBox>(kDesktopLyricsCheck)) {
        // The box's signals are blocked while it is set, so showing the state is not taken as the
        // user ticking the box.
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
}

void SetDesktopLyricsOn(bool on) {
    runtime::UnitWindow* window = MainUnits();
    // Without the main window nothing changes, not even the stored flag.
    if (window == nullptr) return;
    ShowDesktopLyricsState(*window, on);
    if (on)
        desktop::OpenDesktopLyrics();
    else
        DestroyDesktopLyrics();
    WriteFlag(kOrtherLyricOn, on);
}

void OnLyricsButtonClick() { SetDesktopLyricsOn(!gLyrics.desktopOn); }

// The settings page's box switches the lyrics as the 词 button does, so the
// button, the flag and the stored key never disagree with the window.
void OnDesktopLyricsCheck() { SetDesktopLyricsOn(LyricsChecked()); }

void OnMenuCopySongName() { runtime::Desktop().SetClipboardText(CommandCell(kNameColumn)); }

void OnMenuLocateFile() {
    const int entry = CommandEntry();
    // An entry of 0 is taken as none, and nothing is located.
    if (entry == 0) return;
    const std::string path = PlaylistEntryPath(entry);
    if (base::FileExists(path))
        runtime::Desktop().ShowInFileManager(path);  // a file manager that fails is not reported
    else
        ShowPrompt("这就很尴尬了~~", "歌曲文件不存在！QAQ", true, kPromptNoticePicture);
}

std::string DownloadTargetFolder() {
    const std::string location = ReadSetting(kDownloadLocation);
    // A configured folder is used as written and is not created here; only the default folder is
    // created.
    if (!location.empty()) return WithTrailingSlash(location);
    const std::string folder = base::ProgramFolder() + "/" + std::string(kDefaultDownloadFolderName) + "/";
    base::CreateFolder(folder);
    return folder;
}

bool CopySongIntoFolder(const std::string& source, const std::string& folder, const std::string& name) {
    // With either path empty it reports failure without touching the disk.
    if (source.empty() || folder.empty()) return false;
    // The name comes from tags or a search reply: made safe so that the
    // copy stays inside the folder.
    const std::string target = folder + SafeFileName(name) + ".mp3";
    return base::CopyFileSettingAside(source, target,
                                      [](const std::string& path) { return runtime::Desktop().MoveToTrash(path); });
}

void OnMenuDownloadSong() {
    // While the remind flag is set, the dialog takes over and nothing is copied here.
    if (gDownload.remind) {
        OpenDownloadDialog();
        return;
    }
    if (CommandRow() < 0) return;
    const std::string source = runtime::PathFromQString(CommandCell(kPathColumn));
    const std::string name = CommandCell(kNameColumn).toStdString();
    const bool copied = CopySongIntoFolder(source, DownloadTargetFolder(), name);
    // The prompt names the song either way; a false result reads as a failed download.
    ShowPrompt("Zarvo提醒您：", name + (copied ? "  下载成功!!" : "  下载失败!!"), true, kPromptNoticePicture);
}

void OnDownloadButtonClick() { OnMenuDownloadSong(); }

std::string UpdaterPath() { return base::ProgramFolder() + "/ZVmusicUpdate.exe"; }

void OnUpdateLabelClick() {
    // There is no updater for this system; one placed in the program folder is run.
    const std::string updater = UpdaterPath();
    // When no updater is there, the click does nothing.
    if (base::FileExists(updater)) runtime::Desktop().RunCommand(updater, {});
}

void OnSkinLabelClicked() { OpenThemeWindow(); }

void OnCloseButtonClick() {
    // Asks whether to keep running in the background or to quit.
    RunExitDialog();
}

void OnMainMinimise() {
    if (runtime::UnitWindow* window = MainUnits()) window->showMinimized();
}

void OnTitleDrag() {
    if (runtime::UnitWindow* window = MainUnits()) window->BeginWindowDrag(QCursor::pos());
}

}  // namespace player
