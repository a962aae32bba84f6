/*
 * Turns an http or https URL into the parts of a hand-built GET request and follows redirects.
 * SplitDownloadUrl checks the scheme, host and port and fills a DownloadAddress, and
 * BuildDownloadRequest writes the request text from it. ResolveRedirect reads a Location value
 * against the URL that was requested and gives the next URL to split.
 */
#include "net/DownloadRequest.h"

#include "net/TextHelpers.h"
#include "net/UrlHelpers.h"

#include <algorithm>
#include <charconv>

namespace net {

namespace {

bool IsHostCharacter(unsigned char c) {
    // Colons and percent signs let IPv6 literals and their zone suffixes through, and bytes from
    // 0x80 up let non-ASCII names through. A colon outside brackets is refused later.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == ':' || c == '%' || c >= 0x80;
}

// Bytes that may not stand in a request line go out percent-encoded.
std::string EscapeRequestTarget(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        // Space, control bytes, DEL and every byte from 0x80 up are escaped. "%" itself is kept,
        // so escapes already in the path stay as they are: a space becomes "%20" and byte 0xE4
        // becomes "%E4".
        if (c <= 0x20 || c >= 0x7f) {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        } else {
            escaped += ch;
        }
    }
    return escaped;
}

}  // namespace

bool SplitDownloadUrl(std::string_view url, DownloadAddress& address) {
    const bool secure = StartsWithIgnoreCase(url, "https://");
    if (!secure && !StartsWithIgnoreCase(url, "http://")) return false;
    const UrlParts parts = ParseUrl(UrlWithoutFragment(url));
    std::string_view host = parts.host;
    // Brackets are stripped only when they hold at least one character, so "[]" keeps them and
    // fails the character test.
    const bool bracketed = host.size() > 2 && host.front() == '[' && host.back() == ']';
    if (bracketed) host = host.substr(1, host.size() - 2);
    if (host.empty() ||
        !std::all_of(host.begin(), host.end(), [](char c) { return IsHostCharacter(static_cast<unsigned char>(c)); }))
        return false;
    if (!bracketed && host.find(':') != std::string_view::npos) return false;

    address.secure = secure;
    address.port = secure ? 443 : 80;
    address.hostHeader = parts.host;
    if (!parts.portText.empty()) {
        unsigned value = 0;
        const char* end = parts.portText.data() + parts.portText.size();
        const auto [stop, error] = std::from_chars(parts.portText.data(), end, value);
        if (error != std::errc() || stop != end || value == 0 || value > 65535) return false;
        address.port = static_cast<uint16_t>(value);
        // The port is written back as the number read, so leading zeros are dropped. A port of
        // 8080 gives the Host value "name:8080", and an IPv6 host keeps its brackets there.
        address.hostHeader += ":" + std::to_string(value);
    }
    address.host = std::string(host);
    address.path = EscapeRequestTarget(parts.path);
    return true;
}

std::string BuildDownloadRequest(const DownloadAddress& address, std::optional<int64_t> resumeFrom,
                                 std::string_view cookie) {
    std::string cookieLine;
    for (const char c : cookie) {
        // Bytes below 0x20 and DEL are dropped, while bytes from 0x80 up are kept. A cookie of
        // only control bytes leaves no Cookie line at all.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) cookieLine += c;
    }
    std::string request = "GET " + address.path + " HTTP/1.1\r\n";
    if (resumeFrom) {
        request += "Host: " + address.hostHeader + "\r\n";
        request += "Accept: */*\r\n";
        request += "User-Agent: Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)\r\n";
        // The range is open-ended: a resumeFrom of 5000 asks for "bytes=5000-", everything from
        // offset 5000 to the end.
        request += "Range: bytes=" + std::to_string(*resumeFrom) + "-\r\n";
        request += "Pragma: no-cache\r\n";
        request += "Cache-Control: no-cache\r\n";
    } else {
        request += "Accept: */*\r\n";
        request += "Accept-Language: zh-cn\r\n";
        request += "Host: " + address.hostHeader + "\r\n";
    }
    // The connection is never used again, and a body without a length ends
    // only when the server closes it.
    request += "Connection: close\r\n";
    if (!cookieLine.empty()) request += "Cookie: " + cookieLine + "\r\n";
    request += "\r\n";
    return request;
}

std::string ResolveRedirect(std::string_view requestedUrl, std::string_view location) {
    location = TrimBlanks(location);
    const size_t schemeEnd = location.find("://");
    if (schemeEnd != std::string_view::npos && location.find_first_of("/?#") > schemeEnd)
        return UrlWithoutFragment(location);
    if (location.substr(0, 2) == "//") {
        // A scheme-relative address keeps the scheme of the one requested.
        return ParseUrl(requestedUrl).scheme + ":" + UrlWithoutFragment(location);
    }

    // Scheme and authority of the requested URL, then its path.
    const size_t authorityStart = requestedUrl.find("://");
    // When the requested URL has no "://", all of it counts as the origin and its path is empty.
    const size_t pathStart = authorityStart == std::string_view::npos
                                 ? requestedUrl.size()
                                 : std::min(requestedUrl.find_first_of("/?#", authorityStart + 3), requestedUrl.size());
    const std::string origin(requestedUrl.substr(0, pathStart));
    if (!location.empty() && location.front() == '/') return origin + UrlWithoutFragment(location);

    std::string_view path = requestedUrl.substr(pathStart);
    path = path.substr(0, std::min(path.find_first_of("?#"), path.size()));
    if (location.empty()) return UrlWithoutFragment(requestedUrl);
    // A query alone replaces the requested query and keeps the path, using "/" when the path is
    // empty.
    if (location.front() == '?') return origin + std::string(path.empty() ? "/" : path) + UrlWithoutFragment(location);
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string_view::npos ? "/" : std::string(path.substr(0, slash + 1));
    return origin + folder + UrlWithoutFragment(location);
}

}  // namespace net
