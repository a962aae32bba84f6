// A memory stream of arbitrary bytes: open, measure, decode a little, seek,
// take an FFT frame and free it. Before that, the header lengths that the
// length probe reads through named demuxers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/lib/AudioLibrary.h"
#include "audio/lib/ByteSource.h"
#include "audio/lib/Decoder.h"

namespace lib = audio::lib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const char* format : {"mov", "wav"}) {
        if (auto source = lib::MakeMemorySource(data, static_cast<int64_t>(size), 0))
            lib::ReadHeaderLength(*source, format);
    }
    lib::Handle h = lib::StreamCreateMemory(data, static_cast<int64_t>(size), 0, lib::kStreamDecode);
    if (h == 0) return 0;
    int64_t length = lib::ChannelGetLength(h);
    std::vector<float> buffer(4096);
    for (int i = 0; i < 8; ++i)
        if (lib::ChannelGetData(h, buffer.data(), lib::kDataFloat | 8192) <= 0) break;
    if (length > 0) lib::ChannelSetPosition(h, length / 2 / 4 * 4);
    lib::ChannelGetData(h, buffer.data(), lib::kDataFft512);
    uint8_t block[128];
    lib::ChannelGetId3v1(h, block);
    lib::StreamFree(h);
    return 0;
}
