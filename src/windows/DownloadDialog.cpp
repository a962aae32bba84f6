/*
 * Builds and drives the download dialog. DownloadDialogSpec lays out its units. OpenDownloadDialog
 * creates one instance at a time, held in a file-level QPointer, and binds each unit event to a
 * free handler. The handlers share the gDownload record. On creation the dialog takes the path and
 * display name of the selected play-list row, then fills the folder box from the saved download
 * location or from a folder under the program folder. OnDownloadNow resolves the target folder,
 * creates it when missing, copies the song and reports the result, closing the dialog only on
 * success.
 */
#include "windows/DownloadDialog.h"

#include "state/Globals.h"
#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "desktop/WindowEffects.h"
#include "desktop/WindowShadow.h"
#include "player/MainMenus.h"
#include "player/MainPages.h"
#include "player/MainUnitNames.h"
#include "player/MainUnits.h"
#include "player/Settings.h"
#include "player/SongNames.h"
#include "player/Playlist.h"
#include "runtime/DesktopServices.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"
#include "windows/DialogLook.h"
#include "windows/PromptWindow.h"

#include <QPointer>

using runtime::EventArgs;
using runtime::Unit;
using runtime::UnitEvent;
using runtime::UnitKind;

namespace {

// Serves as the window's object name, as the unit name the Created event is bound to, and as the
// name DialogStyle scopes its QWidget selector to.
const QString kWindowName = QStringLiteral("DownloadDialog");
// Unit names must match the names given in DownloadDialogSpec exactly, because On, SetCaption and
// Caption are all called with these same strings.
const QString kFolderBox = QStringLiteral("编辑框1");
const QString kSongName = QStringLiteral("下载音乐名称");  // the song to download, in the title
const QString kChangeFolderButton = QStringLiteral("更改目录");
const QString kSettingsLabel = QStringLiteral("下载设置");  // opens the settings page
const QString kDownloadButton = QStringLiteral("立即下载");
const QString kNoPromptBox = QStringLiteral("选择框1");  // do not ask again
const QString kCloseLabel = QStringLiteral("图形按钮8");

// The open dialog, or null. QPointer clears itself when the window object is destroyed, so a
// deleted dialog is not reached through it.
QPointer<runtime::UnitWindow> sDialog;

// The size is passed explicitly, so the whole std::string is converted, including any embedded NUL
// bytes.
QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// An empty folder stays empty, so callers can still tell that no folder was given. For example,
// "/music" becomes "/music/", while "/music/" and "" come back unchanged. Only '/' is tested as
// the ending.
std::string WithTrailingSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The closing paths go through CloseAndForget, so sDialog is already null while the window closes.
void DestroyDialog() { CloseAndForget(sDialog); }

}  // namespace

// Describes the dialog as data only; no widget exists until a UnitWindow is constructed from the
// spec. Each unit is given as x, y, width and height in pixels inside the 588 by 170 area.
runtime::WindowSpec DownloadDialogSpec() {
    using K = UnitKind;
    runtime::WindowSpec spec;
    spec.name = kWindowName;
    spec.title = QStringLiteral("下载歌曲");
    spec.width = 588;
    spec.height = 170;
    spec.frameless = true;
    spec.background = QColor(0xff, 0xff, 0xff);
    // Scoping the sheet with kWindowName makes its QWidget# rule match this window's object name.
    spec.styleSheet = DialogStyle(kWindowName);
    auto& u = spec.units;
    // Title band and captions the dialog's picture carries, as units of our own.
    u.push_back(Unit(K::Label, QStringLiteral("标题"), 0, 0, 588, 36, QStringLiteral("下载")).Class("title"));
    u.push_back(Unit(K::TransparentLabel, QStringLiteral("下载地址"), 24, 57, 86, 21, QStringLiteral("下载地址：")));

    // Sits inside the 36-pixel title band to the right of the title text, where
    // OnDownloadDialogCreated puts " — " and the song name. The class title-text has no matching
    // rule in DialogStyle, so this label takes only the plain QLabel rule.
    u.push_back(Unit(K::TransparentLabel, kSongName, 82, 6, 376, 24).Class("title-text"));
    u.push_back(Unit(K::EditBox, kFolderBox, 114, 57, 270, 21));
    u.push_back(Unit(K::Button, kChangeFolderButton, 392, 56, 62, 25, QStringLiteral("更改目录")));
    u.push_back(
        Unit(K::TransparentLabel, kSettingsLabel, 464, 61, 50, 14, QStringLiteral("下载设置")).Class("link").Hand());
    u.push_back(Unit(K::Button, kDownloadButton, 211, 113, 165, 36, QStringLiteral("立即下载")).Class("primary"));
    u.push_back(Unit(K::CheckBox, kNoPromptBox, 24, 128, 136, 24, QStringLiteral("下次下载不再提示")));
    // The close mark is a label, not a button, so it is bound to LeftDown rather than Click below.
    u.push_back(Unit(K::TransparentLabel, kCloseLabel, 562, 12, 13, 13, QStringLiteral("✕"))
                    .Class("close")
                    .Align(Qt::AlignCenter)
                    .Hand());
    return spec;
}

