/*
 * Runs the online searches end to end on the calling thread. Each search fetches its service's
 * reply through one of three HTTP helpers and turns a bad status into a failure text. It then
 * parses the reply with the SearchReplies readers and hands rows to the sink between ShowBusy and
 * ShowDone. Answered is the one place where a failed or unreadable reply is logged, and the end
 * status depends on whether any request of the search was answered. Stream URLs cost one more
 * request per row, and the QQ URL form is chosen by the Content-Length of a HEAD request.
 */
#include "online/SearchWorkers.h"

#include "base/Log.h"
#include "net/HttpCommon.h"
#include "net/HttpRequest.h"
#include "net/TextHelpers.h"
#include "net/UrlHelpers.h"
#include "online/SearchReplies.h"
#include "online/SearchRequests.h"

#include <charconv>

namespace online {

namespace {

// QqSearchUrl asks for 20 songs per page, but only this many rows of each page are shown.
constexpr int kQqRowsPerPass = 5;
constexpr char const* kQqPages[] = {"1", "2"};
constexpr int kRowsPerEngine = 3;

// A search reply, and why the request failed ("" when an answer came).
struct Fetched {
    std::string text;
    std::string failure;
};

// "HTTP 404" for a status outside 2xx, "no reply" for none; "" for success.
std::string StatusFailure(int status) {
    // Status 0 is read as no response at all; 204 gives "", and 404 gives "HTTP 404".
    if (status == 0) return "no reply";
    return status >= 200 && status <= 299 ? std::string() : "HTTP " + std::to_string(status);
}

// The same for a response header block: "HTTP 404 Not Found".
std::string HeadFailure(std::string_view head) {
    const std::string status = net::http::StatusTextOf(head);
    if (status.empty()) return "no reply";
    // Only the first digit is checked, so "204 No Content" is success and "404 Not Found" gives
    // "HTTP 404 Not Found".
    return status.front() == '2' ? std::string() : "HTTP " + status;
}

Fetched FetchQqSearch(const OnlineHosts& hosts, std::string_view keyword, std::string_view page) {
    net::WinInetArgs args;
    args.url = QqSearchUrl(hosts, keyword, page);
    // The status comes from the header block that the request leaves in args.responseHeaders.
    Fetched reply{net::Utf8ToAnsi(net::HttpRequestWinInet(args)), {}};
    reply.failure = HeadFailure(args.responseHeaders);
    return reply;
}

Fetched FetchNetEaseSearch(const OnlineHosts& hosts, std::string_view keyword) {
    net::WinHttpArgs args;
    args.url = NetEaseSearchUrl(hosts, keyword);
    args.method = net::kHttpPost;
    Fetched reply{net::Utf8ToAnsi(net::HttpRequestWinHttp(args)), {}};
    // The status text is the response's ("200 OK") or a numbered error.
    if (args.statusText.empty() || args.statusText.front() != '2') reply.failure = args.statusText;
    return reply;
}

Fetched FetchProxySearch(const OnlineHosts& hosts, std::string_view keyword) {
    net::WinHttpComArgs args;
    args.url = ProxySearchUrl(hosts);
    args.method = net::kHttpPost;
    args.body = ProxySearchBody(keyword);
    args.headers = std::string(kProxyRequestHeader);
    Fetched reply{net::Utf8BytesToText(net::HttpRequestWinHttpCom(args)), {}};
    reply.failure = StatusFailure(args.status);
    return reply;
}

// Notes a request that got no readable answer; false then.
bool Answered(const Fetched& reply, bool readable, std::string_view what, std::string_view keyword) {
    // Callers skip parsing when failure is set, so readable is false then too. The log gives the
    // HTTP failure when there is one and otherwise blames the JSON.
    if (reply.failure.empty() && readable) return true;
    base::log::Warning("online") << what << " for " << keyword
                                 << " failed: " << (reply.failure.empty() ? "the reply is not JSON" : reply.failure);
    return false;
}

std::string_view EndText(bool answered) { return answered ? kSearchDoneText : kSearchFailedText; }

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
    bool answered = false;
    // Each page is asked on its own. A page that fails is logged and skipped, and the search still
    // ends as done when the other page answered.
    for (const char* page : kQqPages) {
        const Fetched fetched = FetchQqSearch(hosts, keyword, page);
        const std::optional<net::JsonObject> reply =
            fetched.failure.empty() ? ParseQqSearchReply(fetched.text) : std::nullopt;
        if (!Answered(fetched, reply.has_value(), "QQ search, page " + std::string(page), keyword)) continue;
        answered = true;
        // Five rows per pass, also when the reply holds fewer songs.
        for (int k = 0; k < kQqRowsPerPass; ++k) {
            // Each row costs one play-page request for its mid, so a search with both pages
            // answered makes up to twelve requests: two pages and ten play pages.
            QqSong song = QqSongAt(*reply, k);
            std::string url = FetchQqStreamUrl(hosts, song.mid);
            sink.AddRow({std::move(song.title), std::move(song.singer), std::move(song.album), std::move(url)});
        }
    }
    sink.ShowDone(EndText(answered));
}

void SearchNetEase(const OnlineHosts& hosts, std::string_view keyword, SearchSink& sink) {
    sink.ShowBusy();
    const Fetched fetched = FetchNetEaseSearch(hosts, keyword);
    const std::optional<std::vector<NetEaseSong>> songs =
        fetched.failure.empty() ? ParseNetEaseSongs(fetched.text) : std::nullopt;
    // Unlike the QQ search, a failure here ends the search at once, with no rows added.
    if (!Answered(fetched, songs.has_value(), "NetEase search", keyword)) {
        sink.ShowDone(kSearchFailedText);
        return;
    }
    // An empty list is still a success: the reply parsed but held no songs.
    if (songs->empty()) base::log::Info("online") << "NetEase search for " << keyword << " found no songs";
    for (size_t i = 0; i < songs->size(); ++i) {
        const NetEaseSong& song = (*songs)[i];
        // Positions count from 1 here ("1", "2", ...), whereas the proxy rows count from 0.
        sink.AddRow({std::to_string(i + 1), song.name, song.artist, song.id});
    }
    sink.ShowDone(kSearchDoneText);
}

void SearchKugouProxy(const OnlineHosts& hosts, std::string_view keyword, SearchSink& sink) {
    sink.ShowBusy();
    sink.ClearRows();
    // Without a proxy host no request is made; the list has already been emptied.
    if (hosts.proxy.empty()) {
        sink.ShowDone(kProxyUnsetText);
        return;
    }
    const Fetched fetched = FetchProxySearch(hosts, keyword);
    const std::optional<std::vector<ProxySong>> songs =
        fetched.failure.empty() ? ParseProxySongs(fetched.text) : std::nullopt;
    if (!Answered(fetched, songs.has_value(), "proxy search", keyword)) {
        sink.ShowDone(kSearchFailedText);
        return;
    }
    if (songs->empty()) base::log::Info("online") << "proxy search for " << keyword << " found no songs";
    for (size_t k = 0; k < songs->size(); ++k) {
        const ProxySong& song = (*songs)[k];
        sink.AddRow(
            {std::to_string(k), song.title, song.author, song.url.empty() ? std::string(kNoDownloadLink) : song.url});
    }
    sink.ShowDone(kSearchDoneText);
}

void SearchAllEngines(const OnlineHosts& hosts, std::string_view keyword, SearchSink& sink) {
    // NetEase: always three rows; a failed search gives rows with empty cells.
    const Fetched netEaseReply = FetchNetEaseSearch(hosts, keyword);
    net::JsonObject netEase;
    // When the request failed, Parse is never called and netEase stays an empty object, so the
    // rows below read empty names, artists and ids.
    const bool netEaseRead = netEaseReply.failure.empty() && netEase.Parse(netEaseReply.text);
    // answered starts from the NetEase result. QQ or the proxy may set it later, so one answering
    // service is enough for a done status.
    bool answered = Answered(netEaseReply, netEaseRead, "NetEase search", keyword);
    for (int k = 0; k < kRowsPerEngine; ++k) {
        NetEaseSong song = NetEaseSongAt(netEase, k);
        // Each row costs one player-URL request for the id it read.
        std::string url = FetchNetEaseStreamUrl(hosts, song.id);
        sink.AddRow({std::move(song.name), std::move(song.artist), std::move(url), std::string(kNetEaseSource)});
    }

    // QQ Music: first page only; three rows unless the search failed.
    const Fetched qqReply = FetchQqSearch(hosts, keyword, "0");
    const std::optional<net::JsonObject> qq = qqReply.failure.empty() ? ParseQqSearchReply(qqReply.text) : std::nullopt;
    if (Answered(qqReply, qq.has_value(), "QQ search", keyword)) {
        answered = true;
        for (int k = 0; k < kRowsPerEngine; ++k) {
            QqSong song = QqSongAt(*qq, k);
            std::string url = FetchQqStreamUrl(hosts, song.mid);
            sink.AddRow({std::move(song.title), std::move(song.singer), std::move(url), std::string(kQqSource)});
        }
    }

    // Proxy, when one is set up: up to three rows; an empty URL stays empty here.
    if (!hosts.proxy.empty()) {
        const Fetched proxyReply = FetchProxySearch(hosts, keyword);
        std::optional<std::vector<ProxySong>> songs =
            proxyReply.failure.empty() ? ParseProxySongs(proxyReply.text, kRowsPerEngine) : std::nullopt;
        if (Answered(proxyReply, songs.has_value(), "proxy search", keyword)) {
            answered = true;
            for (ProxySong& song : *songs) {
                sink.AddRow(
                    {std::move(song.title), std::move(song.author), std::move(song.url), std::string(kProxySource)});
            }
        }
    }
    sink.ShowDone(EndText(answered));
}

std::string QqM800Url(std::string_view url) {
    return net::ReplacePairs(url, {{"/C400", "/M800"}, {".m4a?", ".mp3?"}, {"fromtag=38", "fromtag=53"}});
}

std::string DowngradeQqSongUrl(std::string_view url) {
    return net::ReplacePairs(url, {{"/C400", "/M500"}, {".m4a?", ".mp3?"}, {"fromtag=38", "fromtag=53"}});
}

std::string UpgradeQqSongUrl(std::string_view url) {
    std::string m800 = QqM800Url(url);
    // A failed HEAD request reads as size 0 and so also picks the M500 form. For example, 850000
    // bytes gives M500 and 3500000 gives M800.
    if (GetRemoteFileSize(m800) < 1000000) return DowngradeQqSongUrl(url);
    return m800;
}

int64_t GetRemoteFileSize(std::string_view url) {
    // A HEAD request: the length without the body.
    net::WinHttpComArgs args;
    args.url = std::string(url);
    args.method = net::kHttpHead;
    net::HttpRequestWinHttpCom(args);
    // Status 0 means no response, so there are no headers to read.
    if (args.status == 0) return 0;
    for (std::string_view line : net::SplitText(args.responseHeaders, "\r\n")) {
        // The header name is compared ignoring case. The first Content-Length line decides, and
        // later ones are never read.
        if (!net::EqualsIgnoreCase(net::HeaderLineName(line), "Content-Length")) continue;
        const std::string value = net::HeaderLineValue(line);
        int64_t size = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
        // The whole value must be digits that fit int64_t and be above 0: "12345" gives 12345,
        // while "12x", "" or "0" give 0.
        return error == std::errc() && end == value.data() + value.size() && size > 0 ? size : 0;
    }
    return 0;
}

}  // namespace online
