// Where the online services live. Every host is a base URL with scheme and
// optional port ("http://music.163.com", "http://127.0.0.1:8080"); the
// program reads them from the [Online] section of Setting.ini, tests point
// them at servers of their own.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace online {

inline constexpr std::string_view kDefaultNetEaseBase = "http://music.163.com";
inline constexpr std::string_view kDefaultQqSearchBase = "https://c.y.qq.com";
inline constexpr std::string_view kDefaultQqPlayBase = "https://i.y.qq.com";

struct OnlineHosts {
    std::string netEase{kDefaultNetEaseBase};
    std::string qqSearch{kDefaultQqSearchBase};
    std::string qqPlay{kDefaultQqPlayBase};
    std::string proxy;  // no default: the proxy search says so when unset
    std::string mv;     // no default
};

// The hosts from a key lookup of the [Online] section ("NetEaseBase",
// "QqSearchBase", "QqPlayBase", "ProxyBase", "MvBase"); an empty or missing
// value keeps the default. A trailing "/" is dropped so that paths join cleanly.
OnlineHosts HostsFromSettings(const std::function<std::string(std::string_view key)>& read);

}  // namespace online
