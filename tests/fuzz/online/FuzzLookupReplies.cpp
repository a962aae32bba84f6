// One service reply read by the NetEase lyric and cover lookup readers: the
// search reply (song id), the lyric reply (LRC lines) and the song-detail
// reply (cover URL).
#include "online/NetEaseLookups.h"

#include "../../online/LrcByRescanning.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    if (online::SongIdFromSearchReply(reply).size() > size) __builtin_trap();
    // Every LRC line is a piece of the reply plus CR LF.
    const std::string lrc = online::LrcFromLyricReply(reply);
    if (lrc.size() > 2 * size + 2) __builtin_trap();
    // The one-pass conversion gives what going over the text per line gave.
    std::string expected;
    if (testing_online::LrcByRescanning(reply, expected) && lrc != expected) __builtin_trap();
    if (online::CoverUrlFromDetailReply(reply).size() > size) __builtin_trap();
    return 0;
}
