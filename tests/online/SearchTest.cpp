// The search workers against one fake service that answers every online
// host on 127.0.0.1 with hand-written replies.
#include "online/OnlineHosts.h"
#include "online/SearchReplies.h"
#include "online/SearchRequests.h"
#include "online/SearchWorkers.h"

#include "../net/ScriptedServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using testing_net::Reply;
using testing_net::Request;
using testing_net::ScriptedServer;
using testing_net::SimpleReply;

// Reads a whole fixture file in binary from ZARVO_FIXTURE_DIR/online. A missing file yields an
// empty string, which a worker would then treat as an unreadable reply.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(ZARVO_FIXTURE_DIR) + "/online/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// substr clamps to the text's length, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// What a worker handed over, in order.
class RecordingSink : public online::SearchSink {
public:
    // Every callback records an event under the mutex, because a worker may call from its own
    // thread; AddRow also keeps the row itself.
    void ShowBusy() override { Note("busy"); }
    void ClearRows() override { Note("clear"); }
    void AddRow(online::ResultRow row) override {
        std::lock_guard lock(mutex_);
        rows_.push_back(std::move(row));
        events_.push_back("row");
    }
    void ShowDone(std::string_view status) override { Note("done:" + std::string(status)); }

    // Both getters return copies taken under the lock, so a check never reads a vector while a
    // worker is appending to it.
    std::vector<online::ResultRow> rows() const {
        std::lock_guard lock(mutex_);
        return rows_;
    }
    std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    void Note(std::string event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    mutable std::mutex mutex_;
    std::vector<online::ResultRow> rows_;
    std::vector<std::string> events_;
};

// Replies by path prefix; anything unknown gets a 404.
struct FakeService {
    // std::map walks keys in sorted order, so if two prefixes matched one target, the one that
    // sorts first would answer.
    std::map<std::string, Reply> replies;
    // server is declared after replies, so the map is built before the server thread can call the
    // handler. Tests fill the map before starting a search, and the handler returns a copy of the
    // chosen reply.
    ScriptedServer server{[this](const Request& request) {
        for (const auto& [prefix, reply] : replies) {
            if (StartsWith(request.target, prefix)) return reply;
        }
        return SimpleReply("HTTP/1.1 404 Not Found", {}, "no such page");
    }};

