// URL, header-line and cookie helpers of the request routines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace net {

// The parts of an http or https URL. A URL without "scheme://" is taken as
// http. User info ("user:pass@") is not part of the host; an IPv6 literal
// keeps its square brackets.
struct UrlParts {
    std::string scheme;    // lower case, "http" when none was given
    std::string host;      // lower case
    std::string portText;  // as written behind the host, "" when none
    int port = 0;          // portText's value, or the scheme's default
    std::string path;      // path, query and fragment, beginning with "/"
};
UrlParts ParseUrl(std::string_view url);

// The URL without its fragment (everything from the first "#"), which a
// request never sends: neither in the request line nor in a Referer.
std::string UrlWithoutFragment(std::string_view url);

// Host in lower case; with keepPort an explicit ":port" stays attached.
std::string UrlGetHost(std::string_view url, bool keepPort = false);
// Explicit port, otherwise 443 for https and 80 for anything else.
int UrlGetPort(std::string_view url);
// Path and query in their own letter case, "/" when the URL has none.
std::string UrlGetPath(std::string_view url);

// "Name: value" lines: the first ":" separates; both parts trimmed; "" for
// both when the line has no ":".
std::string HeaderLineName(std::string_view line);
std::string HeaderLineValue(std::string_view line);

// Name of a "name=value" cookie pair, trimmed (the whole pair without "=").
std::string CookieName(std::string_view pair);
// True when a pair of the array has exactly this name (letter case counts).
bool FindCookieByName(const std::vector<std::string>& pairs, std::string_view name);

// Merges the cookies a response brought (received) into the cookie text the
// caller keeps (kept): received pairs come first and replace kept pairs of
// the same name, pairs ending in "=deleted" are dropped, exact repeats are
// removed. Both variables lose their spaces; kept receives the result too.
std::string MergeCookies(std::string& kept, std::string& received);

// text with repeated pieces removed. Pieces are cut at separator, or are the
// characters of text when separator is empty.
std::string SplitUnique(std::string_view text, std::string_view separator = {});

}  // namespace net
