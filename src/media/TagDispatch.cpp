#include "media/TagDispatch.h"

#include "base/Files.h"
#include "media/FlacTags.h"
#include "media/Id3v1.h"
#include "media/TagText.h"

namespace media {
namespace {

using Writer = bool (*)(const std::string&, const TagFields&);

// Writers by argument position: wma, ape, id3v2, flac, ogg. A format
// whose writer is not there yet reports failure.
bool WriteWith(size_t position, const std::string& path, const TagFields& record) {
    switch (position) {
    case 3:
        return WriteFlacTags(path, record);
    case 0:  // WMA: joins with the WMA writer
    case 1:  // APEv2: joins with the APE writer
    case 2:  // ID3v2: joins with the ID3v2 writer
    case 4:  // Ogg: joins with the Ogg writer
    default:
        (void)path;
        (void)record;
        return false;
    }
}

void ReadMp3(const std::string& path, TagFields& record) {
    // An APEv2 tag first (its reader clears the record), then ID3v2 over it,
    // ID3v1 where ID3v2 is missing or has no title, stream information last.
    // APEv2: joins with the APE reader; until then the record starts empty.
    if (base::FileExists(path)) ClearTagFields(record);
    // ID3v2: joins with the ID3v2 reader.
    ReadId3v1Tag(path, record);
    // MPEG stream information: joins with its reader.
}

}  // namespace

bool ReadTagsByExtension(const std::string& path, TagFields& record) {
    const std::string ext = AsciiUpper(GetPathPart(path, PathPart::Extension));
    if (ext == "MP3") {
        ReadMp3(path, record);
    } else if (ext == "WMA") {
        // WMA: joins with the WMA reader.
    } else if (ext == "APE" || ext == "AAC" || ext == "WAV") {
        // APEv2 and Monkey's Audio: join with the APE reader.
    } else if (ext == "OGG" || ext == "OGA") {
        // Ogg Vorbis: joins with the Ogg reader.
    } else if (ext == "FLAC" || ext == "FLA") {
        ReadFlacTags(path, record);
    } else {
        return false;
    }
    return true;
}

bool WriteTagsFirstGiven(const std::string& path, const TagFields* wma, const TagFields* ape,
                         const TagFields* id3v2, const TagFields* flac, const TagFields* ogg) {
    const TagFields* records[] = {wma, ape, id3v2, flac, ogg};
    for (size_t i = 0; i < 5; ++i) {
        if (records[i] != nullptr) return WriteWith(i, path, *records[i]);
    }
    return false;
}

bool WriteTagsAllGiven(const std::string& path, const TagFields* wma, const TagFields* ape,
                       const TagFields* id3v2, const TagFields* flac, const TagFields* ogg) {
    const TagFields* records[] = {wma, ape, id3v2, flac, ogg};
    bool ok = true;
    for (size_t i = 0; i < 5; ++i) {
        if (records[i] != nullptr && !WriteWith(i, path, *records[i])) ok = false;
    }
    return ok;
}

}  // namespace media
