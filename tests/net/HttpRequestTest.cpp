// The three request routines against scripted servers on 127.0.0.1.
#include "net/HttpRequest.h"
#include "net/curl/Transfer.h"

#include "AllocationMeter.h"
#include "ScriptedServer.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testing_net::Reply;
using testing_net::Request;
using testing_net::ScriptedServer;
using testing_net::SimpleReply;
using testing_net::Step;

// Builds a complete deflate stream of data in one call. windowBits picks the wrapper as zlib
// defines it: 31 gives gzip, 15 gives the zlib wrapper and -15 gives raw deflate with no wrapper,
// which is how one helper serves the gzip, deflate and raw cases below.
std::string Compress(std::string_view data, int windowBits) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound plus some slack leaves room for the whole stream, so the single Z_FINISH call
    // can finish it; the string is then cut down to total_out.
    std::string out(deflateBound(&z, data.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Reflects the request back as "METHOD target body", so a test can tell from the page alone what
// reached the server. For example, a GET of /g with an empty body gives "GET /g " with a trailing
// space.
Reply Echo(const Request& r) {
    return SimpleReply("HTTP/1.1 200 OK", {"Content-Type: text/plain"}, r.method + " " + r.target + " " + r.body);
}

// Decimal port text, used to build the expected Host value and the proxy address.
std::string Port(const ScriptedServer& s) { return std::to_string(s.port()); }

// Pins the exact bytes each routine writes, header order included, so any added, dropped or
// reordered header fails here. All three calls share one server, so requests() lists them in call
// order.
TEST(HttpRequestTest, ExactRequestBytesPerRoutine) {
    ScriptedServer server([](const Request&) { return SimpleReply("HTTP/1.1 200 OK", {}, "ok"); });
    const std::string host = "127.0.0.1:" + Port(server);

    net::WinHttpArgs winHttp;
    winHttp.url = server.Url("/p?q=1");
    winHttp.method = net::kHttpPost;
    winHttp.cookies = "x=1";
    winHttp.headers = "X-Extra: 1";
    // The caller's extra header must come right after Host and ahead of the defaults.
    EXPECT_EQ(net::HttpRequestWinHttp(winHttp), "ok");

    net::WinInetArgs winInet;
    winInet.url = server.Url("/p?q=1");
    winInet.cookies = "x=1";
    EXPECT_EQ(net::HttpRequestWinInet(winInet), "ok");
    // The WinInet routine writes the headers it built back into winInet.headers. Its Referer is
    // the request's own URL.
    EXPECT_EQ(winInet.headers, "Accept: */*\r\nReferer: " + winInet.url + "\r\nAccept-Language: zh-cn\r\nCookie: x=1");

    // A fragment is never sent, not even in the Referer.
    net::WinHttpComArgs com;
    com.url = server.Url("/p?q=1#webchat_redirect");
    EXPECT_EQ(net::HttpRequestWinHttpCom(com), "ok");
    // Only the request object reports its status as a number.
    EXPECT_EQ(com.status, 200);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    // An empty POST body must still send Content-Length: 0, and Cookie comes last among the named
    // headers.
    EXPECT_EQ(requests[0].raw,
              "POST /p?q=1 HTTP/1.1\r\nHost: " + host +
                  "\r\nX-Extra: 1\r\n"
                  "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"
                  "Accept: text/html, application/xhtml+xml, */*\r\nAccept-Encoding: gbk, GB2312\r\n"
                  "Accept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                  "Cache-Control: no-cache\r\nCookie: x=1\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(requests[1].raw, "GET /p?q=1 HTTP/1.1\r\nHost: " + host +
                                   "\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n"
                                   "Accept: */*\r\nReferer: " +
                                   winInet.url + "\r\nAccept-Language: zh-cn\r\nCookie: x=1\r\n\r\n");
    // The request object sends no Accept-Encoding and puts User-Agent last. Its Referer equals
    // winInet.url, which is com.url with the fragment removed.
    EXPECT_EQ(requests[2].raw, "GET /p?q=1 HTTP/1.1\r\nHost: " + host + "\r\nAccept: */*\r\nReferer: " + winInet.url +
                                   "\r\nAccept-Language: zh-cn\r\n"
                                   "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n\r\n");
}

// A caller header replaces the default of the same name whatever its letter case, so each request
// carries exactly one User-Agent and one Accept.
TEST(HttpRequestTest, CallerHeadersWinInAnyLetterCase) {
    ScriptedServer server(Echo);
    net::WinHttpArgs winHttp;
    winHttp.url = server.Url();
    winHttp.method = net::kHttpPost;
    winHttp.headers = "user-agent: mine\r\ncontent-type: text/plain";
    net::HttpRequestWinHttp(winHttp);

    net::WinInetArgs winInet;
    winInet.url = server.Url();
    winInet.headers = "accept: text/html\r\nUser-Agent: X";
    net::HttpRequestWinInet(winInet);

    net::WinHttpComArgs com;
    com.url = server.Url();
    com.method = net::kHttpPost;
    com.headers = "user-agent: x\r\ncontent-type: text/plain";
    net::HttpRequestWinHttpCom(com);
    // After the call com.headers no longer holds the caller's content-type line, yet the request
    // below shows that it was sent.
    EXPECT_EQ(com.headers.find("content-type"), std::string::npos);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const Request& r : requests) {
        EXPECT_EQ(r.HeaderCount("User-Agent"), 1) << r.raw;
        EXPECT_EQ(r.HeaderCount("Accept"), 1) << r.raw;
    }
    EXPECT_EQ(requests[0].Header("User-Agent"), "mine");
    EXPECT_EQ(requests[0].HeaderCount("Content-Type"), 1);
    // The caller wrote "content-type" in lower case, but the raw bytes must show the name as
    // "Content-Type" carrying the caller's value.
    EXPECT_NE(requests[0].raw.find("\r\nContent-Type: text/plain\r\n"), std::string::npos);
    EXPECT_EQ(requests[1].Header("User-Agent"), "X");
    EXPECT_EQ(requests[1].Header("Accept"), "text/html");
    EXPECT_EQ(requests[2].Header("User-Agent"), "x");
    EXPECT_NE(requests[2].raw.find("\r\nContent-Type: text/plain\r\n"), std::string::npos);
}

// A HEAD reply announces Content-Length: 5 but sends no body, so the empty page at the HEAD step
// shows the routine does not wait for those bytes.
TEST(HttpRequestTest, MethodsAndBodies) {
    ScriptedServer server([](const Request& r) {
        if (r.method == "HEAD") return SimpleReply("HTTP/1.1 200 OK", {"Content-Length: 5"});
        return Echo(r);
    });
    net::WinHttpArgs post;
    post.url = server.Url("/a");
    post.method = net::kHttpPost;
    post.body = "k=中";  // leaves as GBK
    EXPECT_EQ(net::HttpRequestWinHttp(post), "POST /a k=\xD6\xD0");

    net::WinHttpArgs head;
    head.url = server.Url("/h");
    head.method = net::kHttpHead;
    EXPECT_EQ(net::HttpRequestWinHttp(head), "");
    // statusText combines the code and the reason phrase.
    EXPECT_EQ(head.statusText, "200 OK");

    net::WinHttpArgs credentials;  // Basic only when both parts are given
    credentials.url = server.Url("/auth");
    credentials.serverUser = "user";
    credentials.serverPassword = "pass";
    net::HttpRequestWinHttp(credentials);
    // This is the Basic scheme value for user "user" and password "pass".
    EXPECT_EQ(server.requests().back().Header("Authorization"), "Basic dXNlcjpwYXNz");
    credentials.serverPassword.clear();
    net::HttpRequestWinHttp(credentials);
    EXPECT_EQ(server.requests().back().HeaderCount("Authorization"), 0);

    net::WinHttpArgs odd;
    odd.url = server.Url("/g");
    // 42 matches no named method, and the routine falls back to GET.
    odd.method = 42;
    EXPECT_EQ(net::HttpRequestWinHttp(odd), "GET /g ");

    net::WinInetArgs inet;
    inet.url = server.Url("/i");
    inet.method = net::kHttpPut;
    inet.body = "text";
    // When byteBody is set it wins over body. The expected 9 bytes are "PUT /i " (7) plus the 2
    // raw bytes; the length is passed explicitly because the first byte is NUL.
    inet.byteBody = std::string("\x00\x01", 2);
    EXPECT_EQ(net::HttpRequestWinInet(inet), std::string("PUT /i \x00\x01", 9));
    net::WinInetArgs inetText;
    inetText.url = server.Url("/i");
    inetText.method = net::kHttpPost;
    inetText.body = "中";
    EXPECT_EQ(net::HttpRequestWinInet(inetText), "POST /i \xD6\xD0");
    // With only a text body, WinInet converts it and writes the converted bytes back into
    // byteBody.
    EXPECT_EQ(inetText.byteBody, "\xD6\xD0");
    net::WinInetArgs inetGet;
    inetGet.url = server.Url("/i");
    inetGet.body = "ignored for GET";
    // A GET sends no body even when one is given.
    EXPECT_EQ(net::HttpRequestWinInet(inetGet), "GET /i ");

    net::WinHttpComArgs com;
    com.url = server.Url("/c");
    com.method = net::kHttpDelete;
    com.body = "text body";
    EXPECT_EQ(net::HttpRequestWinHttpCom(com), "DELETE /c text body");
    com.byteBody = "bytes";
    // The same args are reused; once byteBody is set it replaces the still-present text body.
    EXPECT_EQ(net::HttpRequestWinHttpCom(com), "DELETE /c bytes");
}

// The redirect cases pin down the following rules. A 302 turns the POST into a GET and drops the
// body, while a 307 keeps both. With noRedirect the 3xx page itself comes back with its Location,
// and location stays empty when the redirect is followed.
TEST(HttpRequestTest, Redirects) {
    ScriptedServer server([](const Request& r) {
        if (r.target == "/302") return SimpleReply("HTTP/1.1 302 Found", {"Location: /target"}, "moved");
        if (r.target == "/307") return SimpleReply("HTTP/1.1 307 Temporary Redirect", {"Location: /target"});
        return Echo(r);
    });
    struct Case {
        const char* path;
        bool noRedirect;
        const char* page;
        const char* status;
        const char* location;
    };
    const Case cases[] = {
        {"/302", false, "GET /target ", "200 OK", ""},
        {"/307", false, "POST /target a=1", "200 OK", ""},
        {"/302", true, "moved", "302 Found", "/target"},
    };
    for (const auto& c : cases) {
        net::WinHttpArgs args;
        args.url = server.Url(c.path);
        args.method = net::kHttpPost;
        args.body = "a=1";
        args.noRedirect = c.noRedirect;
        EXPECT_EQ(net::HttpRequestWinHttp(args), c.page) << c.path;
        EXPECT_EQ(args.statusText, c.status) << c.path;
        EXPECT_EQ(args.location, c.location) << c.path;
    }

    // The request object also honours noRedirect and reports the 302 as a number, while WinInet
    // follows the redirect by default.
    net::WinHttpComArgs com;
    com.url = server.Url("/302");
    com.noRedirect = true;
    EXPECT_EQ(net::HttpRequestWinHttpCom(com), "moved");
    EXPECT_EQ(com.status, 302);
    net::WinInetArgs inet;
    inet.url = server.Url("/302");
    EXPECT_EQ(net::HttpRequestWinInet(inet), "GET /target ");
}

// The server sets a=1 with a path attribute and b=2 under a lower-case name with no space.
// X-Set-Cookie only contains the text and must be ignored.
TEST(HttpRequestTest, CookiesAreCollectedMergedAndResent) {
    ScriptedServer server([](const Request&) {
        return SimpleReply("HTTP/1.1 200 OK", {"Set-Cookie: a=1; path=/", "set-cookie:b=2", "X-Set-Cookie: no=1"}, "");
    });
    net::WinHttpArgs args;
    args.url = server.Url();
    args.cookies = "a=0; c=3";
    net::HttpRequestWinHttp(args);
    // In the merge, a=0 is replaced by a=1, b=2 is added and c=3 is kept. The path attribute does
    // not survive.
    EXPECT_EQ(args.cookies, "a=1; b=2; c=3");
    EXPECT_EQ(args.receivedCookies, "a=1; b=2; c=3");
    net::HttpRequestWinHttp(args);
    // The merged jar written back into args.cookies is what the next call sends.
    EXPECT_EQ(server.requests().back().Header("Cookie"), "a=1; b=2; c=3");

    net::WinHttpArgs unmerged;
    unmerged.url = server.Url();
    unmerged.cookies = "a=0";
    // With merging off, the caller's cookies stay as given and receivedCookies holds only what
    // this response set.
    unmerged.mergeCookies = false;
    net::HttpRequestWinHttp(unmerged);
    EXPECT_EQ(unmerged.cookies, "a=0");
    EXPECT_EQ(unmerged.receivedCookies, "a=1; b=2");

    net::WinInetArgs inet;  // cookies given, even empty: merged
    inet.url = server.Url();
    inet.cookies = "";
    net::HttpRequestWinInet(inet);
    EXPECT_EQ(inet.cookies, "a=1; b=2");
    net::WinInetArgs inetNone;  // not given: only what this response set
    inetNone.url = server.Url();
    net::HttpRequestWinInet(inetNone);
    // The optional stays empty rather than becoming an empty string.
    EXPECT_FALSE(inetNone.cookies.has_value());
    EXPECT_EQ(inetNone.receivedCookies, "a=1; b=2");

    net::WinHttpComArgs com;
    com.url = server.Url();
    com.cookies = "z=9";
    net::HttpRequestWinHttpCom(com);
    // The request object sends the cookies as given, then merges the response's cookies in
    // afterwards.
    EXPECT_EQ(server.requests().back().Header("Cookie"), "z=9");
    EXPECT_EQ(com.cookies, "a=1; b=2; z=9");
    // rfind with position 0 is a starts-with test, so responseHeaders must not begin with the
    // status line.
    EXPECT_EQ(com.responseHeaders.rfind("HTTP/", 0), std::string::npos);  // no status line
}

// The chunked reply arrives in two writes 50 ms apart, so the chunks must be joined across reads.
// "Deflate" in mixed case must still be recognised, and deflate must accept both the zlib-wrapped
// and the raw stream. The unknown "br" body must pass through untouched.
TEST(HttpRequestTest, ChunkedAndCompressedBodies) {
    const std::string text(20000, 'x');
    ScriptedServer server([&text](const Request& r) {
        if (r.target == "/chunked") {
            return Reply{{Step{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", {}},
                          Step{"6\r\n world\r\n0\r\n\r\n", 50ms}}};
        }
        if (r.target == "/gzip") return SimpleReply("HTTP/1.1 200 OK", {"Content-Encoding: gzip"}, Compress(text, 31));
        if (r.target == "/zlib")
            return SimpleReply("HTTP/1.1 200 OK", {"Content-Encoding: deflate"}, Compress(text, 15));
        if (r.target == "/raw")
            return SimpleReply("HTTP/1.1 200 OK", {"Content-Encoding: Deflate"}, Compress(text, -15));
        if (r.target == "/other") return SimpleReply("HTTP/1.1 200 OK", {"Content-Encoding: br"}, "opaque");
        return SimpleReply("HTTP/1.1 200 OK", {"Content-Encoding: gzip"}, "not gzip at all");
    });
    const std::pair<const char*, std::string> cases[] = {
        {"/chunked", "hello world"}, {"/gzip", text}, {"/zlib", text}, {"/raw", text}, {"/other", "opaque"},
    };
    for (const auto& [path, body] : cases) {
        net::WinHttpArgs args;
        args.url = server.Url(path);
        EXPECT_EQ(net::HttpRequestWinHttp(args), body) << path;
        EXPECT_EQ(args.statusText, "200 OK") << path;
        net::WinInetArgs inet;
        inet.url = server.Url(path);
        EXPECT_EQ(net::HttpRequestWinInet(inet), body) << path;
    }
    // RunTransfer's cap counts decoded bytes. 20000 'x' compress to far fewer than 10000 bytes,
    // yet maxBody 10000 is refused at the Body stage and returns no partial body.
    net::curl::TransferRequest capped;
    capped.url = server.Url("/gzip");
    capped.maxBody = text.size() / 2;
    const net::curl::TransferResult refused = net::curl::RunTransfer(capped);
    EXPECT_EQ(refused.stage, net::curl::Stage::Body);
    EXPECT_TRUE(refused.tooLarge);
    EXPECT_EQ(refused.body, "");
    // A cap equal to the decoded size is allowed, so the limit is inclusive.
    capped.maxBody = text.size();
    EXPECT_EQ(net::curl::RunTransfer(capped).body, text);

    net::WinHttpArgs broken;
    broken.url = server.Url("/broken");
    net::HttpRequestWinHttp(broken);
    // A body that cannot be read still reports the response's status.
    EXPECT_EQ(broken.statusText, "200 OK");
}

// A gzip body of `zeros` zero bytes, compressed piece by piece.
std::string GzipOfZeros(size_t zeros) {
    // Feeds 1 MiB blocks of zeros through deflate, so neither the input nor the output buffer ever
    // holds more than one block. If zeros is 0 the loop never runs, no gzip header is written and
    // the result is empty.
    z_stream z{};
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    const std::string block(1 << 20, '\0');
    std::string out;
    char buffer[64 * 1024];
    // The loop goes on while input remains to hand over or deflate has not yet taken all of the
    // current block.
    for (size_t left = zeros; left > 0 || z.avail_in > 0;) {
        const size_t take = std::min(left, block.size());
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
        z.avail_in = static_cast<uInt>(take);
        left -= take;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            // Z_FINISH is passed only with the last block, so the gzip trailer is written once at
            // the end.
            deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            // The inner loop drains output until deflate leaves space in the buffer, which means
            // it has taken all the input it was given.
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

// Each reply tries to exceed the cap in a different way: an unbounded body ended by close, chunks,
// a Content-Length of 256 MiB, and a small gzip that decodes to 256 MiB. Each routine must return
// empty, with WinHttp reporting kRead and the request object reporting status 0.
TEST(HttpRequestTest, RepliesPastTheirCapFailAndMemoryStaysFlat) {
    // Every reply would bring 256 MB; the routines keep at most their cap.
    constexpr size_t kSent = 256u << 20;
    // The peak must stay under 4 times the cap, far below the 256 MiB the server offers.
    constexpr size_t kPeakBound = 4 * net::kTextReplyCap;
    const std::string block(1 << 20, 'x');
    const std::string bomb = GzipOfZeros(kSent);
    ScriptedServer server([&](const Request& r) {
        if (r.target == "/endless")  // no length: the body runs until the server closes
            return Reply{
                {Step{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", {}}, Step{block, {}, kSent / block.size()}},
                true};
        if (r.target == "/chunks") {
            // "100000" is the chunk length in hex, 0x100000 = 1 << 20, which matches block.
            const std::string chunk = "100000\r\n" + block + "\r\n";
            return Reply{{Step{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", {}},
                          Step{chunk, {}, kSent / block.size()}, Step{"0\r\n\r\n", {}}}};
        }
        if (r.target == "/announced")
            return Reply{{Step{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kSent) + "\r\n\r\n", {}},
                          Step{block, {}, kSent / block.size()}}};
        if (r.target == "/bomb") return SimpleReply("HTTP/1.1 200 OK", {"Content-Encoding: gzip"}, bomb);
        // Any other path, /at-cap among them, replies with exactly kTextReplyCap bytes.
        return SimpleReply("HTTP/1.1 200 OK", {}, std::string(net::kTextReplyCap, 'y'));
    });
    for (const char* path : {"/endless", "/chunks", "/announced", "/bomb"}) {
        // One meter spans all three routines for a path, so the bound applies to the largest
        // amount held by any of them.
        alloctest::PeakMeter meter;
        {
            net::WinHttpArgs winHttp;
            winHttp.url = server.Url(path);
            EXPECT_EQ(net::HttpRequestWinHttp(winHttp), "") << path;
            EXPECT_EQ(winHttp.statusText, net::http_error::kRead) << path;
            EXPECT_EQ(winHttp.responseBody, "") << path;

            net::WinInetArgs winInet;
            winInet.url = server.Url(path);
            EXPECT_EQ(net::HttpRequestWinInet(winInet), "") << path;
            EXPECT_EQ(winInet.responseHeaders, "") << path;

            net::WinHttpComArgs com;
            com.url = server.Url(path);
            EXPECT_EQ(net::HttpRequestWinHttpCom(com), "") << path;
            EXPECT_EQ(com.status, 0) << path;
        }
        // The most the client held at once, whatever the server sent.
        EXPECT_LT(meter.PeakBytes(), kPeakBound) << path;
        // Integer division gives whole KB; this line only reports and checks nothing.
        std::cout << path << ": peak " << meter.PeakBytes() / 1024 << " KB\n";
    }

    // A reply of exactly the cap still comes whole (and the meter sees it
    // held); a caller may allow more.
    net::WinHttpArgs atCap;
    atCap.url = server.Url("/at-cap");
    alloctest::PeakMeter meter;
    EXPECT_EQ(net::HttpRequestWinHttp(atCap).size(), net::kTextReplyCap);
    EXPECT_GE(meter.PeakBytes(), net::kTextReplyCap);
    net::WinHttpComArgs larger;
    larger.url = server.Url("/bomb");
    // Raising maxReplyBytes to kSent lets the request object return the whole decoded bomb.
    larger.maxReplyBytes = kSent;
    EXPECT_EQ(net::HttpRequestWinHttpCom(larger).size(), kSent);
}

// Maps each failure to its status text: a 404 keeps its page, and a closed connection with no
// bytes gives kNoResponse. A Content-Length of 100 with only 7 bytes keeps the partial body with
// 200 OK. A refused port gives kSend, a bad or missing scheme gives kBadUrl, and a header line
// with no colon gives kHeaders.
TEST(HttpRequestTest, StatusTextsAndNumberedErrors) {
    ScriptedServer server([](const Request& r) {
        if (r.target == "/missing") return SimpleReply("HTTP/1.1 404 Not Found", {}, "no such page");
        if (r.target == "/empty") return Reply{{}, true};
        if (r.target == "/short") {
            return Reply{{Step{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial", {}}}, true};
        }
        if (r.target == "/nobody") return SimpleReply("HTTP/1.1 200 OK");
        return Echo(r);
    });
    int closedPort;
    {
        ScriptedServer gone([](const Request& r) { return Echo(r); });
        // The server is destroyed at the end of this block, so closedPort no longer has a
        // listener.
        closedPort = gone.port();
    }
    struct Case {
        std::string url;
        std::string headers;
        std::string page;
        std::string status;
    };
    const Case cases[] = {
        {server.Url("/missing"), "", "no such page", "404 Not Found"},
        {server.Url("/nobody"), "", "", "200 OK"},
        {server.Url("/empty"), "", "", net::http_error::kNoResponse},
        {server.Url("/short"), "", "partial", "200 OK"},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", "", "", net::http_error::kSend},
        {"ftp://127.0.0.1/", "", "", net::http_error::kBadUrl},
        {"127.0.0.1/no-scheme", "", "", net::http_error::kBadUrl},
        {server.Url("/"), "no colon here", "", net::http_error::kHeaders},
    };
    for (const auto& c : cases) {
        net::WinHttpArgs args;
        args.url = c.url;
        args.headers = c.headers;
        // A 5-second timeout bounds each wait.
        args.timeoutSeconds = 5;
        EXPECT_EQ(net::HttpRequestWinHttp(args), c.page) << c.url;
        EXPECT_EQ(args.statusText, c.status) << c.url;
    }

    // The byte-returning routines: WinInet keeps what arrived, the request
    // object gives nothing and status 0.
    net::WinInetArgs inet;
    inet.url = server.Url("/short");
    EXPECT_EQ(net::HttpRequestWinInet(inet), "partial");
    net::WinHttpComArgs com;
    com.url = server.Url("/short");
    EXPECT_EQ(net::HttpRequestWinHttpCom(com), "");
    EXPECT_EQ(com.status, 0);
    // com is reused with a new URL; status is updated to the new response's code.
    com.url = server.Url("/missing");
    EXPECT_EQ(net::HttpRequestWinHttpCom(com), "no such page");
    EXPECT_EQ(com.status, 404);
}

// The timeout measures silence, not total time. /steady sends 6 bytes 300 ms apart, about 1.8 s in
// total against a 1 s timeout, yet it completes. The two stall paths go quiet for 4 s and must
// give up well before the 3 s bound.
TEST(HttpRequestTest, IdleTimeoutEndsStallsButNotSlowSteadyReplies) {
    ScriptedServer server([](const Request& r) {
        if (r.target == "/stall-body") {
            return Reply{{Step{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nab", {}}, Step{"cdefghij", 4000ms}}};
        }
        if (r.target == "/stall-head") return Reply{{Step{"HTTP/1.1 200 OK\r\n\r\n", 4000ms}}};
        Reply slow{{Step{"HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n", {}}}};
        for (char c : std::string("steady")) slow.steps.push_back(Step{std::string(1, c), 300ms});
        return slow;
    });
    struct Case {
        const char* path;
        const char* page;
        const char* status;
    };
    const Case cases[] = {
        {"/stall-body", "ab", "200 OK"},
        {"/stall-head", "", net::http_error::kNoResponse},
        {"/steady", "steady", "200 OK"},
    };
    for (const auto& c : cases) {
        net::WinHttpArgs args;
        args.url = server.Url(c.path);
        args.timeoutSeconds = 1;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(net::HttpRequestWinHttp(args), c.page) << c.path;
        EXPECT_EQ(args.statusText, c.status) << c.path;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3000ms) << c.path;
    }

    net::WinHttpComArgs com;
    com.url = server.Url("/stall-body");
    com.timeoutSeconds = 1;
    const auto start = std::chrono::steady_clock::now();
    // On the stalled body the request object returns nothing, as with the short reply.
    EXPECT_EQ(net::HttpRequestWinHttpCom(com), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3000ms);
}

// The proxy echoes its request line and Proxy-Authorization. The host under .invalid cannot
// resolve, so any answer must have come through the proxy, which is sent the absolute URL.
TEST(HttpRequestTest, ProxyWithBasicCredentials) {
    ScriptedServer proxy([](const Request& r) {
        return SimpleReply("HTTP/1.1 200 OK", {}, r.requestLine + "|" + r.Header("Proxy-Authorization"));
    });
    const std::string proxyText = "127.0.0.1:" + Port(proxy);
    const std::string basic = "Basic dXNlcjpwYXNz";  // user:pass

    net::WinHttpArgs winHttp;
    winHttp.url = "http://music.example.invalid/s?w=1";
    winHttp.proxy = proxyText;
    winHttp.proxyUser = "user";
    winHttp.proxyPassword = "pass";
    EXPECT_EQ(net::HttpRequestWinHttp(winHttp), "GET http://music.example.invalid/s?w=1 HTTP/1.1|" + basic);

    net::WinInetArgs winInet;
    winInet.url = "http://music.example.invalid/x";
    winInet.proxy = proxyText;
    // Without proxy credentials no Proxy-Authorization is sent, leaving nothing after "|".
    EXPECT_EQ(net::HttpRequestWinInet(winInet), "GET http://music.example.invalid/x HTTP/1.1|");

    struct Case {
        std::string user;
        int authMode;
        std::string authorization;
    };
    // Basic is sent only with authMode 1 and a non-empty user. authMode 2 sends none, and so does
    // an empty user under mode 1.
    const Case cases[] = {{"user", 1, basic}, {"user", 2, ""}, {"", 1, ""}};
    for (const auto& c : cases) {
        net::WinHttpComArgs com;
        com.url = "http://music.example.invalid/c";
        com.proxy = proxyText;
        com.proxyUser = c.user;
        com.proxyPassword = "pass";
        com.authMode = c.authMode;
        EXPECT_EQ(net::HttpRequestWinHttpCom(com), "GET http://music.example.invalid/c HTTP/1.1|" + c.authorization)
            << c.user << c.authMode;
    }
}

TEST(HttpRequestTest, ProxyFromTheEnvironmentIsNotUsed) {
    ScriptedServer server(Echo);
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"}) {
        // Every variable points at port 1; if any were honoured, the direct requests below would
        // fail.
        setenv(name, "http://127.0.0.1:1", 1);
    }
    net::WinHttpArgs winHttp;
    winHttp.url = server.Url("/direct");
    EXPECT_EQ(net::HttpRequestWinHttp(winHttp), "GET /direct ");
    net::WinInetArgs winInet;
    winInet.url = server.Url("/direct");
    EXPECT_EQ(net::HttpRequestWinInet(winInet), "GET /direct ");
    net::WinHttpComArgs com;
    com.url = server.Url("/direct");
    EXPECT_EQ(net::HttpRequestWinHttpCom(com), "GET /direct ");
    // The variables are removed so later tests run without them.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"}) unsetenv(name);
}

// Settings applied through a shared HttpRequestObject stay in it between calls.
TEST(HttpRequestTest, RequestObjectKeepsItsSettings) {
    ScriptedServer server([](const Request& r) {
        if (r.target == "/302") return SimpleReply("HTTP/1.1 302 Found", {"Location: /t"}, "moved");
        return Echo(r);
    });
    net::HttpRequestObject object;
    net::WinHttpComArgs first;
    first.url = server.Url("/302");
    first.noRedirect = true;
    first.timeoutSeconds = 7;
    first.request = &object;
    net::HttpRequestWinHttpCom(first);
    // 7 seconds become 7000 ms in the object.
    EXPECT_EQ(object.connectTimeoutMs, 7000);
    EXPECT_FALSE(object.followRedirects);

    net::WinHttpComArgs second;
    second.url = server.Url("/302");
    second.timeoutSeconds = -1;
    second.request = &object;
    // second does not set noRedirect, yet it gets the 302 page, because the object still has
    // followRedirects false. A timeout of -1 leaves the stored 7000 ms unchanged.
    EXPECT_EQ(net::HttpRequestWinHttpCom(second), "moved");
    EXPECT_EQ(object.connectTimeoutMs, 7000);
}

// The page's declared charset decides the conversion to UTF-8, whether given through http-equiv,
// meta charset, or a single-quoted content attribute on an upper-case META tag. A page with no
// declaration, such as the JSON, passes through as is.
TEST(HttpRequestTest, PageCharsetBecomesUtf8) {
    const std::string gbkPage =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
        "</head>\xD6\xD0\xCE\xC4</html>";
    const std::string utf8Page = "<meta charset=\"utf-8\">中文\xff";
    const std::string big5Page = "<META content='text/html; charset=big5'>\xA4\xA4";
    const std::string json = "{\"name\":\"中文\"}";
    ScriptedServer server([&](const Request& r) {
        const std::string& body = r.target == "/gbk"    ? gbkPage
                                  : r.target == "/utf8" ? utf8Page
                                  : r.target == "/big5" ? big5Page
                                                        : json;
        return SimpleReply("HTTP/1.1 200 OK", {}, body);
    });
    const std::pair<const char*, std::string> cases[] = {
        {"/gbk", base::GbkToUtf8(gbkPage)},
        {"/utf8", "<meta charset=\"utf-8\">中文\xEF\xBF\xBD"},
        {"/big5", "<META content='text/html; charset=big5'>中"},
        {"/json", json},
    };
    for (const auto& [path, page] : cases) {
        net::WinHttpArgs args;
        args.url = server.Url(path);
        EXPECT_EQ(net::HttpRequestWinHttp(args), page) << path;
    }
}

// A 6000-byte header value must survive whole in responseHeaders, and the Set-Cookie after it must
// still be collected.
TEST(HttpRequestTest, LongHeadersAndEscapedUrls) {
    const std::string longValue(6000, 'v');
    ScriptedServer server([&longValue](const Request& r) {
        return SimpleReply("HTTP/1.1 200 OK", {"X-Long: " + longValue, "Set-Cookie: late=1"}, r.target);
    });
    net::WinInetArgs inet;
    inet.url = server.Url("/a b/中?ids=[1]#part");
    // The space and the non-ASCII path are percent-encoded as UTF-8 bytes, brackets in the query
    // stay as written, and the fragment is not sent.
    EXPECT_EQ(net::HttpRequestWinInet(inet), "/a%20b/%E4%B8%AD?ids=[1]");
    EXPECT_NE(inet.responseHeaders.find(longValue), std::string::npos);
    EXPECT_EQ(inet.receivedCookies, "late=1");
}

}  // namespace
