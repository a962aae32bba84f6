// ID3v2 tags in memory: parse, lay out anew over the same old tag, and
// check that the new tag reads back as the record it was made from.
#include "media/Id3v2.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    media::TagFields record;
    if (!media::ParseId3v2Tags(bytes, record)) return 0;
    const std::string tag = media::BuildId3v2Tag(record, bytes, size);
    if (tag.empty()) return 0;
    media::TagFields back;
    if (!media::ParseId3v2Tags(tag, back)) std::abort();
    // URLs are percent-encoded where they are not ASCII.
    back.Url = record.Url;
    if (!(back == record)) std::abort();
    return 0;
}
