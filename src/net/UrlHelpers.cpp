/*
 * Splits URLs into scheme, host, port and path with ParseUrl, which each UrlGet* accessor calls
 * afresh on its own. Also reads "Name: value" header lines and "name=value" cookie pairs. Cookie
 * merging runs in a fixed order: spaces are stripped, received pairs are appended, then kept pairs
 * are appended only where their name is new. After that "=deleted" pairs are dropped, and
 * SplitUnique removes exact repeats from the joined text.
 */
#include "net/UrlHelpers.h"

#include "net/TextHelpers.h"

#include <charconv>

namespace net {

UrlParts ParseUrl(std::string_view url) {
    UrlParts parts;
    std::string_view rest = url;
    const size_t schemeEnd = rest.find("://");
    const size_t firstDelimiter = rest.find_first_of("/?#");
    if (schemeEnd != std::string_view::npos && schemeEnd < firstDelimiter) {
        parts.scheme = ToLowerAscii(rest.substr(0, schemeEnd));
        rest.remove_prefix(schemeEnd + 3);
    } else {
        parts.scheme = "http";
    }

    const size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view tail = rest.substr(authorityEnd);
    // rfind takes the last '@', so user info that itself contains '@' is removed whole: "a@b@host"
    // leaves "host".
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }

    std::string_view host = authority;
    std::string_view portText;
    // An IPv6 literal keeps its brackets, and only a ':' right behind ']' starts the port. Without
    // a closing bracket the whole authority is the host.
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close != std::string_view::npos) {
            host = authority.substr(0, close + 1);
            if (close + 1 < authority.size() && authority[close + 1] == ':') {
                portText = authority.substr(close + 2);
            }
        }
    } else if (const size_t colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        portText = authority.substr(colon + 1);
    }
    parts.host = ToLowerAscii(host);
    parts.portText = std::string(portText);

    // The scheme default stands unless portText is entirely digits with a value from 1 to 65535.
    // "host:8080" gives 8080, while "host:0" or "host:80x" keeps 80 (443 for https).
    parts.port = parts.scheme == "https" ? 443 : 80;
    int value = 0;
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    if (!portText.empty() && ec == std::errc() && end == portText.data() + portText.size() && value > 0 &&
        value < 65536) {
        parts.port = value;
    }

    if (tail.empty() || tail.front() == '#') {
        parts.path = "/";
    } else if (tail.front() == '?') {
        parts.path = "/" + std::string(tail);
    } else {
        parts.path = std::string(tail);
    }
    return parts;
}

std::string UrlWithoutFragment(std::string_view url) {
    // min turns find's npos into the whole length when there is no '#'.
    return std::string(url.substr(0, std::min(url.find('#'), url.size())));
}

std::string UrlGetHost(std::string_view url, bool keepPort) {
    UrlParts parts = ParseUrl(url);
    if (keepPort && !parts.portText.empty()) return parts.host + ":" + parts.portText;
    return parts.host;
}

int UrlGetPort(std::string_view url) { return ParseUrl(url).port; }

std::string UrlGetPath(std::string_view url) { return ParseUrl(url).path; }

std::string HeaderLineName(std::string_view line) {
    const size_t colon = line.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(TrimBlanks(line.substr(0, colon)));
}

std::string HeaderLineValue(std::string_view line) {
    const size_t colon = line.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(TrimBlanks(line.substr(colon + 1)));
}

std::string CookieName(std::string_view pair) {
    // Without '=', the whole pair, trimmed, is the name.
    return std::string(TrimBlanks(pair.substr(0, std::min(pair.find('='), pair.size()))));
}

bool FindCookieByName(const std::vector<std::string>& pairs, std::string_view name) {
    for (const std::string& pair : pairs) {
        if (CookieName(pair) == name) return true;
    }
    return false;
}

namespace {

std::string WithoutSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != ' ') out += c;
    }
    return out;
}

// Empty pieces from ";;" or a trailing ";" are skipped. With skipKnownNames, a pair is left out
// when a pair already collected has the same name, so the source appended first wins.
void AppendPairs(std::string_view cookieText, std::vector<std::string>& pairs, bool skipKnownNames) {
    for (std::string_view pair : SplitText(cookieText, ";")) {
        if (pair.empty()) continue;
        if (skipKnownNames && FindCookieByName(pairs, CookieName(pair))) continue;
        pairs.emplace_back(pair);
    }
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::string MergeCookies(std::string& kept, std::string& received) {
    // Both caller strings are rewritten without spaces, which also turns "a=1; b=2" into "a=1;b=2"
    // before the split at ';'.
    kept = WithoutSpaces(kept);
    received = WithoutSpaces(received);
    std::vector<std::string> merged;
    AppendPairs(received, merged, false);
    // Received pairs go first, so a kept pair whose name also arrived is dropped: kept "a=1;b=2"
    // with received "a=3" merges to "a=3; b=2".
    AppendPairs(kept, merged, true);

    std::string joined;
    for (const std::string& pair : merged) {
        // Pairs whose text ends in "=deleted", such as "sid=deleted", are left out of the result.
        if (EndsWith(pair, "=deleted")) continue;
        if (!joined.empty()) joined += "; ";
        joined += pair;
    }
    // Repeats are removed from the "; "-joined text, and the outcome is stored back into kept as
    // well as returned.
    kept = SplitUnique(joined, "; ");
    return kept;
}

std::string SplitUnique(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        // An empty separator splits into characters, with CR LF counting as one.
        SplitCharacters(text, pieces);
    } else {
        for (std::string_view piece : SplitText(text, separator)) pieces.emplace_back(piece);
    }
    std::vector<std::string> kept;
    for (std::string& piece : pieces) {
        // Keeps the first occurrence of each piece, in the original order.
        if (FindTextInArray(kept, piece) == -1) kept.push_back(std::move(piece));
    }
    std::string out;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) out += separator;
        out += kept[i];
    }
    return out;
}

}  // namespace net
