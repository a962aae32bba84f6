// Lyric and cover lookups at NetEase Cloud Music by a song's display name:
// the first song the search lists is taken, its lyric comes back as LRC
// text and its cover as picture bytes. Each routine blocks for its requests;
// callers run them off the UI thread.
#pragma once

#include "online/OnlineHosts.h"

#include <string>
#include <string_view>

namespace online {

std::string NetEaseLyricUrl(const OnlineHosts& hosts, std::string_view id);
std::string NetEaseDetailUrl(const OnlineHosts& hosts, std::string_view id);

// The id of the first song of a search reply ("result.songs[0].id") as its
// decimal digits; "" when there is none or it is not a plain number.
std::string SongIdFromSearchReply(std::string_view reply);
// The LRC text of a lyric reply: every "[" ... "\n" line of the reply, each
// followed by CR LF, with the "\n" escapes removed. When the karaoke lyric
// has content, it and the translated lyric behind it are cut off first.
std::string LrcFromLyricReply(std::string_view reply);
// The cover URL of a song-detail reply; "" when it is missing or is not an
// http or https address.
std::string CoverUrlFromDetailReply(std::string_view reply);

// The id of the first song NetEase finds for name; "" when nothing was found.
std::string FindSongIdNetEase(const OnlineHosts& hosts, std::string_view name);
// The lyric of the first song found, as LRC text; "" when there is none.
// Remembers the song id (NetEaseSongId).
std::string FetchLyricsNetEase(const OnlineHosts& hosts, std::string_view name);
// The cover picture bytes of the first song found; empty when anything failed.
std::string FetchCoverNetEase(const OnlineHosts& hosts, std::string_view name);

// The song id the last lyric lookup found.
std::string NetEaseSongId();

}  // namespace online
