#include "FuzzFile.h"
#include "media/OggTags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Long lyrics now and then, so that the header needs more pages.
    media::fuzz::ReadAndRewrite(data, size, "ogg", media::ReadOggTags, media::WriteOggTags,
                                [&](media::TagFields& fields) { fields.Lyrics.assign(size % 700 * 100, 'l'); });
    return 0;
}
