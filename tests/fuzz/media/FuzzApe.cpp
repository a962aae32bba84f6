#include "FuzzFile.h"
#include "media/ApeTags.h"
#include "media/ByteOrder.h"

namespace {

// The audio: everything before the APEv2 tag (and the 32 bytes a header
// would take), or before the ID3v1 tag when there is no APEv2 tag.
std::pair<size_t, size_t> AudioRange(std::string_view bytes) {
    size_t end = bytes.size();
    if (end >= 128 && bytes.substr(end - 128, 3) == "TAG") end -= 128;
    if (end >= 32 && bytes.substr(end - 32, 8) == "APETAGEX") {
        const size_t tagSize = media::Le32(bytes, end - 32 + 12);
        end = tagSize + 32 <= end ? end - tagSize - 32 : 0;
    }
    return {0, end};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using ReadByPath = bool (*)(const std::string&, media::TagFields&);
    media::fuzz::ReadAndRewrite(
        data, size, "ape", static_cast<ReadByPath>(media::ReadApeTags), media::WriteApeTags, [](media::TagFields&) {},
        AudioRange);
    return 0;
}
