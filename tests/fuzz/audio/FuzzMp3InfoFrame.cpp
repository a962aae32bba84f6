// The ID3v2 size, Xing/Info frame and frame-walking readers on arbitrary
// bytes.
#include <cstddef>
#include <cstdint>

#include "audio/lib/ByteSource.h"
#include "audio/lib/Mp3Frames.h"
#include "audio/lib/Mp3InfoFrame.h"

// Any negative ID3v2 tag size traps, so the fuzzer reports that input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int64_t tag = audio::lib::Id3v2TagSize(data, size);
    if (tag < 0) __builtin_trap();
    if (auto info = audio::lib::ParseMp3InfoFrame(data, size)) {
        // An accepted Info frame must claim at least one frame of 1152 or 576 samples; anything
        // else traps.
        if (info->frames <= 0 || (info->samplesPerFrame != 1152 && info->samplesPerFrame != 576)) __builtin_trap();
        (void)info->DecodedSamples();
    }
    if (auto source = audio::lib::MakeMemorySource(data, static_cast<int64_t>(size), 0)) {
        if (auto frames = audio::lib::WalkMp3Frames(*source)) {
            int64_t last = -1;
            for (int64_t p : frames->positions) {
                // Frame positions must rise strictly and stay inside the input; last starting at
                // -1 admits position 0.
                if (p <= last || p >= static_cast<int64_t>(size)) __builtin_trap();
                last = p;
            }
        }
    }
    return 0;
}
