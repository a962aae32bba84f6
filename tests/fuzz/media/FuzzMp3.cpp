// A whole MP3 file: every reader of the dispatch and the exact length,
// then both tag writers.
#include "FuzzFile.h"
#include "media/Id3v1.h"
#include "media/Id3v2.h"
#include "media/MpegAudioInfo.h"
#include "media/TagDispatch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = media::fuzz::WriteScratch(data, size, "mp3");
    media::TagFields fields;
    media::ReadTagsByExtension(path, fields);
    media::MpegAudioLength length;
    media::ReadMpegAudioLength(path, length);
    fields.Title = "fuzz";
    media::WriteId3v2Tags(path, fields);
    media::WriteId3v1Tag(path, fields);
    media::ReadTagsByExtension(path, fields);
    return 0;
}
