/*
 * Builds the service hosts from a settings lookup, keeping each default unless a value is left
 * after trimming.
 */
#include "online/OnlineHosts.h"

namespace online {

namespace {

// Trailing slashes and blanks are trimmed first, then leading blanks, so "/ " trims to nothing and
// keeps the default.
void Take(std::string& slot, std::string value) {
    while (!value.empty() && (value.back() == '/' || value.back() == ' ')) value.pop_back();
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    if (!value.empty()) slot = std::move(value);
}

}  // namespace

OnlineHosts HostsFromSettings(const std::function<std::string(std::string_view key)>& read) {
    OnlineHosts hosts;
    Take(hosts.netEase, read("NetEaseBase"));
    Take(hosts.qqSearch, read("QqSearchBase"));
    Take(hosts.qqPlay, read("QqPlayBase"));
    Take(hosts.proxy, read("ProxyBase"));
    Take(hosts.mv, read("MvBase"));
    return hosts;
}

}  // namespace online
