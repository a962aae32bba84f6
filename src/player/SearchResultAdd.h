// A double-click on a search result adds the song to the play list: the
// song is taken from the music cache folder or downloaded into it, appended
// to the play list, the play-list file saved and the new last entry played.
//
// The UI thread shows the busy status at once and reads the row; the
// address lookup, the size probe and the download run on a worker, one add
// after the other in the order of the double-clicks. The result comes back
// to the UI thread, which adds and plays the song or reports the failure.
// Closing the window cancels a running add: its partial file stays for a
// later resume, as the downloader keeps it.
#pragma once

#include "net/Downloader.h"

#include <string>
#include <string_view>

namespace runtime {
class UnitWindow;
}

namespace player {

// <program folder>/ZarvoMusicCache/
std::string MusicCacheFolder();
// The cache file for a result named `name`, whose song is known by
// `songKey` (its address, or its id at the service). A name that is a safe
// file name as it stands is used as it is; one that had to be changed or
// cut gets a short hash of the key, so that two songs whose names only
// differ there never share a file.
std::string MusicCacheFile(std::string_view name, std::string_view songKey);
bool IsDirectory(const std::string& path);

// 超级列表框1 (NetEase: the stream URL is asked for by the row's song id),
// 超级列表框2 (QQ Music), 歌曲列表 (proxy) and 歌曲列表1 (combined).
void OnResultList1DoubleClick();
void OnResultList2DoubleClick();
void OnSearchResultDoubleClick();
void OnSongList1DoubleClick();

void ConnectSearchResultHandlers(runtime::UnitWindow& window);

// True while an add runs or waits for its turn (UI thread).
bool SearchResultAddBusy();

// The limits of an add's download: the longest wait for data and the lowest
// average rate that bounds the whole transfer (tests shorten them).
net::DownloadOptions SearchResultDownloadOptions();
void SetSearchResultDownloadOptions(const net::DownloadOptions& options);

}  // namespace player
