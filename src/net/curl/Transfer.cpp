/*
 * Runs one HTTP or HTTPS exchange on a libcurl easy handle and collects status, raw header block
 * and body into a TransferResult. RunTransfer validates the URL and configures method, headers,
 * redirects, proxy, authentication and trust, then performs. During the perform, OnHeader, OnBody
 * and OnProgress share one Exchange on RunTransfer's stack. OnHeader restarts the collected
 * response at every status line, so after followed redirects only the final response remains, and
 * OnBody inflates coded bodies under the size cap. A failure is classified into a Stage from
 * Exchange's flags and the curl code, then logged.
 */
#include "net/curl/Transfer.h"

#include "net/curl/Trust.h"

#include "base/Threads.h"
#include "base/Log.h"
#include "net/Inflate.h"
#include "net/TextHelpers.h"
#include "net/UrlHelpers.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace net::curl {

// call_once runs curl_global_init exactly once across threads, before any easy handle is created.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Drops the fragment, then percent-encodes control bytes, space, DEL and every non-ASCII byte.
// Existing '%' escapes and reserved characters stay as written, so "a b" becomes "a%20b".
std::string EscapeRequestUrl(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string whole = UrlWithoutFragment(url);
    std::string out;
    out.reserve(url.size());
    for (unsigned char c : whole) {
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

namespace {

using Clock = std::chrono::steady_clock;

// Upper bound on the single up-front reserve taken from Content-Length. Bodies larger than this
// still grow as data arrives.
constexpr curl_off_t kMaxReserve = 256 * 1024 * 1024;
// A response header block longer than this is not a reply we can use.
constexpr size_t kLongestHeader = 1 << 20;

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// State the callbacks share during one exchange.
struct Exchange {
    CURL* easy = nullptr;
    TransferResult* result = nullptr;
    std::chrono::milliseconds idleTimeout{0};
    bool followRedirects = true;
    // Byte cap on the stored body, measured after decoding when a Content-Encoding applies.
    size_t maxBody = 0;

    bool statusSeen = false;      // a status line of some response arrived
    bool headerComplete = false;  // the final response's header block ended
    bool bodyStarted = false;
    bool decodeFailed = false;
    bool tooLarge = false;
    bool timedOut = false;
    bool cancelled = false;
    std::unique_ptr<Inflater> inflater;

    // Starts at -1 so the first progress call always counts as activity.
    curl_off_t lastBytes = -1;
    Clock::time_point lastActivity = Clock::now();

    // Called at every status line, including interim and redirect responses, so headers and body
    // of earlier responses are discarded.
    void StartResponse(std::string_view statusLine) {
        result->rawHeaders.assign(statusLine);
        result->body.clear();
        statusSeen = true;
        headerComplete = false;
        bodyStarted = false;
        inflater.reset();
    }

    // A redirect that is going to be followed is not the final response.
    void EndHeader() {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        bool redirect = false;
        if (followRedirects && status >= 300 && status < 400) {
            for (std::string_view line : SplitText(result->rawHeaders, "\r\n")) {
                if (EqualsIgnoreCase(HeaderLineName(line), "Location")) redirect = true;
            }
        }
        // 1xx responses and followed redirects leave headerComplete false, while a 3xx without
        // Location is final. Clearing statusSeen after a redirect makes a failure before the next
        // status line be classified as if no response had come.
        headerComplete = !redirect && status >= 200;
        if (redirect) statusSeen = false;
    }

    // False when the body announces more than the cap.
    bool StartBody() {
        bodyStarted = true;
        Inflater::Kind kind;
        for (std::string_view line : SplitText(result->rawHeaders, "\r\n")) {
            // When several Content-Encoding lines name a known coding, the last one decides.
            if (EqualsIgnoreCase(HeaderLineName(line), "Content-Encoding") &&
                InflaterKindFor(HeaderLineValue(line), kind)) {
                inflater = std::make_unique<Inflater>(kind);
            }
        }
        // One allocation for an announced length (bounded, since the
        // length is the server's word) instead of repeated growth. A coded
        // body's length says nothing about its decoded size.
        curl_off_t announced = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        // An unknown or zero length, or a coded body, reserves nothing. A declared length over
        // maxBody refuses the body before any byte is stored.
        if (announced <= 0 || inflater) return true;
        if (static_cast<uint64_t>(announced) > maxBody) return false;
        // For example, an announced 1 GiB under a 2 GiB cap reserves only 256 MiB.
        result->body.reserve(static_cast<size_t>(std::min<curl_off_t>(announced, kMaxReserve)));
        return true;
    }

    size_t RefuseTooLarge() {
        tooLarge = true;
        result->body.clear();
        // shrink_to_fit releases a possibly large reserved buffer. CURL_WRITEFUNC_ERROR makes
        // libcurl abort the transfer.
        result->body.shrink_to_fit();
        return CURL_WRITEFUNC_ERROR;
    }
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& x = *static_cast<Exchange*>(user);
    const std::string_view line(data, size * count);
    // A line starting "HTTP/" is a status line and begins a new response. Every other line,
    // including the blank one ending the block, is appended.
    if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
        x.StartResponse(line);
    } else {
        // Returning a count other than the line's size makes libcurl abort. tooLarge with
        // bodyStarted still false selects the header-length message.
        if (x.result->rawHeaders.size() + line.size() > kLongestHeader) {
            x.tooLarge = true;
            return 0;
        }
        x.result->rawHeaders.append(line);
        if (line == "\r\n" || line == "\n") x.EndHeader();
    }
    return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& x = *static_cast<Exchange*>(user);
    // The first body piece after each StartResponse triggers StartBody, which can refuse the body
    // outright.
    if (!x.bodyStarted && !x.StartBody()) return x.RefuseTooLarge();
    const std::string_view piece(data, size * count);
    if (!x.inflater) {
        // The remaining room is maxBody minus the stored size, floored at 0 so the subtraction
        // cannot wrap: with maxBody 100 and 90 stored, a piece may have at most 10 bytes.
        if (piece.size() > x.maxBody - std::min(x.maxBody, x.result->body.size())) return x.RefuseTooLarge();
        x.result->body.append(piece);
    } else if (!x.inflater->Feed(piece, x.result->body, x.maxBody)) {
        if (x.inflater->LimitReached()) return x.RefuseTooLarge();
        x.decodeFailed = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return size * count;
}

// Idle watchdog: aborts when neither direction moved for idleTimeout once
// the connection stands (connecting has its own timeout).
int OnProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& x = *static_cast<Exchange*>(user);
    // A worker asked to stop gives up its request at once.
    if (base::StopRequested()) {
        x.cancelled = true;
        return 1;
    }
    const Clock::time_point now = Clock::now();
    // Any change in total transferred bytes counts as activity and restarts the idle clock.
    const curl_off_t bytes = downloaded + uploaded;
    if (bytes != x.lastBytes) {
        x.lastBytes = bytes;
        x.lastActivity = now;
        return 0;
    }
    // A zero or negative idleTimeout turns the watchdog off.
    if (x.idleTimeout.count() <= 0) return 0;
    curl_off_t connected = 0;
    curl_easy_getinfo(x.easy, CURLINFO_CONNECT_TIME_T, &connected);
    // Until a connect time is known the clock keeps being reset, so time spent connecting never
    // counts as idle.
    if (connected == 0) {
        x.lastActivity = now;
        return 0;
    }
    if (now - x.lastActivity >= x.idleTimeout) {
        x.timedOut = true;
        return 1;
    }
    return 0;
}

bool HasHeader(const std::vector<std::string>& headers, std::string_view name) {
    for (const std::string& line : headers) {
        if (EqualsIgnoreCase(HeaderLineName(line), name)) return true;
    }
    return false;
}

// After the final header block a failure is Body, and after a status line it is Response.
// Otherwise, codes meaning a bad or missing reply count as Response. The rest depend on whether
// libcurl reached the pre-transfer point (time > 0).
Stage FailedStage(const Exchange& x, CURLcode code) {
    if (x.headerComplete) return Stage::Body;
    if (x.statusSeen) return Stage::Response;
    switch (code) {
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return Stage::Response;
        default:
            break;
    }
    curl_off_t sent = 0;
    curl_easy_getinfo(x.easy, CURLINFO_PRETRANSFER_TIME_T, &sent);
    return sent > 0 ? Stage::Response : Stage::Send;
}

}  // namespace

TransferResult RunTransfer(const TransferRequest& request) {
    GlobalInit();
    TransferResult result;
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        result.error = "libcurl could not start a transfer";
        return result;
    }
    CURL* e = easy.get();

    const UrlParts parts = ParseUrl(request.url);
    const std::string url = EscapeRequestUrl(request.url);
    if ((!StartsWithIgnoreCase(request.url, "http://") && !StartsWithIgnoreCase(request.url, "https://")) ||
        parts.host.empty() || curl_easy_setopt(e, CURLOPT_URL, url.c_str()) != CURLE_OK) {
        result.stage = Stage::Url;
        result.error = "not an http or https URL";
        return result;
    }

    Exchange x;
    x.easy = e;
    x.result = &result;
    x.idleTimeout = request.idleTimeout;
    x.followRedirects = request.followRedirects;
    x.maxBody = request.maxBody;

    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &x);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &x);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &x);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));

    // Method and body. A POST that is redirected by 301, 302 or 303 goes on
    // as a GET; 307 and 308 keep it.
    const std::string verb = ToLowerAscii(request.verb);
    if (verb == "head") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (verb == "post") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
    } else if (verb != "get" || request.body) {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.verb.c_str());
    }
    // HEAD never sends a body. A POST without one gets an explicit zero-length body.
    if (request.body && verb != "head") {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body->data());
    } else if (verb == "post") {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
    }

    // Request lines exactly as built; libcurl adds Host and Content-Length
    // only. Its own Accept, Expect and form Content-Type are switched off.
    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto addHeader = [&headers](const std::string& line) {
        // curl_slist_append returns the list head, which headers then owns again.
        headers.reset(curl_slist_append(headers.release(), line.c_str()));
    };
    for (const std::string& line : request.headers) addHeader(line);
    // A header written as "Name:" with nothing behind the colon makes libcurl leave out its own
    // header of that name.
    if (!HasHeader(request.headers, "Accept")) addHeader("Accept:");
    addHeader("Expect:");
    if (!HasHeader(request.headers, "Content-Type")) addHeader("Content-Type:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());

    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    const bool secure = parts.scheme == "https";
    // A transfer starting on https may only be redirected to https unless redirectToHttpAllowed is
    // set; one starting on http may go to either.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure && !request.redirectToHttpAllowed ? "https" : "http,https");

    // Never a proxy from the environment: only the one given.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "");
    // The proxy is given as host:port and is always spoken to as an HTTP proxy.
    const std::string proxy = request.proxy.empty() ? std::string() : "http://" + request.proxy;
    curl_easy_setopt(e, CURLOPT_PROXY, proxy.c_str());
    if (!request.proxy.empty() && !request.proxyUser.empty()) {
        curl_easy_setopt(e, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, request.proxyUser.c_str());
        curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, request.proxyPassword.c_str());
    }
    if (!request.serverUser.empty()) {
        curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(e, CURLOPT_USERNAME, request.serverUser.c_str());
        curl_easy_setopt(e, CURLOPT_PASSWORD, request.serverPassword.c_str());
    }

    SetTrust(e, request.caFile);

    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);

    const CURLcode code = curl_easy_perform(e);
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &result.status);
    // A body that ended before the decoder finished counts as a decode failure, even though
    // libcurl reports success.
    if (code == CURLE_OK && x.inflater && !x.inflater->Finished()) x.decodeFailed = true;
    if (code == CURLE_OK && !x.decodeFailed) {
        result.stage = Stage::Done;
        return result;
    }
    result.tooLarge = x.tooLarge;
    // Decode and size failures always count as Body; otherwise FailedStage decides.
    result.stage = x.decodeFailed || x.tooLarge ? Stage::Body : FailedStage(x, code);
    // The first matching cause wins: size, then decoding, idle timeout, stop request, libcurl's
    // detailed message, and finally the generic text for code.
    result.error =
        x.tooLarge
            ? (x.bodyStarted
                   ? "the reply is larger than the " + std::to_string(request.maxBody) + " bytes kept for this request"
                   : "the response header is longer than " + std::to_string(kLongestHeader) + " bytes")
        : x.decodeFailed ? "the body could not be decoded"
        : x.timedOut     ? "timed out waiting for data"
        : x.cancelled    ? "the thread was asked to stop"
        : errorBuffer[0] ? errorBuffer
                         : curl_easy_strerror(code);
    // The query is cut from the logged URL, so its parameters never reach the log.
    base::log::Warning("net") << request.verb << ' ' << url.substr(0, url.find('?')) << " failed: " << result.error;
    return result;
}

}  // namespace net::curl
