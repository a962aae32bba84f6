// The downloader's side of the conversation: where a URL points and the GET
// request it sends there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// An http or https URL split for a hand-built request.
struct DownloadAddress {
    bool secure = false;     // https: the request goes over TLS
    std::string host;        // name or address; an IPv6 literal without brackets
    uint16_t port = 80;      // the URL's port, or 80 (http) or 443 (https)
    std::string hostHeader;  // value of the Host line: host, and ":port" when the URL gave one
    std::string path;        // request target: path and query, from "/", fragment dropped
};

// False for anything but an http or https URL with a host and a valid port
// (1 to 65535), and for a host with characters no host name has.
bool SplitDownloadUrl(std::string_view url, DownloadAddress& address);

// The GET request, ending with the empty line. With resumeFrom the request
// asks for the bytes from that offset on. Control characters of the cookie
// are dropped, so that it stays one header line.
std::string BuildDownloadRequest(const DownloadAddress& address, std::optional<int64_t> resumeFrom,
                                 std::string_view cookie);

// The URL a redirect's Location value names, read against the URL that was
// requested (absolute, scheme-relative, absolute-path or relative forms).
std::string ResolveRedirect(std::string_view requestedUrl, std::string_view location);

}  // namespace net