    online::OnlineHosts Hosts() const {
        // Url("") gives the base address with no path, and all five host fields point at this one
        // server.
        const std::string base = server.Url("");
        return online::OnlineHosts{base, base, base, base, base};
    }
    std::vector<Request> RequestsTo(std::string_view prefix) const {
        std::vector<Request> found;
        for (const Request& r : server.requests()) {
            if (StartsWith(r.target, prefix)) found.push_back(r);
        }
        return found;
    }
};

// Each successful reply is UTF-8 text in one piece, built by SimpleReply with its Content-Length.
Reply Ok(std::string body) {
    return SimpleReply("HTTP/1.1 200 OK", {"Content-Type: text/plain; charset=utf-8"}, std::move(body));
}

// Path prefixes the workers request. Both the fake's routing and RequestsTo key on them.
constexpr const char* kQqSearchPath = "/soso/fcgi-bin/client_search_cp?";
constexpr const char* kQqPlayPath = "/v8/playsong.html?";
constexpr const char* kNetEaseSearchPath = "/api/search/pc?";
constexpr const char* kNetEasePlayerPath = "/api/song/enhance/player/url?";
constexpr const char* kProxyPath = "/music/";
// Stream URLs that the fixtures are expected to yield; tests compare them as text.
constexpr const char* kQqStream = "http://ws.stream.qqmusic.qq.com/C400MID.m4a?guid=1&vkey=ABC&uin=0&fromtag=38";
constexpr const char* kNetEaseStream = "http://m701.music.126.net/20261212/abc/jdymusic/obj/186016.mp3";

// Besides the three search paths, the player and play-page replies are needed, because rows carry
// stream URLs taken from them.
void ServeEverything(FakeService& fake) {
    fake.replies[kQqSearchPath] = Ok(Fixture("qq_search.jsonp"));
    fake.replies[kQqPlayPath] = Ok(Fixture("qq_playsong.html"));
    fake.replies[kNetEaseSearchPath] = Ok(Fixture("netease_search.json"));
    fake.replies[kNetEasePlayerPath] = Ok(Fixture("netease_player_url.json"));
    fake.replies[kProxyPath] = Ok(Fixture("proxy_search.json"));
}

TEST(SearchRequestsTest, UrlsAndBodiesPerService) {
    // Each field gets a distinct fake host, in the order netEase, qqSearch, qqPlay, proxy, mv, so
    // every expected URL shows which field its builder reads.
    online::OnlineHosts hosts{"http://ne", "https://qs", "https://qp", "http://px", "http://mv"};
    struct Case {
        std::string got, want;
    } cases[] = {
        {online::QqSearchUrl(hosts, "ab", "2"),
         "https://qs/soso/fcgi-bin/client_search_cp?ct=24&qqmusic_ver=1298&new_json=1&remoteplace=txt.yqq.center"
         "&searchid=47333670699582939&t=0&aggr=1&cr=1&catZhida=1&lossless=0&flag_qc=0&p=2&n=20&w=%61%62"},
        {online::QqPlayPageUrl(hosts, "0039Mn"),
         "https://qp/v8/playsong.html?ADTAG=newyqq.song&songmid=0039Mn#webchat_redirect"},
        {online::NetEaseSearchUrl(hosts, "晴天 a&b"), "http://ne/api/search/pc?s=%E6%99%B4%E5%A4%A9%20a%26b&type=1"},
        {online::NetEasePlayerUrl(hosts, "186016"),
         "http://ne/api/song/enhance/player/url?id=186016&ids=[186016]&br=3200000"},
        {online::ProxySearchUrl(hosts), "http://px/music/"},
        {online::ProxySearchBody("a-b.c d/e"), "input=a-b.c+d%2Fe&filter=name&type=kugou&page=1"},
        {online::MvSearchUrl(hosts, "晴天-#1 50%&b"), "http://mv/?keyword=%E6%99%B4%E5%A4%A9-%231%2050%25%26b"},
    };
    // The QQ keyword is percent-encoded byte by byte, letters included. The proxy body writes a
    // space as '+' and '/' as %2F but keeps '-' and '.'. The MV keyword escapes '#', '%', '&' and
    // the space, so none of them can cut the query.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(SearchRequestsTest, HostsFromSettingsKeepDefaultsForEmptyKeys) {
    // The reader returns empty for every key it does not name. An empty value keeps the built-in
    // default, and the trailing '/' on ProxyBase is trimmed.
    const online::OnlineHosts hosts = online::HostsFromSettings([](std::string_view key) -> std::string {
        if (key == "ProxyBase") return "http://127.0.0.1:9000/";
        if (key == "QqPlayBase") return "";
        return key == "NetEaseBase" ? "http://127.0.0.1:8000" : "";
    });
    EXPECT_EQ(hosts.netEase, "http://127.0.0.1:8000");
    EXPECT_EQ(hosts.qqSearch, "https://c.y.qq.com");
    EXPECT_EQ(hosts.qqPlay, "https://i.y.qq.com");
    EXPECT_EQ(hosts.proxy, "http://127.0.0.1:9000");
    // MvBase also reads as empty here, and the mv field comes out empty.
    EXPECT_EQ(hosts.mv, "");
}

TEST(SearchWorkersTest, QqSearchTwoPassesOfFiveRowsWithPlayPageUrls) {
    FakeService fake;
    ServeEverything(fake);
    RecordingSink sink;
    // The worker runs two search pages, p=1 and p=2, and fetches one play page for each of the
    // five rows per page.
    online::SearchQqMusic(fake.Hosts(), "晴天", sink);

    const auto searches = fake.RequestsTo(kQqSearchPath);
    ASSERT_EQ(searches.size(), 2u);
    EXPECT_EQ(searches[0].method, "GET");
    // The keyword appears percent-encoded in UTF-8 at the end of the query.
    EXPECT_NE(searches[0].target.find("&p=1&n=20&w=%E6%99%B4%E5%A4%A9"), std::string::npos);
    EXPECT_NE(searches[1].target.find("&p=2&n=20&w="), std::string::npos);

    const auto pages = fake.RequestsTo(kQqPlayPath);
    // Ten play pages for ten rows: five per search page, even when a page holds fewer songs.
    ASSERT_EQ(pages.size(), 10u);
    EXPECT_EQ(pages[0].target, "/v8/playsong.html?ADTAG=newyqq.song&songmid=0039MnYb0qxYhV");
    // Play pages are requested with this mobile browser User-Agent header.
    EXPECT_EQ(pages[0].Header("User-Agent"),
              "Mozilla/5.0 (Linux; Android 4.1.1; Nexus 7 Build/JRO03D) AppleWebKit/535.19 (KHTML, like)");
    EXPECT_EQ(pages[3].target, "/v8/playsong.html?ADTAG=newyqq.song&songmid=");  // beyond the reply's songs

    const auto rows = sink.rows();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0], (online::ResultRow{"晴天", "周杰伦", "叶惠美", kQqStream}));
    EXPECT_EQ(rows[2], (online::ResultRow{"Sunny \"Day\"", "A & B", "", kQqStream}));
    EXPECT_EQ(rows[4][0], "");
    // Both search pages get the same fixture, so the second pass repeats the first pass's rows,
    // and a row past the reply's songs has an empty name.
    EXPECT_EQ(rows[5], rows[0]);
    const auto events = sink.events();
    // The sink first receives the busy status, then the clear, before any row.
    EXPECT_EQ(events.front(), "busy");
    EXPECT_EQ(events[1], "clear");
    EXPECT_EQ(events.back(), "done:搜索完成！");
}

