// HttpRequestWinHttpCom: the request routine that answers with body bytes
// and a status code, sets headers one by one and may reuse a request object.
#include "net/HttpCommon.h"
#include "net/HttpRequest.h"

#include "base/Text.h"

#include <algorithm>
#include <climits>
#include "net/TextHelpers.h"
#include "net/UrlHelpers.h"

namespace net {

namespace {

constexpr std::string_view kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
constexpr int kDefaultTimeoutMs = 15000;

void CompleteHeaderText(WinHttpComArgs& args) {
    http::AddMissingLines(args.headers, {"Accept: */*", "Referer: " + UrlWithoutFragment(args.url),
                                         "Accept-Language: zh-cn", "User-Agent: " + std::string(kDefaultAgent)});
    if (args.method == kHttpPost) http::AddFormContentType(args.headers);
}

// Sets one request header the way the request object does: a header of
// the same name (any letter case) is replaced, else the header is added.
void SetRequestHeader(std::vector<std::string>& headers, std::string_view name, std::string_view value) {
    if (name.empty() || value.empty()) return;
    std::string line = std::string(name) + ": " + std::string(value);
    for (std::string& existing : headers) {
        if (EqualsIgnoreCase(HeaderLineName(existing), name)) {
            existing = std::move(line);
            return;
        }
    }
    headers.push_back(std::move(line));
}

}  // namespace

std::string HttpRequestWinHttpCom(WinHttpComArgs& args) {
    HttpRequestObject local;
    HttpRequestObject& object = args.request ? *args.request : local;
    if (args.timeoutSeconds != -1) {
        object.connectTimeoutMs = object.idleTimeoutMs =
            args.timeoutSeconds < 1 ? kDefaultTimeoutMs
                                    : static_cast<int>(std::min<long long>(args.timeoutSeconds * 1000LL, INT_MAX));
    }
    if (!args.proxy.empty()) object.proxy = args.proxy;
    if (args.noRedirect) object.followRedirects = false;

    curl::TransferRequest request;
    request.url = args.url;
    request.verb = HttpMethodVerb(args.method);
    request.proxy = object.proxy;
    request.followRedirects = object.followRedirects;
    request.connectTimeout = std::chrono::milliseconds(object.connectTimeoutMs);
    request.idleTimeout = std::chrono::milliseconds(object.idleTimeoutMs);
    request.caFile = HttpCaFile();
    request.maxBody = args.maxReplyBytes;
    if (!args.proxy.empty() && !args.proxyUser.empty() && args.authMode == 1) {
        // Basic proxy credentials over the GBK bytes of user and password.
        request.proxyUser = base::Utf8ToGbk(args.proxyUser);
        request.proxyPassword = base::Utf8ToGbk(args.proxyPassword);
    }

    CompleteHeaderText(args);
    if (args.cookies) SetRequestHeader(request.headers, "Cookie", *args.cookies);
    for (std::string_view line : http::HeaderLines(args.headers)) {
        SetRequestHeader(request.headers, HeaderLineName(line), HeaderLineValue(line));
    }

    const std::string& body = args.byteBody.empty() ? args.body : args.byteBody;
    if (!body.empty()) request.body = body;

    curl::TransferResult result = curl::RunTransfer(request);
    // Any failure leaves the reads empty: no body, no headers, status 0.
    std::string responseBody;
    if (result.ok()) {
        responseBody = std::move(result.body);
        args.responseHeaders = http::HeaderLinesOnly(result.rawHeaders);
        args.status = static_cast<int>(result.status);
    } else {
        args.responseHeaders.clear();
        args.status = 0;
    }
    std::string cookies = args.cookies.value_or(std::string());
    http::TakeCookies(args.responseHeaders, cookies, args.receivedCookies,
                      args.mergeCookies && args.cookies.has_value());
    if (args.cookies) args.cookies = std::move(cookies);
    return responseBody;
}

}  // namespace net
