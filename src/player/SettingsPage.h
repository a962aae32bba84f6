// The settings page of the main window: search source, desktop-lyrics font,
// the page-effects and download-reminder switches and the download folder.
// Each handler writes its key to Setting.ini the moment the user changes it.
#pragma once

#include <QString>

#include <array>
#include <string>
#include <string_view>

namespace runtime {
class UnitWindow;
}

namespace player {

// Items of the search-source list 组合框1, in order: the source each one
// stands for. The first is the list's designed choice.
inline constexpr std::array<std::string_view, 4> kSearchSources = {"QQ音乐", "网易", "酷狗音乐", "AI引擎"};

void OnSearchSourceChanged();
void OnLyricFontClicked();
void OnPageEffectsToggle();
void OnToggleLocationReminder();
void OnChangeDownloadFolderMain();

// Shows the switch picture of a two-state switch (可视开, 页面效果, 总是提醒).
void ShowSwitch(runtime::UnitWindow& window, const QString& unit, bool on);

// <program folder>/ZarvoMusicDownload/
std::string DefaultDownloadFolder();

}  // namespace player
