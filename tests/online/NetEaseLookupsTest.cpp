// NetEase lyric and cover lookups: the reply readers on hand-written
// replies, and the whole lookups against a fake service on 127.0.0.1.
#include "online/NetEaseLookups.h"

#include "../net/ScriptedServer.h"
#include "LrcByRescanning.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_net::Request;
using testing_net::ScriptedServer;
using testing_net::SimpleReply;

// A search reply with two songs; every reader and lookup below must take the first id, 186016.
constexpr const char* kSearchTwoHits =
    R"({"result":{"songs":[{"id":186016,"name":"晴天"},{"id":5,"name":"other"}],"songCount":2},"code":200})";

TEST(NetEaseReplies, SongIdIsTheFirstHitAndOnlyAPlainNumber) {
    struct Case {
        const char* reply;
        const char* id;
    };
    // The id must be a plain number. An id given as a string containing other characters yields
    // empty, as do no songs, an empty list or text that is not JSON.
    const Case cases[] = {
        {kSearchTwoHits, "186016"},
        {R"({"result":{"songCount":0},"code":200})", ""},
        {R"({"result":{"songs":[]}})", ""},
        {R"({"result":{"songs":[{"id":"1&x=/../2"}]}})", ""},
        {"not json", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(online::SongIdFromSearchReply(c.reply), c.id) << c.reply;
}

TEST(NetEaseReplies, LyricLines) {
    struct Case {
        const char* name;
        const char* reply;
        const char* lrc;
    };
    // In the expected text each \n escape becomes CR LF, while the reply's \" and \t escapes are
    // kept as written, backslash included.
    const Case cases[] = {
        // An empty karaoke part keeps the translated lines.
        {"translated kept",
         R"({"lrc":{"version":3,"lyric":"[00:01.00]第一句\n[00:02.50]second \"q\" \t\n"},"klyric":{"version":0},"tlyric":{"version":1,"lyric":"[00:01.00]译文\n"},"code":200})",
         "[00:01.00]第一句\r\n[00:02.50]second \\\"q\\\" \\t\r\n[00:01.00]译文\r\n"},
        // A karaoke part drops itself and the translation behind it.
        {"karaoke cut",
         R"({"lrc":{"version":3,"lyric":"[00:01.00]a\n"},"klyric":{"version":2,"lyric":"[1,2]k\n"},"tlyric":{"version":1,"lyric":"[00:01.00]t\n"},"code":200})",
         "[00:01.00]a\r\n"},
        {"no bracket", R"({"lrc":{"lyric":"just text\n"},"code":200})", ""},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(online::LrcFromLyricReply(c.reply), c.lrc) << c.name;
}

// LrcByRescanning is the reference. Every reply, including stray backslashes, escapes in either
// case, brackets that never close, broken UTF-8 and empty input, must give byte-identical output
// from the one-pass converter.
TEST(NetEaseReplies, LyricConversionGivesWhatRescanningGave) {
    const std::string replies[] = {
        R"({"lrc":{"version":3,"lyric":"[ti:晴天]\n[00:01.00]第一句\n[00:02.50]second \"q\" \t\n[00:03]\n"},"klyric":{"version":0},"tlyric":{"version":1,"lyric":"[00:01.00]译文\n"},"code":200})",
        R"({"lrc":{"lyric":"[00:01.00]a\n"},"klyric":{"version":2,"lyric":"[1,2]k\n"},"tlyric":{"lyric":"[00:01.00]t\n"},"code":200})",
        // Backslashes before the escape, and escapes in either letter case.
        R"({"lrc":{"lyric":"[00:01]a\\\\nnb\n[00:02]\\\\\\nnnc\N[00:03]\\\nN\n[00:04]x\\n\n"},"code":200})",
        // A "[" that never reaches an escape, nested brackets, a real line feed.
        "[no escape here [00:01]inner\\n[00:02]before a\nline feed\\n[00:03]after\\n",
        std::string("[00:01]bad \xFF byte\\n[00:02]good\\n[00:03]\xE6\x99 cut\\n[00:04]\xE6\x99\xB4\\n"),
        "[\\n[[\\n]\\n\\n\\n",
        "no bracket\\n",
        "",
    };
    for (const std::string& reply : replies) {
        std::string expected;
        ASSERT_TRUE(testing_online::LrcByRescanning(reply, expected));
        EXPECT_EQ(online::LrcFromLyricReply(reply), expected) << reply;
    }
}

