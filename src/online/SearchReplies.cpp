/*
 * Turns the raw reply text of each search service into song records. The QQ reply is unwrapped
 * from its callback and parsed once, and QqSongAt then reads one item by index. The NetEase and
 * proxy parsers walk their whole list. Fields are read by dotted paths built with Indexed, and
 * stream URLs are cut straight out of the text between fixed markers, without any parsing.
 */
#include "online/SearchReplies.h"

#include "net/TextHelpers.h"

namespace online {

namespace {

// Builds the lookup path for item k of a list: ("data", 2, ".title") gives "data[2].title".
std::string Indexed(std::string_view list, int k, std::string_view member) {
    return std::string(list) + "[" + std::to_string(k) + "]" + std::string(member);
}

}  // namespace

std::optional<net::JsonObject> ParseQqSearchReply(std::string_view reply) {
    net::JsonObject document;
    // Cutting at "})" drops the object's own closing brace, so it is added back: callback({"a":1})
    // parses as {"a":1}.
    if (!document.Parse(net::TextBetween(reply, "callback(", "})") + "}")) return std::nullopt;
    return document;
}

QqSong QqSongAt(const net::JsonObject& reply, int k) {
    QqSong song;
    song.title = reply.GetText(Indexed("data.song.list", k, ".title"));
    song.singer = reply.GetText(Indexed("data.song.list", k, ".singer[0].name"));
    song.album = reply.GetText(Indexed("data.song.list", k, ".album.name"));
    song.mid = reply.GetText(Indexed("data.song.list", k, ".mid"));
    return song;
}

std::string QqStreamUrlFromPlayPage(std::string_view page) { return net::TextBetween(page, "m4aUrl\":\"", "\","); }

NetEaseSong NetEaseSongAt(const net::JsonObject& reply, int k) {
    // Names are read as the strings they are, so a quote or an escape in
    // a song name arrives intact.
    NetEaseSong song;
    song.name = reply.GetText(Indexed("result.songs", k, ".name"));
    song.artist = reply.GetText(Indexed("result.songs", k, ".artists[0].name"));
    // The id is read as raw JSON because the reply may give it as a number or as a string: 123
    // reads as 123, while "123" reads with its quotes, which the next line strips.
    song.id = reply.GetJson(Indexed("result.songs", k, ".id"));
    if (!song.id.empty() && song.id.front() == '"') song.id = net::TextBetween(song.id, "\"", "\"");
    return song;
}

std::optional<std::vector<NetEaseSong>> ParseNetEaseSongs(std::string_view reply) {
    net::JsonObject document;
    std::vector<NetEaseSong> songs;
    if (!document.Parse(reply)) return std::nullopt;
    const int count = document.GetObject("result.songs").Count();
    // A reply without an array at "result.songs" still counts as an answer: it gives an empty
    // list, not nullopt.
    if (document.GetType("result.songs") != net::kJsonArray) return songs;
    songs.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) songs.push_back(NetEaseSongAt(document, k));
    return songs;
}

std::string NetEaseStreamUrl(std::string_view reply) { return net::TextBetween(reply, ",\"url\":\"", "\",\"br\":"); }

std::optional<std::vector<ProxySong>> ParseProxySongs(std::string_view reply, int limit) {
    net::JsonObject document;
    std::vector<ProxySong> songs;
    if (!document.Parse(reply)) return std::nullopt;
    const int count = document.Count("data");
    // With limit 3 and five entries the loop reads items 0 to 2; a negative limit leaves the count
    // as the only bound.
    for (int k = 0; k < count && (limit < 0 || k < limit); ++k) {
        ProxySong song;
        song.title = document.GetText(Indexed("data", k, ".title"));
        song.author = document.GetText(Indexed("data", k, ".author"));
        if (song.title.empty() && song.author.empty()) break;
        song.url = document.GetText(Indexed("data", k, ".url"));
        songs.push_back(std::move(song));
    }
    return songs;
}

}  // namespace online
