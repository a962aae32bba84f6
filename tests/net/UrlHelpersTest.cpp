/*
 * Checks the URL and header helpers by exact output: the host with and without its port, the port
 * and the path from varied URLs. It also checks header-line and cookie-name parsing, cookie
 * merging (including its effect on both in/out strings) and de-duplicating splits.
 */
#include "net/UrlHelpers.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlHelpersTest, UrlParts) {
    struct Case {
        const char* url;
        const char* host;
        const char* hostWithPort;
        int port;
        const char* path;
    };
    // Hosts come back lower-cased while paths keep their case, and a missing scheme defaults to
    // port 80. Credentials are dropped and bracketed IPv6 hosts keep their brackets. A query or
    // fragment right after the host gets a leading '/'. An out-of-range 99999 stays in the
    // host-with-port text, yet the port falls back to 80.
    const Case cases[] = {
        {"https://Music.Example.COM:8443/Path/A?Q=B", "music.example.com", "music.example.com:8443", 8443,
         "/Path/A?Q=B"},
        {"HTTPS://x.org", "x.org", "x.org", 443, "/"},
        {"http://x.org", "x.org", "x.org", 80, "/"},
        {"Host.Org/a:b", "host.org", "host.org", 80, "/a:b"},
        {"host.org:81", "host.org", "host.org:81", 81, "/"},
        {"http://user:pw@h.org:8080/p", "h.org", "h.org:8080", 8080, "/p"},
        {"http://[::1]:9000/x", "[::1]", "[::1]:9000", 9000, "/x"},
        {"https://[fe80::1]/", "[fe80::1]", "[fe80::1]", 443, "/"},
        {"http://h.org?q=1", "h.org", "h.org", 80, "/?q=1"},
        {"http://h.org/play#frag", "h.org", "h.org", 80, "/play#frag"},
        {"http://h.org:99999/", "h.org", "h.org:99999", 80, "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::UrlGetHost(c.url), c.host) << c.url;
        EXPECT_EQ(net::UrlGetHost(c.url, true), c.hostWithPort) << c.url;
        EXPECT_EQ(net::UrlGetPort(c.url), c.port) << c.url;
        EXPECT_EQ(net::UrlGetPath(c.url), c.path) << c.url;
    }
}

TEST(UrlHelpersTest, HeaderLinesAndCookieNames) {
    EXPECT_EQ(net::HeaderLineName(" Location : http://a:1/b "), "Location");
    EXPECT_EQ(net::HeaderLineValue(" Location : http://a:1/b "), "http://a:1/b");
    EXPECT_EQ(net::HeaderLineName("no colon"), "");
    EXPECT_EQ(net::HeaderLineValue("no colon"), "");
    // A cookie name is cut at the first '=' and trimmed of spaces; a cookie without '=' is all
    // name.
    EXPECT_EQ(net::CookieName("  sid =abc=d"), "sid");
    EXPECT_EQ(net::CookieName(" flag "), "flag");
    EXPECT_TRUE(net::FindCookieByName({"a=1", " b =2"}, "b"));
    // Name lookup is case-sensitive, so "A" does not find "a".
    EXPECT_FALSE(net::FindCookieByName({"a=1"}, "A"));
    EXPECT_FALSE(net::FindCookieByName({}, "a"));
}

TEST(UrlHelpersTest, MergeCookies) {
    struct Case {
        std::string kept;
        std::string received;
        std::string merged;
        std::string receivedAfter;
    };
    // Received cookies lead the merged result and override kept ones of the same name. Values of
    // "deleted" and repeated names are dropped, and among kept duplicates the first value wins.
    // The received string comes back with the spaces around each ';' removed.
    const Case cases[] = {
        {"a=1; b=2", "b=3; c=deleted", "b=3; a=1", "b=3;c=deleted"},
        {"", "x=1; y=deleted; x=1 ; z=2", "x=1; z=2", "x=1;y=deleted;x=1;z=2"},
        {"a=0; c=3", "a=1; b=2", "a=1; b=2; c=3", "a=1;b=2"},
        {"a=1; a=2", "", "a=1", ""},
        {"", "", "", ""},
    };
    for (auto c : cases) {
        std::string kept = c.kept;
        std::string received = c.received;
        EXPECT_EQ(net::MergeCookies(kept, received), c.merged) << c.kept << " + " << c.received;
        EXPECT_EQ(kept, c.merged);
        EXPECT_EQ(received, c.receivedAfter);
    }
}

TEST(UrlHelpersTest, SplitUnique) {
    // Without a separator the text is split per character, with UTF-8 multi-byte characters kept
    // whole. First occurrences keep their original order.
    EXPECT_EQ(net::SplitUnique("a,b,a,c", ","), "a,b,c");
    EXPECT_EQ(net::SplitUnique("aaba"), "ab");
    EXPECT_EQ(net::SplitUnique("中a中"), "中a");
    EXPECT_EQ(net::SplitUnique("x; y; x", "; "), "x; y");
}

}  // namespace
