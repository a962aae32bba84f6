#include "online/NetEaseLookups.h"

#include "base/Log.h"
#include "base/Text.h"
#include "net/HttpRequest.h"
#include "net/JsonObject.h"
#include "net/TextHelpers.h"
#include "online/SearchRequests.h"

#include <mutex>
#include <vector>

namespace online {

namespace {

constexpr std::string_view kKaraokeStart = ",\"klyric\":{\"version\":";
constexpr std::string_view kTranslatedStart = "},\"tlyric\":";
constexpr std::string_view kReplyEnd = ",\"code\":200}";
constexpr std::string_view kCoverUrlStart = "\"blurPicUrl\":\"";
constexpr std::string_view kCoverUrlEnd = "\",\"companyId\":";

std::mutex gSongIdMutex;
std::string gNetEaseSongId;

bool IsDecimal(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool IsLetterN(char c) { return c == 'n' || c == 'N'; }

// The lyric lines of a reply: every match of the line pattern "\[(.*?)\\n"
// (letter case ignored, "." stopping at a line feed and at bytes that are
// not UTF-8), left to right, without its closing backslash-n escape: from a
// "[" as few characters as possible up to the next escape. Found in one
// pass: the next escape and the next stop are only ever looked for further on.
std::vector<std::string_view> LrcLines(std::string_view text) {
    std::vector<bool> invalid;  // bytes of sequences that are not UTF-8, when there are any
    if (!base::IsValidUtf8(text)) {
        invalid.assign(text.size(), false);
        for (size_t at = 0; at < text.size();) {
            const size_t start = at;
            const char32_t c = base::DecodeUtf8At(text, at);
            if (c == 0xFFFD && at == start + 1) invalid[start] = true;
        }
    }
    auto isStop = [&](size_t at) { return text[at] == '\n' || (!invalid.empty() && invalid[at]); };
    auto isEscape = [&](size_t at) { return text[at] == '\\' && at + 1 < text.size() && IsLetterN(text[at + 1]); };

    std::vector<std::string_view> lines;
    size_t escape = 0;  // the first escape at or after the position last asked for
    size_t stop = 0;
    for (size_t open = text.find('['); open != std::string_view::npos;) {
        if (escape <= open) {
            escape = open + 1;
            while (escape < text.size() && !isEscape(escape)) ++escape;
        }
        if (escape >= text.size()) break;  // no escape further on: nothing more matches
        if (stop <= open) {
            stop = open + 1;
            while (stop < text.size() && !isStop(stop)) ++stop;
        }
        if (escape < stop) {
            lines.push_back(text.substr(open, escape - open));
            open = text.find('[', escape + 2);
        } else {
            open = text.find('[', open + 1);
        }
    }
    return lines;
}

std::string Fetch(const std::string& url, int method = net::kHttpGet) {
    return net::Utf8ToAnsi(net::HttpRequestWinHttp(url, method));
}

}  // namespace

std::string NetEaseLyricUrl(const OnlineHosts& hosts, std::string_view id) {
    return hosts.netEase + "/api/song/lyric?os=pc&id=" + std::string(id) + "&lv=-1&kv=-1&tv=-1";
}

std::string NetEaseDetailUrl(const OnlineHosts& hosts, std::string_view id) {
    const std::string idText(id);
    return hosts.netEase + "/api/song/detail/?id=" + idText + "&ids=%5B" + idText + "%5D";
}

std::string SongIdFromSearchReply(std::string_view reply) {
    net::JsonObject json;
    if (!json.Parse(reply)) return {};
    std::string id = json.GetObject("result.songs").GetArrayItemObject(0).GetJson("id");
    // The id goes into the next request's URL: only a plain number may.
    return IsDecimal(id) ? id : std::string();
}

std::string LrcFromLyricReply(std::string_view reply) {
    std::string text(reply);
    if (net::TextBetween(text, kKaraokeStart, kTranslatedStart) != "0")
        text = net::RemoveTextBetween(text, kKaraokeStart, kReplyEnd);
    // A line holds no other escape than its closing one (the match ends at
    // the first), so dropping that one leaves no "\n" to take out.
    std::string lrc;
    lrc.reserve(text.size());
    for (std::string_view line : LrcLines(text)) {
        lrc += line;
        lrc += "\r\n";
    }
    return lrc;
}

std::string CoverUrlFromDetailReply(std::string_view reply) {
    std::string url = net::TextBetween(reply, kCoverUrlStart, kCoverUrlEnd);
    // Only web addresses are fetched: a reply must not point us at local files.
    if (!net::StartsWithIgnoreCase(url, "http://") && !net::StartsWithIgnoreCase(url, "https://")) return {};
    return url;
}

std::string FindSongIdNetEase(const OnlineHosts& hosts, std::string_view name) {
    std::string id = SongIdFromSearchReply(Fetch(NetEaseSearchUrl(hosts, name), net::kHttpPost));
    if (id.empty()) base::log::Info("online") << "no song found for " << name;
    return id;
}

std::string FetchLyricsNetEase(const OnlineHosts& hosts, std::string_view name) {
    const std::string id = FindSongIdNetEase(hosts, name);
    {
        std::lock_guard lock(gSongIdMutex);
        gNetEaseSongId = id;
    }
    if (id.empty()) return {};
    std::string lrc = LrcFromLyricReply(Fetch(NetEaseLyricUrl(hosts, id)));
    if (lrc.empty()) base::log::Info("online") << "no lyrics for song " << id;
    return lrc;
}

std::string FetchCoverNetEase(const OnlineHosts& hosts, std::string_view name) {
    const std::string id = FindSongIdNetEase(hosts, name);
    if (id.empty()) return {};
    const std::string url = CoverUrlFromDetailReply(Fetch(NetEaseDetailUrl(hosts, id)));
    if (url.empty()) return {};
    net::WinHttpArgs args;
    args.url = url;
    args.maxReplyBytes = net::kPictureReplyCap;
    net::HttpRequestWinHttp(args);
    if (args.statusText.substr(0, 1) != "2") {
        base::log::Info("online") << "cover " << url << " not fetched: status " << args.statusText;
        return {};
    }
    return args.responseBody;
}

std::string NetEaseSongId() {
    std::lock_guard lock(gSongIdMutex);
    return gNetEaseSongId;
}

}  // namespace online
