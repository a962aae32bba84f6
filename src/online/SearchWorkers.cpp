#include "online/SearchWorkers.h"

#include "base/Log.h"
#include "net/HttpRequest.h"
#include "net/TextHelpers.h"
#include "net/UrlHelpers.h"
#include "online/SearchReplies.h"
#include "online/SearchRequests.h"

#include <charconv>

namespace online {

namespace {

constexpr int kQqRowsPerPass = 5;
constexpr char const* kQqPages[] = {"1", "2"};
constexpr int kRowsPerEngine = 3;

std::string FetchQqSearch(const OnlineHosts& hosts, std::string_view keyword, std::string_view page) {
    net::WinInetArgs args;
    args.url = QqSearchUrl(hosts, keyword, page);
    return net::Utf8ToAnsi(net::HttpRequestWinInet(args));
}

std::string FetchNetEaseSearch(const OnlineHosts& hosts, std::string_view keyword) {
    net::WinHttpArgs args;
    args.url = NetEaseSearchUrl(hosts, keyword);
    args.method = net::kHttpPost;
    return net::Utf8ToAnsi(net::HttpRequestWinHttp(args));
}

std::string FetchProxySearch(const OnlineHosts& hosts, std::string_view keyword) {
    if (hosts.proxy.empty()) return {};
    net::WinHttpComArgs args;
    args.url = ProxySearchUrl(hosts);
    args.method = net::kHttpPost;
    args.body = ProxySearchBody(keyword);
    args.headers = std::string(kProxyRequestHeader);
    return net::Utf8BytesToText(net::HttpRequestWinHttpCom(args));
}

}  // namespace

std::string FetchQqStreamUrl(const OnlineHosts& hosts, std::string_view mid) {
    net::WinHttpComArgs args;
    args.url = QqPlayPageUrl(hosts, mid);
    args.headers = std::string(kQqPlayPageAgent);
    return QqStreamUrlFromPlayPage(net::Utf8ToAnsi(net::HttpRequestWinHttpCom(args)));
}

std::string FetchNetEaseStreamUrl(const OnlineHosts& hosts, std::string_view id) {
    return NetEaseStreamUrl(net::HttpRequestWinHttp(NetEasePlayerUrl(hosts, id)));
}

void SearchQqMusic(const OnlineHosts& hosts, std::string_view keyword, SearchSink& sink) {
    sink.ShowBusy();
    sink.ClearRows();
    for (const char* page : kQqPages) {
        const std::optional<net::JsonObject> reply = ParseQqSearchReply(FetchQqSearch(hosts, keyword, page));
        if (!reply) {
            base::log::Info("online") << "QQ search for " << keyword << ", page " << page << ": no usable reply";
            continue;
        }
        // Five rows per pass, also when the reply holds fewer songs.
        for (int k = 0; k < kQqRowsPerPass; ++k) {
            QqSong song = QqSongAt(*reply, k);
            std::string url = FetchQqStreamUrl(hosts, song.mid);
            sink.AddRow({std::move(song.title), std::move(song.singer), std::move(song.album), std::move(url)});
        }
    }
    sink.ShowDone(kSearchDoneText);
}

void SearchNetEase(const OnlineHosts& hosts, std::string_view keyword, SearchSink& sink) {
    sink.ShowBusy();
    const std::vector<NetEaseSong> songs = ParseNetEaseSongs(FetchNetEaseSearch(hosts, keyword));
    if (songs.empty()) base::log::Info("online") << "NetEase search for " << keyword << " found no songs";
    for (size_t i = 0; i < songs.size(); ++i) {
        sink.AddRow({std::to_string(i + 1), songs[i].name, songs[i].artist, songs[i].id});
    }
    sink.ShowDone(kSearchDoneText);
}

void SearchKugouProxy(const OnlineHosts& hosts, std::string_view keyword, SearchSink& sink) {
    sink.ShowBusy();
    sink.ClearRows();
    if (hosts.proxy.empty()) {
        sink.ShowDone(kProxyUnsetText);
        return;
    }
    const std::vector<ProxySong> songs = ParseProxySongs(FetchProxySearch(hosts, keyword));
    if (songs.empty()) base::log::Info("online") << "proxy search for " << keyword << " found no songs";
    for (size_t k = 0; k < songs.size(); ++k) {
        const ProxySong& song = songs[k];
        sink.AddRow(
            {std::to_string(k), song.title, song.author, song.url.empty() ? std::string(kNoDownloadLink) : song.url});
    }
    sink.ShowDone(kSearchDoneText);
}

void SearchAllEngines(const OnlineHosts& hosts, std::string_view keyword, SearchSink& sink) {
    // NetEase: always three rows; a failed search gives rows with empty cells.
    net::JsonObject netEase;
    netEase.Parse(FetchNetEaseSearch(hosts, keyword));
    for (int k = 0; k < kRowsPerEngine; ++k) {
        NetEaseSong song = NetEaseSongAt(netEase, k);
        std::string url = FetchNetEaseStreamUrl(hosts, song.id);
        sink.AddRow({std::move(song.name), std::move(song.artist), std::move(url), std::string(kNetEaseSource)});
    }

    // QQ Music: first page only; three rows unless the search failed.
    if (const std::optional<net::JsonObject> reply = ParseQqSearchReply(FetchQqSearch(hosts, keyword, "0"))) {
        for (int k = 0; k < kRowsPerEngine; ++k) {
            QqSong song = QqSongAt(*reply, k);
            std::string url = FetchQqStreamUrl(hosts, song.mid);
            sink.AddRow({std::move(song.title), std::move(song.singer), std::move(url), std::string(kQqSource)});
        }
    }

    // Proxy: up to three rows; an empty URL stays empty here.
    for (ProxySong& song : ParseProxySongs(FetchProxySearch(hosts, keyword), kRowsPerEngine)) {
        sink.AddRow({std::move(song.title), std::move(song.author), std::move(song.url), std::string(kProxySource)});
    }
    sink.ShowDone(kSearchDoneText);
}

std::string QqM800Url(std::string_view url) {
    return net::ReplacePairs(url, {{"/C400", "/M800"}, {".m4a?", ".mp3?"}, {"fromtag=38", "fromtag=53"}});
}

std::string DowngradeQqSongUrl(std::string_view url) {
    return net::ReplacePairs(url, {{"/C400", "/M500"}, {".m4a?", ".mp3?"}, {"fromtag=38", "fromtag=53"}});
}

std::string UpgradeQqSongUrl(std::string_view url) {
    std::string m800 = QqM800Url(url);
    if (GetRemoteFileSize(m800) < 1000000) return DowngradeQqSongUrl(url);
    return m800;
}

int64_t GetRemoteFileSize(std::string_view url) {
    // A HEAD request: the length without the body.
    net::WinHttpComArgs args;
    args.url = std::string(url);
    args.method = net::kHttpHead;
    net::HttpRequestWinHttpCom(args);
    if (args.status == 0) return 0;
    for (std::string_view line : net::SplitText(args.responseHeaders, "\r\n")) {
        if (!net::EqualsIgnoreCase(net::HeaderLineName(line), "Content-Length")) continue;
        const std::string value = net::HeaderLineValue(line);
        int64_t size = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
        return error == std::errc() && end == value.data() + value.size() && size > 0 ? size : 0;
    }
    return 0;
}

}  // namespace online
