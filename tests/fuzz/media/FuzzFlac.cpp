#include "FuzzFile.h"
#include "media/FlacTags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    media::fuzz::ReadAndRewrite(data, size, "flac", media::ReadFlacTags, media::WriteFlacTags,
                                [](media::TagFields&) {});
    return 0;
}