TEST(SearchWorkersTest, NetEaseSearchNumbersEverySongAndKeepsNamesIntact) {
    FakeService fake;
    ServeEverything(fake);
    RecordingSink sink;
    // The '&' in the name is sent as %26 and the spaces as %20. The search is a POST with the
    // keyword in the query and an empty body.
    online::SearchNetEase(fake.Hosts(), "晴天 & 雨", sink);

    const auto searches = fake.RequestsTo(kNetEaseSearchPath);
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].method, "POST");
    EXPECT_EQ(searches[0].target, "/api/search/pc?s=%E6%99%B4%E5%A4%A9%20%26%20%E9%9B%A8&type=1");
    EXPECT_EQ(searches[0].body, "");

    // Rows are numbered from 1. Quotes and backslashes in names reach the row unescaped, and a
    // song without artists has an empty artist.
    const std::vector<online::ResultRow> want = {
        {"1", "晴天", "周杰伦", "186016"},
        {"2", "Say \"Hi\" \\ bye", "Tom \"T\" Lee", "1824020871"},
        {"3", "无名", "", "33894312"},
    };
    EXPECT_EQ(sink.rows(), want);
    EXPECT_EQ(sink.events().back(), "done:搜索完成！");
}

TEST(SearchWorkersTest, NetEaseThirtySongsGiveThirtyNumberedRows) {
    // Builds a 30-song reply by hand. Row 30 must hold song index 29, whose id is 100 + 29 = 129.
    std::string reply = R"({"result":{"songs":[)";
    for (int i = 0; i < 30; ++i) {
        reply += (i ? "," : "") + std::string(R"({"name":"s)") + std::to_string(i) + R"(","id":)" +
                 std::to_string(100 + i) + R"(,"artists":[{"name":"a"}]})";
    }
    reply += "]}}";
    FakeService fake;
    fake.replies[kNetEaseSearchPath] = Ok(reply);
    RecordingSink sink;
    online::SearchNetEase(fake.Hosts(), "x", sink);
    const auto rows = sink.rows();
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[29], (online::ResultRow{"30", "s29", "a", "129"}));
}

