// The requests of the online searches: the URL (and body) each service is
// asked with, built on the configured hosts.
#pragma once

#include "online/OnlineHosts.h"

#include <string>
#include <string_view>

namespace online {

// QQ Music search, one page of 20 songs; the keyword goes in as its UTF-8
// bytes, every byte percent-encoded.
std::string QqSearchUrl(const OnlineHosts& hosts, std::string_view keyword, std::string_view page);
// The play page of one song, which names the song's stream URL.
std::string QqPlayPageUrl(const OnlineHosts& hosts, std::string_view mid);
// The user-agent line the play page is asked with (a phone browser).
inline constexpr std::string_view kQqPlayPageAgent =
    "User-Agent: Mozilla/5.0 (Linux; Android 4.1.1; Nexus 7 Build/JRO03D) AppleWebKit/535.19 (KHTML, like)";

// NetEase song search (sent as POST without a body). The keyword is
// percent-encoded so that "&", "#" or "+" in it cannot break the query.
std::string NetEaseSearchUrl(const OnlineHosts& hosts, std::string_view keyword);
// NetEase player-URL request for one song id.
std::string NetEasePlayerUrl(const OnlineHosts& hosts, std::string_view id);

// Music-link proxy: POST to "/music/" with a form body.
std::string ProxySearchUrl(const OnlineHosts& hosts);
std::string ProxySearchBody(std::string_view keyword);
inline constexpr std::string_view kProxyRequestHeader = "X-Requested-With: XMLHttpRequest";

// Music-video search page for a name, percent-encoded as UTF-8 so that
// "#", "%" or "&" in a name stay part of the keyword.
std::string MvSearchUrl(const OnlineHosts& hosts, std::string_view name);

}  // namespace online
