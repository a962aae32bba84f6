// The three HTTP request routines of the online part. Each performs one
// synchronous request and keeps its own arguments, default header lines,
// cookie handling, timeouts and way of reporting failure; underneath they
// share one transfer core. Safe to call from any thread.
//
// Texts are the program's UTF-8 text; bodies the routines describe as GBK
// go out as GBK bytes. Response bodies are bytes as received (decoded when
// the server declared gzip or deflate).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// Prepares the HTTP machinery; call once at program start, before other
// threads run. The routines call it themselves when it was not.
void InitNetwork();

// Method numbers; any other number means GET.
enum HttpMethodCode {
    kHttpGet = 0,
    kHttpPost = 1,
    kHttpHead = 2,
    kHttpPut = 3,
    kHttpOptions = 4,
    kHttpDelete = 5,
    kHttpTrace = 6,
    kHttpConnect = 7,
};
std::string HttpMethodVerb(int method);

// An extra PEM file of trust anchors for https, beside the system's (the
// [Online] CaFile setting). Certificates are always verified.
void SetHttpCaFile(std::string path);
std::string HttpCaFile();

// Caps on a reply kept in memory, counted on its decoded size. A reply
// past its cap fails the way its routine fails (the reason goes to the
// diagnostics log), so that a server sending without end cannot fill the
// memory.
inline constexpr size_t kTextReplyCap = 8u << 20;      // search, lyric, detail and page replies
inline constexpr size_t kPictureReplyCap = 24u << 20;  // a cover picture

// ---- HttpRequestWinHttp: page text with numbered error texts ----

struct WinHttpArgs {
    std::string url;
    int method = kHttpGet;
    std::string body;             // sent as GBK bytes; empty sends no body
    std::string cookies;          // in: sent as "Cookie"; out: merged cookies
    std::string receivedCookies;  // out
    std::string headers;          // "Name: value" lines separated by CR LF
    std::string responseHeaders;  // out: status line and header lines
    bool noRedirect = false;
    std::string serverUser, serverPassword;  // Basic, when both are given
    std::string proxy;                       // "host:port"; empty: none
    std::string proxyUser, proxyPassword;    // Basic, when both are given
    int timeoutSeconds = 0;                  // above 0: seconds; otherwise 30
    std::string location;                    // out: the response's Location
    std::string statusText;                  // out: "200 OK" or a numbered error
    std::string responseBody;                // out: the body bytes
    bool mergeCookies = true;
    size_t maxReplyBytes = kTextReplyCap;
};

// Returns the page text: the body, converted to UTF-8 when an HTML page
// declares another character set in a meta tag. "" on every failure before
// a response arrived; statusText then holds the numbered error text. A body
// past maxReplyBytes gives "" with the reading error (713).
std::string HttpRequestWinHttp(WinHttpArgs& args);
std::string HttpRequestWinHttp(std::string_view url, int method = kHttpGet);

// The numbered error texts of HttpRequestWinHttp.
namespace http_error {
inline constexpr const char* kUnsupported = "700 当前系统不支持WinHttp服务!";
inline constexpr const char* kBadUrl = "701 解析URL地址失败!";
inline constexpr const char* kNoSession = "702 创建WinHttp会话失败!";
inline constexpr const char* kNoConnection = "703 创建WinHttp连接失败!";
inline constexpr const char* kNoRequest = "704 创建WinHttp请求失败!";
inline constexpr const char* kTimeouts = "705 设置超时时间失败!";
inline constexpr const char* kCredentials = "707 设置代理凭证失败!";
inline constexpr const char* kCookieOption = "708 禁止自动设置Cookies失败!";
inline constexpr const char* kRedirectOption = "709 重定向设置失败!";
inline constexpr const char* kHeaders = "710 设置协议头失败!";
inline constexpr const char* kSend = "711 发送请求失败!";
inline constexpr const char* kNoResponse = "712 服务器未响应!";
inline constexpr const char* kRead = "713 读取数据失败!";
}  // namespace http_error

// ---- HttpRequestWinInet: body bytes, no error texts ----

struct WinInetArgs {
    std::string url;
    int method = kHttpGet;
    std::string body;                    // used when byteBody is empty
    std::optional<std::string> cookies;  // given (even empty): sent and merged
    std::string receivedCookies;         // out
    std::string headers;                 // in: caller's lines; out: the lines sent
    std::string responseHeaders;         // out
    bool noRedirect = false;
    std::string byteBody;  // in/out: body bytes; when empty, receives body as GBK
    std::string proxy;
    bool mergeCookies = true;
    size_t maxReplyBytes = kTextReplyCap;
};

// Returns the response body; empty when nothing arrived, and (with empty
// responseHeaders) when the body passed maxReplyBytes.
std::string HttpRequestWinInet(WinInetArgs& args);

// ---- HttpRequestWinHttpCom: body bytes and status code ----

// Settings that outlive one request when the caller hands the same object
// to several (timeouts, proxy, redirect switch).
struct HttpRequestObject {
    int connectTimeoutMs = 60000;
    int idleTimeoutMs = 30000;
    std::string proxy;
    bool followRedirects = true;
};

struct WinHttpComArgs {
    std::string url;
    int method = kHttpGet;
    std::string body;                    // used when byteBody is empty (UTF-8 bytes)
    std::optional<std::string> cookies;  // given: sent as "Cookie", then merged
    std::string receivedCookies;         // out
    std::string headers;                 // in: caller's lines; out: the lines sent
    std::string responseHeaders;         // out: header lines without the status line
    int status = 0;                      // out
    bool noRedirect = false;
    std::string byteBody;
    std::string proxy;
    int timeoutSeconds = 0;  // -1: the object's own; below 1: 15; else seconds
    std::string proxyUser, proxyPassword;
    int authMode = 1;  // 1: proxy credentials as Basic; other: none
    HttpRequestObject* request = nullptr;
    bool mergeCookies = true;
    size_t maxReplyBytes = kTextReplyCap;
};

// Returns the response body; empty (and status 0) when the request failed,
// a body past maxReplyBytes included.
std::string HttpRequestWinHttpCom(WinHttpComArgs& args);

}  // namespace net
