#include "online/NetEaseLookups.h"

#include "base/Log.h"
#include "net/HttpRequest.h"
#include "net/JsonObject.h"
#include "net/RegexObject.h"
#include "net/TextHelpers.h"
#include "online/SearchRequests.h"

#include <mutex>

namespace online {

namespace {

constexpr std::string_view kKaraokeStart = ",\"klyric\":{\"version\":";
constexpr std::string_view kTranslatedStart = "},\"tlyric\":";
constexpr std::string_view kReplyEnd = ",\"code\":200}";
constexpr std::string_view kLrcLinePattern = "\\[(.*?)\\\\n";
constexpr std::string_view kCoverUrlStart = "\"blurPicUrl\":\"";
constexpr std::string_view kCoverUrlEnd = "\",\"companyId\":";

std::mutex gSongIdMutex;
std::string gNetEaseSongId;

bool IsDecimal(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string Fetch(const std::string& url, int method = net::kHttpGet) {
    return net::Utf8ToAnsi(net::HttpRequestWinHttp(url, method));
}

}  // namespace

std::string NetEaseLyricUrl(const OnlineHosts& hosts, std::string_view id) {
    return hosts.netEase + "/api/song/lyric?os=pc&id=" + std::string(id) + "&lv=-1&kv=-1&tv=-1";
}

std::string NetEaseDetailUrl(const OnlineHosts& hosts, std::string_view id) {
    const std::string idText(id);
    return hosts.netEase + "/api/song/detail/?id=" + idText + "&ids=%5B" + idText + "%5D";
}

std::string SongIdFromSearchReply(std::string_view reply) {
    net::JsonObject json;
    if (!json.Parse(reply)) return {};
    std::string id = json.GetObject("result.songs").GetArrayItemObject(0).GetJson("id");
    // The id goes into the next request's URL: only a plain number may.
    return IsDecimal(id) ? id : std::string();
}

std::string LrcFromLyricReply(std::string_view reply) {
    std::string text(reply);
    if (net::TextBetween(text, kKaraokeStart, kTranslatedStart) != "0")
        text = net::RemoveTextBetween(text, kKaraokeStart, kReplyEnd);
    net::RegexObject regex;
    if (!regex.Execute(kLrcLinePattern, text)) return {};
    std::string lrc;
    for (int i = 1; i <= regex.MatchCount(); ++i) {
        lrc += regex.GetMatch(i);
        lrc += "\r\n";
        lrc = net::ReplacePairs(lrc, {{"\\n", ""}});
    }
    return lrc;
}

std::string CoverUrlFromDetailReply(std::string_view reply) {
    std::string url = net::TextBetween(reply, kCoverUrlStart, kCoverUrlEnd);
    // Only web addresses are fetched: a reply must not point us at local files.
    if (!net::StartsWithIgnoreCase(url, "http://") && !net::StartsWithIgnoreCase(url, "https://")) return {};
    return url;
}

std::string FindSongIdNetEase(const OnlineHosts& hosts, std::string_view name) {
    std::string id = SongIdFromSearchReply(Fetch(NetEaseSearchUrl(hosts, name), net::kHttpPost));
    if (id.empty()) base::log::Info("online") << "no song found for " << name;
    return id;
}

std::string FetchLyricsNetEase(const OnlineHosts& hosts, std::string_view name) {
    const std::string id = FindSongIdNetEase(hosts, name);
    {
        std::lock_guard lock(gSongIdMutex);
        gNetEaseSongId = id;
    }
    if (id.empty()) return {};
    std::string lrc = LrcFromLyricReply(Fetch(NetEaseLyricUrl(hosts, id)));
    if (lrc.empty()) base::log::Info("online") << "no lyrics for song " << id;
    return lrc;
}

std::string FetchCoverNetEase(const OnlineHosts& hosts, std::string_view name) {
    const std::string id = FindSongIdNetEase(hosts, name);
    if (id.empty()) return {};
    const std::string url = CoverUrlFromDetailReply(Fetch(NetEaseDetailUrl(hosts, id)));
    if (url.empty()) return {};
    net::WinHttpArgs args;
    args.url = url;
    net::HttpRequestWinHttp(args);
    if (args.statusText.substr(0, 1) != "2") {
        base::log::Info("online") << "cover " << url << " not fetched: status " << args.statusText;
        return {};
    }
    return args.responseBody;
}

std::string NetEaseSongId() {
    std::lock_guard lock(gSongIdMutex);
    return gNetEaseSongId;
}

}  // namespace online
