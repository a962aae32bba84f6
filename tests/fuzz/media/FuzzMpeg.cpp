// MPEG stream information from the bytes after the tag.
#include "media/MpegAudioInfo.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    media::TagFields record;
    media::ParseMpegAudioInfo(bytes, 10, size + 10, size > 128 ? 128 : 0, record);
    media::ParseMpegAudioInfo(bytes, 0, size + 5000000, 0, record);
    return 0;
}
