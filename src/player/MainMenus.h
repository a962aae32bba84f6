// The remaining commands of the main window: the desktop-lyrics switch,
// the play-list menu's copy-name, locate-file and download commands, the
// updater link, the skin link, and the window's close, minimise and drag.
#pragma once

#include <string>

namespace runtime {
class UnitWindow;
}

namespace player {

// The 词 button and the settings page's check box 在桌面上显示歌词 switch
// the desktop lyrics the same way (SetDesktopLyricsOn).
void OnLyricsButtonClick();
void OnDesktopLyricsCheck();
void OnMenuCopySongName();
void OnMenuLocateFile();
void OnMenuDownloadSong();
void OnDownloadButtonClick();
void OnUpdateLabelClick();
void OnSkinLabelClicked();
void OnCloseButtonClick();
void OnMainMinimise();
void OnTitleDrag();

// The desktop-lyrics switch as the window shows it: the flag, the lyrics
// button's filled or outlined picture and the settings page's check box agree.
void ShowDesktopLyricsState(runtime::UnitWindow& window, bool on);
// Switches the desktop lyrics: the state above, the lyrics window opened or
// destroyed, and `[Orther] LyricOn` stored as "T" or "F".
void SetDesktopLyricsOn(bool on);

// The folder songs are downloaded into, with a trailing "/": [Download]
// Location as it stands in Setting.ini, or else the program folder's
// ZarvoMusicDownload, created when missing.
std::string DownloadTargetFolder();

// Copies the song at `source` into `folder` (ending in "/") as its display
// name, made safe for a file name, plus ".mp3", whatever its type. A
// different file already under that name (another song of the same name)
// goes to the trash before the copy takes its place, so it is never lost;
// the same file again is simply replaced. False when nothing was copied.
bool CopySongIntoFolder(const std::string& source, const std::string& folder, const std::string& name);

// The updater the update link starts: <program folder>/ZVmusicUpdate.exe.
std::string UpdaterPath();

}  // namespace player
