// Reading the replies of the online services: each reply becomes the
// songs it names, in reply order. Replies are untrusted text; anything
// missing reads as an empty field.
#pragma once

#include "net/JsonObject.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace online {

struct QqSong {
    std::string title, singer, album, mid;
};
// The JSON inside the QQ search reply "callback({...})"; nothing when it
// does not parse.
std::optional<net::JsonObject> ParseQqSearchReply(std::string_view reply);
// Item k (0-based) of the song list; empty fields when there is none.
QqSong QqSongAt(const net::JsonObject& reply, int k);
// The stream URL named by a play page ("" when it names none).
std::string QqStreamUrlFromPlayPage(std::string_view page);

struct NetEaseSong {
    std::string name, artist, id;  // id: the decimal digits of the song id
};
// Song k (0-based) of "result.songs"; empty fields when there is none.
NetEaseSong NetEaseSongAt(const net::JsonObject& reply, int k);
// Every song of a search reply; nothing when the reply is not JSON.
std::optional<std::vector<NetEaseSong>> ParseNetEaseSongs(std::string_view reply);
// The stream URL in a player-URL reply ("" when it names none).
std::string NetEaseStreamUrl(std::string_view reply);

struct ProxySong {
    std::string title, author, url;
};
// The songs of "data" up to the first one without title and author, at
// most `limit` of them (negative: no limit); nothing when the reply is not JSON.
std::optional<std::vector<ProxySong>> ParseProxySongs(std::string_view reply, int limit = -1);

}  // namespace online
