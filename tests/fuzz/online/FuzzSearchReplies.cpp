// One service reply read by every search-reply reader: the QQ search
// (JSONP) and play page, the NetEase search and player-URL replies and the
// music-link proxy reply.
#include "base/Text.h"
#include "online/SearchReplies.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    if (const auto qq = online::ParseQqSearchReply(reply)) {
        for (int k = 0; k < 5; ++k) online::QqSongAt(*qq, k);
    }
    if (online::QqStreamUrlFromPlayPage(reply).size() > size) __builtin_trap();
    if (online::NetEaseStreamUrl(reply).size() > size) __builtin_trap();
    // An id is a piece of the reply; a byte that is not UTF-8 in it comes
    // back as U+FFFD, three bytes.
    const size_t longestId = base::IsValidUtf8(reply) ? size : 3 * size;
    for (const online::NetEaseSong& song :
         online::ParseNetEaseSongs(reply).value_or(std::vector<online::NetEaseSong>{})) {
        if (song.id.size() > longestId) __builtin_trap();
    }
    const auto proxy = online::ParseProxySongs(reply, 3);
    if (proxy && proxy->size() > 3) __builtin_trap();
    return 0;
}
