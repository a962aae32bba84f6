// The one place that drives libcurl: a single synchronous HTTP/1.1 exchange
// with exactly the request lines the caller built, redirects, proxy and
// Basic credentials, separate connect and idle timeouts, certificate
// checks, and gzip/deflate bodies decoded as they arrive.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace net::curl {

// Sets libcurl up; call once on the main thread before any other thread
// starts. Transfers call it too, for programs and tests that did not.
void GlobalInit();

struct TransferRequest {
    std::string url;  // http or https; escaped by EscapeRequestUrl
    std::string verb = "GET";
    std::optional<std::string> body;   // request body bytes; nullopt sends none
    std::vector<std::string> headers;  // "Name: value" lines, sent in this order
    bool followRedirects = true;
    bool redirectToHttpAllowed = true;                // false: an https request does not follow to http
    std::string proxy;                                // "host:port"; empty: no proxy at all
    std::string proxyUser, proxyPassword;             // Basic, sent when proxyUser is not empty
    std::string serverUser, serverPassword;           // Basic, sent when serverUser is not empty
    std::chrono::milliseconds connectTimeout{30000};  // name lookup and connecting; 0: none
    std::chrono::milliseconds idleTimeout{30000};     // longest pause in sending or receiving; 0: none
    std::string caFile;                               // extra trust anchors in PEM, beside the system's
    // Largest body kept, counted as decoded (a gzip or deflate body is
    // stopped as it inflates past it). A longer reply, or one announcing a
    // longer length, fails with tooLarge set: whatever the server sends,
    // memory stays within this.
    size_t maxBody = kDefaultMaxBody;
    static constexpr size_t kDefaultMaxBody = 8u << 20;
};

// How far an exchange got before it failed.
enum class Stage {
    Setup,     // the transfer could not be set up
    Url,       // the URL is not an http or https URL
    Send,      // no connection, or the request could not be sent
    Response,  // no (complete) response header
    Body,      // the body broke off, could not be decoded or timed out
    Done,      // complete
};

struct TransferResult {
    Stage stage = Stage::Setup;
    std::string error;       // libcurl's words for a failure
    long status = 0;         // status code of the final response
    std::string rawHeaders;  // final response: status line, header lines, empty line, each ending CR LF
    std::string body;        // body bytes (decoded when gzip or deflate)
    bool tooLarge = false;   // the body (or the header block) passed its cap; body is then empty
    bool ok() const { return stage == Stage::Done; }
};

TransferResult RunTransfer(const TransferRequest& request);

// A URL as it goes out: blanks, control bytes and non-ASCII bytes
// percent-escaped, the fragment left out.
std::string EscapeRequestUrl(std::string_view url);

}  // namespace net::curl
