#include "FuzzFile.h"
#include "media/ByteOrder.h"
#include "media/WmaTags.h"

namespace {

// The data object and whatever follows it: everything after the header
// whose size the header states.
std::pair<size_t, size_t> AudioRange(std::string_view bytes) {
    if (bytes.size() < 30) return {0, 0};
    const uint64_t header = media::Le64(bytes, 16);
    return header <= bytes.size() ? std::pair<size_t, size_t>(size_t(header), bytes.size())
                                  : std::pair<size_t, size_t>(0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    media::fuzz::RequireUnchangedSave(data, size, "wma", media::ReadWmaTags, media::WriteWmaTags);
    // A long lyric now and then, so that the metadata library is written.
    media::fuzz::ReadAndRewrite(
        data, size, "wma", media::ReadWmaTags, media::WriteWmaTags,
        [&](media::TagFields& fields) { fields.Lyrics.assign(size % 2 * 40000, 'l'); }, AudioRange);
    return 0;
}
