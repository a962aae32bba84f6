// The ID3v2 size and Xing/Info frame reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "audio/lib/Mp3InfoFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int64_t tag = audio::lib::Id3v2TagSize(data, size);
    if (tag < 0) __builtin_trap();
    if (auto info = audio::lib::ParseMp3InfoFrame(data, size)) {
        if (info->frames <= 0 || (info->samplesPerFrame != 1152 && info->samplesPerFrame != 576)) __builtin_trap();
        (void)info->DecodedSamples();
    }
    return 0;
}
