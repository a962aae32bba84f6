// Feeds arbitrary bytes to the play-list file reader and checks that what
// it reads survives a save: writing the entries and reading them back gives
// the same entries.
#include "player/PlaylistFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto entries = player::ParsePlaylistFile(bytes);
    if (!entries) return 0;
    // The reader gives every field but the path in its stored form, so
    // the round trip is exact.
    auto again = player::ParsePlaylistFile(player::FormatPlaylistFile(*entries));
    if (!again || *again != *entries) std::abort();
    return 0;
}