TEST(SearchWorkersTest, ProxySearchStopsAtTheFirstNamelessSongAndMarksMissingLinks) {
    FakeService fake;
    ServeEverything(fake);
    RecordingSink sink;
    // The proxy search posts a form body with the XMLHttpRequest header. Its rows are numbered
    // from 0 and stop at the first song without a name, and a song without a link gets the
    // missing-link text in place of a URL.
    online::SearchKugouProxy(fake.Hosts(), "周杰伦 晴天", sink);

    const auto posts = fake.RequestsTo(kProxyPath);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].body, "input=%E5%91%A8%E6%9D%B0%E4%BC%A6+%E6%99%B4%E5%A4%A9&filter=name&type=kugou&page=1");
    EXPECT_EQ(posts[0].Header("X-Requested-With"), "XMLHttpRequest");

    const std::vector<online::ResultRow> want = {
        {"0", "晴天", "周杰伦", "http://fs.open.kugou.com/1/qingtian.mp3"},
        {"1", "晴天 (Live)", "周杰伦", "未获取到下载链接"},
    };
    EXPECT_EQ(sink.rows(), want);
    // The event list must be exact: busy, clear, one event per row, then the done status, with
    // nothing in between.
    EXPECT_EQ(sink.events(), (std::vector<std::string>{"busy", "clear", "row", "row", "done:搜索完成！"}));
}

TEST(SearchWorkersTest, ProxySearchWithoutConfiguredHostSaysSo) {
    RecordingSink sink;
    online::OnlineHosts hosts;
    // With no proxy host the worker ends with its not-configured status and adds no rows.
    hosts.proxy.clear();
    online::SearchKugouProxy(hosts, "x", sink);
    EXPECT_TRUE(sink.rows().empty());
    EXPECT_EQ(sink.events().back(), "done:未设置酷狗搜索服务地址！");
}

// Empty, garbled, failed and over-long replies: no rows, and the status
// says that the search failed.
TEST(SearchWorkersTest, UnreadableRepliesGiveNoRowsAndSayTheSearchFailed) {
    // The 9 << 20 bytes of padding, 9 MiB, put an otherwise readable reply past the cap, so the
    // worker refuses it.
    const Reply unreadable[] = {
        Ok(""),
        Ok("callback({\"data\":{\"song\":{\"list\":[{\"title\":\"x\""),
        Ok("<html>\xff\xfe garbage</html>"),
        SimpleReply("HTTP/1.1 500 Internal Server Error", {}, "{\"error\":true}"),
        SimpleReply("HTTP/1.1 404 Not Found", {}, "callback({\"data\":{}})"),
        // Readable, but past the cap of a search reply.
        Ok("callback({\"data\":{\"pad\":\"" + std::string(9 << 20, 'x') + "\"}})"),
    };
    for (const Reply& reply : unreadable) {
        FakeService fake;
        // The same bad reply is served on all three search paths. A fresh FakeService per case
        // keeps each case's request log separate.
        for (const char* path : {kQqSearchPath, kNetEaseSearchPath, kProxyPath}) fake.replies[path] = reply;
        RecordingSink qq, netEase, proxy;
        online::SearchQqMusic(fake.Hosts(), "x", qq);
        online::SearchNetEase(fake.Hosts(), "x", netEase);
        online::SearchKugouProxy(fake.Hosts(), "x", proxy);
        for (const RecordingSink* sink : {&qq, &netEase, &proxy}) {
            EXPECT_TRUE(sink->rows().empty());
            EXPECT_EQ(sink->events().back(), "done:搜索失败！");
        }
        // When the QQ search reply cannot be used, no play page is requested.
        EXPECT_TRUE(fake.RequestsTo(kQqPlayPath).empty());
    }
}

TEST(SearchWorkersTest, UnreachableServiceSaysTheSearchFailed) {
    online::OnlineHosts hosts;
    {
        // The fake service is destroyed at the end of this block, leaving hosts pointing at a port
        // where nothing answers.
        FakeService gone;
        hosts = gone.Hosts();
    }
    RecordingSink sink;
    online::SearchNetEase(hosts, "x", sink);
    EXPECT_TRUE(sink.rows().empty());
    EXPECT_EQ(sink.events().back(), "done:搜索失败！");
}

