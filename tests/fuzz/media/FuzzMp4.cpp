/*
 * Arbitrary bytes go to the scratch .m4a file for the MP4 tag reader; its result goes unchecked.
 */
#include "FuzzFile.h"
#include "media/Mp4Tags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = media::fuzz::WriteScratch(data, size, "m4a");
    media::TagFields fields;
    media::Mp4TagFields mp4;
    std::vector<media::Mp4FreeformPair> freeform;
    media::ReadMp4Tags(path, &fields, &mp4, &freeform);
    return 0;
}
