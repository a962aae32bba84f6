#include "FuzzFile.h"
#include "media/ApeTags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = media::fuzz::WriteScratch(data, size, "ape");
    media::TagFields fields;
    media::ReadApeTags(path, fields);
    fields.Title = "fuzz";
    media::WriteApeTags(path, fields);
    return 0;
}
