#include "FuzzFile.h"
#include "media/FlacTags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = media::fuzz::WriteScratch(data, size, "flac");
    media::TagFields fields;
    media::ReadFlacTags(path, fields);
    fields.Title = "fuzz";
    media::WriteFlacTags(path, fields);
    return 0;
}
