#include "FuzzFile.h"
#include "media/OggTags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = media::fuzz::WriteScratch(data, size, "ogg");
    media::TagFields fields;
    media::ReadOggTags(path, fields);
    fields.Title = "fuzz";
    fields.Lyrics.assign(size % 700, 'l');  // sometimes more header pages
    media::WriteOggTags(path, fields);
    return 0;
}
