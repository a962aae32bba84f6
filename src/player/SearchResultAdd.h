// A double-click on a search result adds the song to the play list: the
// song is taken from the music cache folder or downloaded into it, appended
// to the play list, the play-list file saved and the new last entry played.
// Everything runs on the UI thread.
#pragma once

#include <string>
#include <string_view>

namespace runtime {
class UnitWindow;
}

namespace player {

// <program folder>/ZarvoMusicCache/
std::string MusicCacheFolder();
// The cache file for a result named `name` (made safe as a file name).
std::string MusicCacheFile(std::string_view name);
bool IsDirectory(const std::string& path);

// 超级列表框1 (NetEase: the stream URL is asked for by the row's song id),
// 超级列表框2 (QQ Music), 歌曲列表 (proxy) and 歌曲列表1 (combined).
void OnResultList1DoubleClick();
void OnResultList2DoubleClick();
void OnSearchResultDoubleClick();
void OnSongList1DoubleClick();

void ConnectSearchResultHandlers(runtime::UnitWindow& window);

}  // namespace player
