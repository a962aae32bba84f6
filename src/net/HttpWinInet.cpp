// HttpRequestWinInet: the request routine that answers with body bytes and
// has no error texts: a failure gives what arrived, often nothing.
#include "net/HttpCommon.h"
#include "net/HttpRequest.h"

#include "base/Text.h"
#include "net/TextHelpers.h"
#include "net/UrlHelpers.h"

namespace net {

namespace {

constexpr std::string_view kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
constexpr std::chrono::milliseconds kConnectTimeout{60000};
constexpr std::chrono::milliseconds kIdleTimeout{30000};

void CompleteHeaderText(WinInetArgs& args) {
    std::string& text = args.headers;
    http::AddMissingLines(text, {"Accept: */*", "Referer: " + UrlWithoutFragment(args.url), "Accept-Language: zh-cn"});
    if (args.method == kHttpPost) http::AddFormContentType(text);
    if (args.cookies && !args.cookies->empty()) {
        // A cookie text may already be a whole "Cookie: ..." line.
        http::AppendHeaderLine(text, FindText(*args.cookies, "Cookie:", 0, true) != std::string::npos
                                         ? *args.cookies
                                         : "Cookie: " + *args.cookies);
    }
}

}  // namespace

std::string HttpRequestWinInet(WinInetArgs& args) {
    const UrlParts parts = ParseUrl(args.url);
    if (parts.host.empty()) return {};
    const bool secure = StartsWithIgnoreCase(args.url, "https://");

    // The connection is made to the URL's host and port; user info is not used.
    curl::TransferRequest request;
    request.url =
        std::string(secure ? "https://" : "http://") + parts.host + ":" + std::to_string(parts.port) + parts.path;
    request.verb = HttpMethodVerb(args.method);

    // The caller's User-Agent line goes out as written; without one the
    // routine's own agent is sent.
    const bool hasAgent = http::HasHeaderLine(args.headers, "User-Agent");
    CompleteHeaderText(args);
    if (!hasAgent) request.headers.push_back("User-Agent: " + std::string(kDefaultAgent));
    for (std::string_view line : http::HeaderLines(args.headers)) request.headers.emplace_back(line);

    if (args.method != kHttpGet) {
        if (args.byteBody.empty()) args.byteBody = base::Utf8ToGbk(args.body);
        if (!args.byteBody.empty()) request.body = args.byteBody;
    }
    request.followRedirects = !args.noRedirect;
    request.redirectToHttpAllowed = !secure;
    request.proxy = args.proxy;
    request.connectTimeout = kConnectTimeout;
    request.idleTimeout = kIdleTimeout;
    request.caFile = HttpCaFile();
    request.maxBody = args.maxReplyBytes;

    curl::TransferResult result = curl::RunTransfer(request);
    if (result.stage == curl::Stage::Setup || result.stage == curl::Stage::Url) return {};
    const bool responded = (result.stage == curl::Stage::Body && !result.tooLarge) || result.ok();
    args.responseHeaders = responded ? result.rawHeaders : std::string();
    std::string cookies = args.cookies.value_or(std::string());
    http::TakeCookies(args.responseHeaders, cookies, args.receivedCookies,
                      args.mergeCookies && args.cookies.has_value());
    if (args.cookies) args.cookies = std::move(cookies);
    return responded ? std::move(result.body) : std::string();
}

}  // namespace net
