// HttpRequestWinHttp: the request routine that answers with page text and
// reports failures as numbered texts. Also the settings all routines share.
#include "net/HttpCommon.h"
#include "net/HttpRequest.h"

#include "base/Text.h"

#include <mutex>

namespace net {

namespace {

// Guards gCaFile, because SetHttpCaFile can run while requests on other threads read the setting
// through HttpCaFile.
std::mutex gCaFileMutex;
std::string gCaFile;

// Used for both the connect timeout and the idle timeout when timeoutSeconds is 0 or less.
constexpr std::chrono::milliseconds kDefaultTimeout{30000};

// The caller's lines come first, and each default is added only when its name is missing. So a
// caller's own User-Agent or Cookie line is kept, and args.cookies is then not sent.
std::string BuildHeaderText(const WinHttpArgs& args) {
    std::string text = args.headers;
    http::AddMissingLines(text, {"User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)",
                                 "Accept: text/html, application/xhtml+xml, */*", "Accept-Encoding: gbk, GB2312",
                                 "Accept-Language: zh-cn"});
    // For a POST, the caller's Content-Type is renamed to its proper form, or the form type is
    // added when the caller gave none.
    if (args.method == kHttpPost) http::AddFormContentType(text);
    http::AddMissingLines(text, {"Cache-Control: no-cache"});
    if (!args.cookies.empty()) http::AddMissingLines(text, {"Cookie: " + args.cookies});
    return text;
}

}  // namespace

void InitNetwork() { curl::GlobalInit(); }

std::string HttpMethodVerb(int method) {
    static constexpr const char* kVerbs[] = {"GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};
    // Numbers outside 0..7 fall back to "GET", for example both -1 and 9.
    return method >= 0 && method < 8 ? kVerbs[method] : "GET";
}

void SetHttpCaFile(std::string path) {
    std::lock_guard lock(gCaFileMutex);
    gCaFile = std::move(path);
}

std::string HttpCaFile() {
    std::lock_guard lock(gCaFileMutex);
    return gCaFile;
}

std::string HttpRequestWinHttp(WinHttpArgs& args) {
    curl::TransferRequest request;
    request.url = args.url;
    request.verb = HttpMethodVerb(args.method);
    // The body is sent as GBK bytes; an empty body leaves request.body unset.
    if (!args.body.empty()) request.body = base::Utf8ToGbk(args.body);
    const std::string headerText = BuildHeaderText(args);
    for (std::string_view line : http::HeaderLines(headerText)) {
        // A line with no colon, or one that starts with a colon, rejects the whole request with
        // 710 before any transfer starts.
        if (line.find(':') == std::string_view::npos || line.front() == ':') {
            args.statusText = http_error::kHeaders;
            return {};
        }
        request.headers.emplace_back(line);
    }
    request.followRedirects = !args.noRedirect;
    request.proxy = args.proxy;
    // Credentials are passed only when both the user and the password are non-empty.
    if (!args.proxyUser.empty() && !args.proxyPassword.empty()) {
        request.proxyUser = args.proxyUser;
        request.proxyPassword = args.proxyPassword;
    }
    if (!args.serverUser.empty() && !args.serverPassword.empty()) {
        request.serverUser = args.serverUser;
        request.serverPassword = args.serverPassword;
    }
    const auto timeout =
        args.timeoutSeconds > 0 ? std::chrono::milliseconds(args.timeoutSeconds * 1000LL) : kDefaultTimeout;
    request.connectTimeout = timeout;
    request.idleTimeout = timeout;
    request.caFile = HttpCaFile();
    request.maxBody = args.maxReplyBytes;

    curl::TransferResult result = curl::RunTransfer(request);
    // Checked before the stage, so an oversized reply always reports 713, whatever stage the
    // transfer reached.
    if (result.tooLarge) {
        args.statusText = http_error::kRead;
        return {};
    }
    // Failing stages before the body return "" with their numbered text. Body and Done go on to
    // read the response.
    switch (result.stage) {
        case curl::Stage::Setup:
            args.statusText = http_error::kNoSession;
            return {};
        case curl::Stage::Url:
            args.statusText = http_error::kBadUrl;
            return {};
        case curl::Stage::Send:
            args.statusText = http_error::kSend;
            return {};
        case curl::Stage::Response:
            args.statusText = http_error::kNoResponse;
            return {};
        case curl::Stage::Body:
        case curl::Stage::Done:
            break;
    }

    // A body that broke off gives what did arrive; the status text is the
    // response's own once its status line came.
    args.responseHeaders = result.rawHeaders;
    const std::string status = http::StatusTextOf(result.rawHeaders);
    // A response without a status line reports 713 instead of an empty status.
    args.statusText = status.empty() ? http_error::kRead : status;
    args.location = http::ResponseHeaderValue(result.rawHeaders, "Location");
    // Received cookies are merged only when the caller asked for merging and sent cookies of its
    // own.
    http::TakeCookies(result.rawHeaders, args.cookies, args.receivedCookies,
                      args.mergeCookies && !args.cookies.empty());
    // responseBody keeps the raw bytes, while the return value is the page text converted to
    // UTF-8.
    args.responseBody = result.body;
    return http::PageTextInUtf8(std::move(result.body));
}

std::string HttpRequestWinHttp(std::string_view url, int method) {
    WinHttpArgs args;
    args.url = std::string(url);
    args.method = method;
    return HttpRequestWinHttp(args);
}

}  // namespace net