// An answer without songs is a search that found nothing, not a failure;
// so is a QQ search of which one page answered.
TEST(SearchWorkersTest, NothingFoundIsStillADoneSearch) {
    FakeService fake;
    fake.replies[kNetEaseSearchPath] = Ok(R"({"result":{"songCount":0},"code":200})");
    fake.replies[kProxyPath] = Ok(R"({"data":[]})");
    // Only the QQ search's status is checked here, not its rows.
    fake.replies[std::string(kQqSearchPath)] = Ok("callback({\"data\":{\"song\":{\"list\":[]}}})");
    RecordingSink qq, netEase, proxy;
    online::SearchNetEase(fake.Hosts(), "x", netEase);
    online::SearchKugouProxy(fake.Hosts(), "x", proxy);
    online::SearchQqMusic(fake.Hosts(), "x", qq);
    for (const RecordingSink* sink : {&netEase, &proxy, &qq}) EXPECT_EQ(sink->events().back(), "done:搜索完成！");
    EXPECT_TRUE(netEase.rows().empty());
    EXPECT_TRUE(proxy.rows().empty());
}

TEST(SearchWorkersTest, CombinedEngineGivesNetEaseThenQqThenProxyRows) {
    FakeService fake;
    ServeEverything(fake);
    RecordingSink sink;
    // Rows arrive NetEase first, then QQ, then the proxy. That is three NetEase rows with stream
    // URLs from the player endpoint, three QQ rows from one search page and two proxy rows, with
    // column 3 naming the engine.
    online::SearchAllEngines(fake.Hosts(), "晴天", sink);

    const auto rows = sink.rows();
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], (online::ResultRow{"晴天", "周杰伦", kNetEaseStream, "网易音乐"}));
    EXPECT_EQ(rows[2], (online::ResultRow{"无名", "", kNetEaseStream, "网易音乐"}));
    EXPECT_EQ(rows[3], (online::ResultRow{"晴天", "周杰伦", kQqStream, "QQ音乐"}));
    EXPECT_EQ(rows[5][3], "QQ音乐");
    EXPECT_EQ(rows[6], (online::ResultRow{"晴天", "周杰伦", "http://fs.open.kugou.com/1/qingtian.mp3", "酷狗音乐"}));
    // In combined rows a proxy song without a link has an empty URL, not the missing-link text.
    EXPECT_EQ(rows[7], (online::ResultRow{"晴天 (Live)", "周杰伦", "", "酷狗音乐"}));
    // The combined search neither shows the busy status nor empties the list itself.
    EXPECT_EQ(sink.events().front(), "row");
    EXPECT_EQ(sink.events().back(), "done:搜索完成！");

    const auto players = fake.RequestsTo(kNetEasePlayerPath);
    // One player request per NetEase song and one play page per QQ row, with a single QQ search at
    // p=0.
    ASSERT_EQ(players.size(), 3u);
    EXPECT_EQ(players[0].target, "/api/song/enhance/player/url?id=186016&ids=[186016]&br=3200000");
    const auto qq = fake.RequestsTo(kQqSearchPath);
    ASSERT_EQ(qq.size(), 1u);
    EXPECT_NE(qq[0].target.find("&p=0&n=20&w="), std::string::npos);
    EXPECT_EQ(fake.RequestsTo(kQqPlayPath).size(), 3u);
}

TEST(SearchWorkersTest, CombinedEngineAfterFailedSearchesKeepsThreeEmptyNetEaseRows) {
    FakeService fake;  // every request gets a 404
    RecordingSink sink;
    online::SearchAllEngines(fake.Hosts(), "x", sink);
    const auto rows = sink.rows();
    ASSERT_EQ(rows.size(), 3u);
    // Even with every search failing, the combined search still requests three player URLs and
    // adds three empty NetEase rows, then ends with the failure status.
    for (const auto& row : rows) EXPECT_EQ(row, (online::ResultRow{"", "", "", "网易音乐"}));
    EXPECT_EQ(fake.RequestsTo(kNetEasePlayerPath).size(), 3u);
    EXPECT_EQ(sink.events().back(), "done:搜索失败！");

    // One engine answering is enough for a done search.
    fake.replies[kProxyPath] = Ok(Fixture("proxy_search.json"));
    RecordingSink partly;
    online::SearchAllEngines(fake.Hosts(), "x", partly);
    // Five rows: the three empty NetEase rows plus the two proxy rows.
    EXPECT_EQ(partly.rows().size(), 5u);
    EXPECT_EQ(partly.events().back(), "done:搜索完成！");
}

