#include "FuzzFile.h"
#include "media/ApeTags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    media::fuzz::ReadAndRewrite(data, size, "ape", media::ReadApeTags, media::WriteApeTags,
                                [](media::TagFields&) {});
    return 0;
}
