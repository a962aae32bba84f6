/*
 * Builds the request text for each search service from the configured hosts. Each function joins a
 * host with a fixed path and query and puts the caller's keyword, page, mid or id into it.
 * Keywords go through UrlEncode, with flags that differ between the QQ search and the others.
 */
#include "online/SearchRequests.h"

#include "net/TextHelpers.h"

namespace online {

std::string QqSearchUrl(const OnlineHosts& hosts, std::string_view keyword, std::string_view page) {
    return hosts.qqSearch +
           "/soso/fcgi-bin/client_search_cp?ct=24&qqmusic_ver=1298&new_json=1&remoteplace=txt.yqq.center"
           "&searchid=47333670699582939&t=0&aggr=1&cr=1&catZhida=1&lossless=0&flag_qc=0&p=" +
           std::string(page) + "&n=20&w=" + net::UrlEncode(keyword, false, true);
}

std::string QqPlayPageUrl(const OnlineHosts& hosts, std::string_view mid) {
    return hosts.qqPlay + "/v8/playsong.html?ADTAG=newyqq.song&songmid=" + std::string(mid) + "#webchat_redirect";
}

std::string NetEaseSearchUrl(const OnlineHosts& hosts, std::string_view keyword) {
    return hosts.netEase + "/api/search/pc?s=" + net::UrlEncode(keyword, true, true) + "&type=1";
}

std::string NetEasePlayerUrl(const OnlineHosts& hosts, std::string_view id) {
    const std::string idText(id);
    // The id goes in twice, once alone and once as a one-element list: id 42 gives
    // "id=42&ids=[42]".
    return hosts.netEase + "/api/song/enhance/player/url?id=" + idText + "&ids=[" + idText + "]&br=3200000";
}

std::string ProxySearchUrl(const OnlineHosts& hosts) { return hosts.proxy + "/music/"; }

std::string ProxySearchBody(std::string_view keyword) {
    // Form bodies write spaces as "+", so each encoded "%20" is replaced: "a b" becomes
    // "input=a+b".
    const std::string encoded = net::ReplacePairs(net::UrlEncode(keyword, true, true), {{"%20", "+"}});
    return "input=" + encoded + "&filter=name&type=kugou&page=1";
}

std::string MvSearchUrl(const OnlineHosts& hosts, std::string_view name) {
    return hosts.mv + "/?keyword=" + net::UrlEncode(name, true, true);
}

}  // namespace online
