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

// The updater the update link starts: <program folder>/ZVmusicUpdate.exe.
std::string UpdaterPath();

}  // namespace player
