// The search workers. Each runs one search from start to end on the thread
// that calls it (the program gives every search a thread of its own) and
// hands its status and rows to a sink; it never touches the window. Many
// may run at once: they share nothing.
//
// Rows have the columns of their result list:
//   NetEase:  position (1-based), song name, first artist, song id
//   QQ Music: title, first singer, album, stream URL
//   proxy:    position (0-based), title, author, URL or kNoDownloadLink
//   combined: title, artist, stream URL, source name
#pragma once

#include "online/OnlineHosts.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace online {

using ResultRow = std::vector<std::string>;

inline constexpr std::string_view kSearchingText = "正在搜索...";
inline constexpr std::string_view kSearchDoneText = "搜索完成！";
// A search whose service could not be asked or did not answer readably
// (no network, an HTTP error, a reply that is not JSON or too long); the
// reason goes to the diagnostics log.
inline constexpr std::string_view kSearchFailedText = "搜索失败！";
inline constexpr std::string_view kProxyUnsetText = "未设置酷狗搜索服务地址！";
inline constexpr std::string_view kNoDownloadLink = "未获取到下载链接";
inline constexpr std::string_view kNetEaseSource = "网易音乐";
inline constexpr std::string_view kQqSource = "QQ音乐";
inline constexpr std::string_view kProxySource = "酷狗音乐";

class SearchSink {
public:
    virtual ~SearchSink() = default;
    // The search has begun: status kSearchingText, spinner turning.
    virtual void ShowBusy() = 0;
    // Empties the worker's result list.
    virtual void ClearRows() = 0;
    virtual void AddRow(ResultRow row) = 0;
    // The search has ended: this status text, spinner stopped.
    virtual void ShowDone(std::string_view status) = 0;
};

// Each search ends with kSearchDoneText, or with kSearchFailedText when
// no search request of it got a readable answer.
//
// QQ Music: two pages, five rows from each, each row with the stream URL
// from the song's play page.
void SearchQqMusic(const OnlineHosts& hosts, std::string_view keyword, SearchSink& sink);
// NetEase: one row per song of the reply.
void SearchNetEase(const OnlineHosts& hosts, std::string_view keyword, SearchSink& sink);
// Music-link proxy: one row per song up to the first without title and author.
void SearchKugouProxy(const OnlineHosts& hosts, std::string_view keyword, SearchSink& sink);
// Combined engine: three NetEase rows, three QQ rows, up to three proxy
// rows, each with a ready stream URL. The caller has shown the busy
// status and emptied the list.
void SearchAllEngines(const OnlineHosts& hosts, std::string_view keyword, SearchSink& sink);

// The single requests, usable on their own (each blocks for one request).
std::string FetchQqStreamUrl(const OnlineHosts& hosts, std::string_view mid);
std::string FetchNetEaseStreamUrl(const OnlineHosts& hosts, std::string_view id);

// QQ stream URL forms: M800 is the better mp3, M500 the smaller one.
std::string QqM800Url(std::string_view url);
std::string DowngradeQqSongUrl(std::string_view url);
// The M800 form when the server reports it at 1,000,000 bytes or more,
// otherwise the M500 form.
std::string UpgradeQqSongUrl(std::string_view url);
// The Content-Length the server reports for url; 0 when none or on failure.
int64_t GetRemoteFileSize(std::string_view url);

}  // namespace online