TEST(NetEaseReplies, LongLyricIsConvertedInOnePass) {
    // 150,000 lines: going over the gathered text per line would take
    // minutes here; one pass takes a fraction of a second.
    constexpr int kLines = 150000;
    std::string reply = R"({"lrc":{"version":3,"lyric":")";
    // Each line ends in one \n escape, so the output must hold exactly kLines CR LF pairs; i % 60
    // only varies the time tag.
    for (int i = 0; i < kLines; ++i) reply += "[00:" + std::to_string(i % 60) + ".00]第" + std::to_string(i) + "句\\n";
    reply += R"("},"klyric":{"version":0},"code":200})";
    const std::string lrc = online::LrcFromLyricReply(reply);
    size_t lines = 0;
    for (size_t at = lrc.find("\r\n"); at != std::string::npos; at = lrc.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(kLines));
    // rfind with position 0 checks that the output begins with these two lines.
    EXPECT_EQ(lrc.rfind("[00:0.00]第0句\r\n[00:1.00]第1句\r\n", 0), 0u);
    const std::string last = "\n[00:59.00]第149999句\r\n";
    // The last line is number 149999, whose time tag is 149999 % 60 = 59. The leading \n is the
    // end of the previous line's CR LF.
    EXPECT_EQ(lrc.substr(lrc.size() - last.size()), last);
}

TEST(NetEaseReplies, CoverUrlMustBeAWebAddress) {
    EXPECT_EQ(online::CoverUrlFromDetailReply(
                  R"({"songs":[{"album":{"blurPicUrl":"http://p1.example/c.jpg","companyId":0}}]})"),
              "http://p1.example/c.jpg");
    // A file address is not a web address, so the detail reader returns empty instead of the
    // blurPicUrl value.
    EXPECT_EQ(online::CoverUrlFromDetailReply(R"({"blurPicUrl":"file:///etc/passwd","companyId":0})"), "");
    EXPECT_EQ(online::CoverUrlFromDetailReply(R"({"songs":[]})"), "");
}

// One fake NetEase: search, lyric, detail and the picture itself.
class FakeNetEase {
public:
    // The handler captures this. Because server_ is declared after hosts and searchReply, both
    // exist before the server thread can call Answer.
    FakeNetEase() : server_([this](const Request& r) { return Answer(r); }) {
        hosts.netEase = "http://127.0.0.1:" + std::to_string(server_.port());
    }
    std::vector<Request> requests() const { return server_.requests(); }
    online::OnlineHosts hosts;
    std::string searchReply = kSearchTwoHits;

private:
    // Routes by target: any search, then only the exact lyric and detail URLs for id 186016, then
    // the picture. Everything else gets a 404, so a lookup that builds a different query gets
    // nothing back.
    testing_net::Reply Answer(const Request& r) {
        if (r.target.rfind("/api/search/pc?", 0) == 0) return SimpleReply("HTTP/1.1 200 OK", {}, searchReply);
        if (r.target == "/api/song/lyric?os=pc&id=186016&lv=-1&kv=-1&tv=-1")
            return SimpleReply("HTTP/1.1 200 OK", {},
                               R"({"lrc":{"lyric":"[00:01.00]晴天\n"},"klyric":{"version":0},"tlyric":{},"code":200})");
        if (r.target == "/api/song/detail/?id=186016&ids=%5B186016%5D")
            return SimpleReply("HTTP/1.1 200 OK", {},
                               R"({"blurPicUrl":")" + hosts.netEase + R"(/pic.jpg","companyId":0})");
        // The explicit length 7 keeps the embedded NUL, which checks that binary picture bytes
        // come back intact.
        if (r.target == "/pic.jpg") return SimpleReply("HTTP/1.1 200 OK", {}, std::string("\xFF\xD8\xFF\0pic", 7));
        return SimpleReply("HTTP/1.1 404 Not Found", {}, "missing");
    }
    ScriptedServer server_;
};

TEST(NetEaseLookups, LyricAndCoverOfTheFirstHit) {
    FakeNetEase fake;
    // The song name contains '&' and a space, which the search must encode. Afterwards
    // NetEaseSongId reports the id that this lookup found.
    EXPECT_EQ(online::FetchLyricsNetEase(fake.hosts, "晴天 a&b"), "[00:01.00]晴天\r\n");
    EXPECT_EQ(online::NetEaseSongId(), "186016");
    EXPECT_EQ(online::FetchCoverNetEase(fake.hosts, "晴天"), std::string("\xFF\xD8\xFF\0pic", 7));

    const auto requests = fake.requests();
    // Five requests in all across the lyric and cover lookups, the search coming first.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].method, "POST");
    // The name is percent-encoded so that "&" cannot cut the query.
    EXPECT_EQ(requests[0].target, "/api/search/pc?s=%E6%99%B4%E5%A4%A9%20a%26b&type=1");
    EXPECT_EQ(requests[1].method, "GET");
}

TEST(NetEaseLookups, NothingFoundGivesEmptyResults) {
    FakeNetEase fake;
    fake.searchReply = R"({"result":{"songCount":0},"code":200})";
    EXPECT_EQ(online::FetchLyricsNetEase(fake.hosts, "nobody"), "");
    EXPECT_EQ(online::NetEaseSongId(), "");
    EXPECT_EQ(online::FetchCoverNetEase(fake.hosts, "nobody"), "");
    EXPECT_EQ(fake.requests().size(), 2u);  // two searches, nothing more

    online::OnlineHosts down;
    // Nothing listens on loopback port 1, so the cover lookup's connection fails and it returns
    // empty.
    down.netEase = "http://127.0.0.1:1";
    EXPECT_EQ(online::FetchCoverNetEase(down, "x"), "");
}

}  // namespace
