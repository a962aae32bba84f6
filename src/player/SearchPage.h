// The search page of the main window: the keyword boxes, the search
// buttons and engine menu, the four start routines and the result lists
// the search workers fill. Every search runs on a thread of its own; its
// status and rows come back to the UI thread, in the order it sent them.
#pragma once

#include "online/OnlineHosts.h"

namespace runtime {
class UnitWindow;
}

namespace player {

inline constexpr const char* kSearchPlaceholder = "   搜索";

void ConnectSearchHandlers(runtime::UnitWindow& window);

// The hosts of the online services, read from [Online] of Setting.ini.
online::OnlineHosts ConfiguredOnlineHosts();

// Dispatch on gOnline.searchSource ("QQ音乐", "网易", "酷狗音乐", "AI引擎");
// any other value starts nothing.
void OnSearchBoxKeyDown(int key);
void OnSearchBox1KeyDown(int key);
void OnSearchButtonClick();
// The top-bar button knows the three single engines only.
void OnSearchButton3Click();
void OnSearchEngineButtonRightDown();
void OnSearchEngineLabelRightDown();
void OnSearchBoxGotFocus();
void OnSearchBox1Changed();

void StartQqSearch();
void StartNetEaseSearch();
void StartKugouSearch();
void StartAiSearch();

// 查找此歌曲MV of the play list's menu: the MV page shows the music-video
// search for the current row's name, and playback pauses.
void OnMenuFindMv();
inline constexpr const char* kMvHostUnsetText = "没有设置MV搜索地址：请在 Setting.ini 的 [Online] 节写入 MvBase";

// Runs every search inline instead of on a thread of its own (tests).
void SetSearchInline(bool inlineSearch);

}  // namespace player