// When a dialog is already open, it is only brought forward. A second open therefore does not bind
// handlers again or reread the selected row. sDialog is set before Load, so any handler that Load
// triggers already finds the dialog.
runtime::UnitWindow* OpenDownloadDialog() {
    if (sDialog) {
        BringForward(*sDialog);
        return sDialog;
    }
    auto* dialog = new runtime::UnitWindow(DownloadDialogSpec());
    sDialog = dialog;
    // Adapts a plain function pointer to the EventArgs handler that On takes. The event arguments
    // are dropped, so these handlers see nothing of the event.
    auto click = [dialog](const QString& unit, UnitEvent event, void (*handler)()) {
        dialog->On(unit, event, [handler](const EventArgs&) { handler(); });
    };
    dialog->On(kWindowName, UnitEvent::Created, [](const EventArgs&) { OnDownloadDialogCreated(); });
    click(kChangeFolderButton, UnitEvent::Click, &OnDownloadDialogChangeFolder);
    click(kSettingsLabel, UnitEvent::LeftDown, &OnDownloadDialogSettings);
    click(kDownloadButton, UnitEvent::Click, &OnDownloadNow);
    click(kCloseLabel, UnitEvent::LeftDown, &OnDownloadDialogClose);
    // The check state arrives in args.index and counts as ticked when it is not zero.
    dialog->On(kNoPromptBox, UnitEvent::Changed,
               [](const EventArgs& args) { OnDownloadDialogNoPrompt(args.index != 0); });
    dialog->Load();
    // Returns sDialog rather than dialog. If the dialog was closed during Load, the caller gets
    // null instead of a pointer to a window already scheduled for deletion.
    return sDialog;
}

runtime::UnitWindow* CurrentDownloadDialog() { return sDialog.data(); }

void OnDownloadDialogCreated() {
    if (!sDialog) return;
    // The song is taken before the opening animation lets other events run
    // (a song start moves the selection; the menu forgets its row).
    gDownload.sourcePath = runtime::PathFromQString(player::CommandCell(player::kPathColumn));
    gDownload.labelName = player::CommandCell(player::kNameColumn).toStdString();
    desktop::AttachWindowShadow(sDialog);
    desktop::ShowWindowAnimated(sDialog, desktop::RandomShowEffect(), 1);
    // The dialog may have been closed while the animation ran, and everything below needs it.
    if (!sDialog) return;
    // The location is reread from the settings on every open. A folder picked earlier with the
    // browser lives only in gDownload.folder, so it is not shown here.
    gDownload.location = player::ReadSetting(player::kDownloadLocation);
    sDialog->SetCaption(kFolderBox, runtime::PathToQString(gDownload.location));
    sDialog->SetCaption(kSongName, QStringLiteral(" — ") + Text(gDownload.labelName));
    // An empty saved location falls back to a folder under the program folder, created at once.
    // gDownload.location stays empty in that case, so OnDownloadNow takes the folder from the box.
    if (sDialog->Caption(kFolderBox).isEmpty()) {
        // With a program folder of "/opt/app", for example, this gives "/opt/app/" followed by the
        // default folder name and a final "/".
        const std::string folder = base::ProgramFolder() + "/" + std::string(player::kDefaultDownloadFolderName) + "/";
        sDialog->SetCaption(kFolderBox, runtime::PathToQString(folder));
        if (!base::FolderExists(folder)) base::CreateFolder(folder);
    }
}

void OnDownloadDialogChangeFolder() {
    // The dialog may have been closed while the browser was up, which is why sDialog is checked
    // after the call and not before it.
    const std::string path = runtime::Desktop().BrowseFolder(sDialog, QStringLiteral("选择下载文件夹"));
    // A cancelled browser leaves the folder as it was: an empty folder would
    // put the copy into whatever the process's working folder happens to be.
    if (path.empty() || !sDialog) return;
    const std::string folder = WithTrailingSlash(path);
    sDialog->SetCaption(kFolderBox, runtime::PathToQString(folder));
    // OnDownloadNow rebuilds gDownload.folder from the box before copying, so the box text, not
    // this field, decides where the copy goes.
    gDownload.folder = folder;
}

void OnDownloadDialogSettings() {
    // The settings page is opened first, and then the dialog is closed; the dialog does not stay
    // open behind the settings.
    player::OnSettingsTabClicked();
    DestroyDialog();
}

void OnDownloadNow() {
    if (!sDialog) return;
    // The song of the row selected when the dialog opened, path and name
    // together: the selection may have moved since.
    gDownload.songName = gDownload.labelName;
    // The saved location is created even when the box names another folder.
    if (!gDownload.location.empty() && !base::FolderExists(gDownload.location)) base::CreateFolder(gDownload.location);
    // The folder in the box wins; it may have been typed in by hand.
    const std::string boxed = runtime::PathFromQString(sDialog->Caption(kFolderBox));
    // An empty box falls back to the saved location. When both are empty, the folder stays empty,
    // the next line creates nothing, and CopySongIntoFolder receives an empty folder.
    gDownload.folder = WithTrailingSlash(!boxed.empty() ? boxed : gDownload.location);
    if (!gDownload.folder.empty() && !base::FolderExists(gDownload.folder)) base::CreateFolder(gDownload.folder);
    const bool copied = player::CopySongIntoFolder(gDownload.sourcePath, gDownload.folder, gDownload.songName);
    // The prompt message is built from the song name followed by one of two fixed suffixes, chosen
    // by whether the copy succeeded.
    ShowPrompt("Zarvo提醒您：", gDownload.songName + (copied ? "  下载成功!!" : "  下载失败!!"), true,
               kPromptNoticePicture);
    // On failure the dialog stays open, so the folder can be changed and the download tried again.
    if (copied) DestroyDialog();
}

void OnDownloadDialogNoPrompt(bool ticked) {
    // The stored flag and gDownload.remind both hold the inverse of the box: ticked means no
    // reminder. Writing both keeps the setting and the in-memory copy in agreement.
    player::WriteFlag(player::kOtherLocationReminder, !ticked);
    gDownload.remind = !ticked;
}

void OnDownloadDialogClose() { DestroyDialog(); }