TEST(SearchWorkersTest, SearchesRunningAtOnceEachFillTheirOwnRows) {
    FakeService fake;
    ServeEverything(fake);
    RecordingSink qq, netEase, proxy, all;
    const online::OnlineHosts hosts = fake.Hosts();
    // Four workers share one server at once. Each sink must end with its own exact row count, so
    // no rows cross between searches.
    std::thread a([&] { online::SearchQqMusic(hosts, "a", qq); });
    std::thread b([&] { online::SearchNetEase(hosts, "b", netEase); });
    std::thread c([&] { online::SearchKugouProxy(hosts, "c", proxy); });
    std::thread d([&] { online::SearchAllEngines(hosts, "d", all); });
    a.join();
    b.join();
    c.join();
    d.join();
    EXPECT_EQ(qq.rows().size(), 10u);
    EXPECT_EQ(netEase.rows().size(), 3u);
    EXPECT_EQ(proxy.rows().size(), 2u);
    EXPECT_EQ(all.rows().size(), 8u);
}

TEST(QqSongUrlTest, UpgradeProbesTheM800FormAndFallsBackToM500) {
    // The boundary lies between these two lengths: 1000000 keeps the M800 form, while 999999 or a
    // reply with no Content-Length falls back to M500.
    const std::string small = "HTTP/1.1 200 OK\r\nContent-Length: 999999\r\n\r\n";
    const std::string large = "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n";
    const std::string none = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
    struct Case {
        std::string head;
        std::string wantPrefix;
    } cases[] = {{large, "/M800x.mp3?"}, {small, "/M500x.mp3?"}, {none, "/M500x.mp3?"}};
    for (const Case& c : cases) {
        // Each reply is one header block followed by a close, which is all the HEAD probe reads.
        ScriptedServer server([&](const Request&) { return Reply{{{c.head, {}}}, true}; });
        const std::string url = server.Url("/C400x.m4a?vkey=1&fromtag=38");
        const std::string got = online::UpgradeQqSongUrl(url);
        EXPECT_EQ(got, server.Url(c.wantPrefix + "vkey=1&fromtag=53"));
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].method, "HEAD");
        // Only the M800 form is probed, with a single HEAD request. In every result .m4a becomes
        // .mp3 and fromtag=38 becomes 53.
        EXPECT_EQ(server.requests()[0].target, "/M800x.mp3?vkey=1&fromtag=53");
    }
    // A URL without the markers is probed and comes back unchanged.
    ScriptedServer server([&](const Request&) { return Reply{{{small, {}}}, true}; });
    // A URL without these markers is still probed but comes back unchanged.
    EXPECT_EQ(online::UpgradeQqSongUrl(server.Url("/plain.mp3")), server.Url("/plain.mp3"));
    // An unreachable host gives a size of 0.
    EXPECT_EQ(online::GetRemoteFileSize("http://127.0.0.1:1/none"), 0);
}

TEST(SearchRepliesTest, StreamUrlsAreCutFromTheirMarkers) {
    EXPECT_EQ(online::QqStreamUrlFromPlayPage(Fixture("qq_playsong.html")), kQqStream);
    EXPECT_EQ(online::QqStreamUrlFromPlayPage("<html>no url</html>"), "");
    EXPECT_EQ(online::NetEaseStreamUrl(Fixture("netease_player_url.json")), kNetEaseStream);
    // A null url in the player reply gives an empty stream URL.
    EXPECT_EQ(online::NetEaseStreamUrl(R"({"data":[{"id":1,"url":null,"br":0}]})"), "");
}

}  // namespace
