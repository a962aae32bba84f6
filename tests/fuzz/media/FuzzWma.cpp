#include "FuzzFile.h"
#include "media/WmaTags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A long lyric now and then, so that the metadata library is written.
    media::fuzz::ReadAndRewrite(data, size, "wma", media::ReadWmaTags, media::WriteWmaTags,
                                [&](media::TagFields& fields) { fields.Lyrics.assign(size % 2 * 40000, 'l'); });
    return 0;
}
