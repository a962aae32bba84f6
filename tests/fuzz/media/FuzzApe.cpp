#include "FuzzFile.h"
#include "media/ApeTags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using ReadByPath = bool (*)(const std::string&, media::TagFields&);
    media::fuzz::ReadAndRewrite(data, size, "ape", static_cast<ReadByPath>(media::ReadApeTags), media::WriteApeTags,
                                [](media::TagFields&) {});
    return 0;
}
