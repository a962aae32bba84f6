#include "media/TagDispatch.h"

#include "base/Log.h"
#include "media/ApeTags.h"
#include "media/ClearingOpen.h"
#include "media/FlacTags.h"
#include "media/Id3v1.h"
#include "media/Id3v2.h"
#include "media/MediaFile.h"
#include "media/MpegAudioInfo.h"
#include "media/OggTags.h"
#include "media/TagText.h"
#include "media/WmaTags.h"

namespace media {
namespace {

// Writers by argument position: wma, ape, id3v2, flac, ogg.
bool RunWriter(size_t position, const std::string& path, const TagFields& record) {
    switch (position) {
        case 0:
            return WriteWmaTags(path, record);
        case 1:
            return WriteApeTags(path, record);
        case 2:
            return WriteId3v2Tags(path, record);
        case 3:
            return WriteFlacTags(path, record);
        case 4:
            return WriteOggTags(path, record);
        default:
            return false;
    }
}

bool WriteWith(size_t position, const std::string& path, const TagFields& record) {
    static constexpr const char* kWriterNames[] = {"WMA", "APE", "ID3v2", "FLAC", "Ogg"};
    if (RunWriter(position, path, record)) return true;
    base::log::Warning("tags") << "writing " << (position < std::size(kWriterNames) ? kWriterNames[position] : "")
                               << " tags failed: " << path;
    return false;
}

// An ID3v2 tag with a title leads, but a field it leaves empty shows what
// an ID3v1 tag holds for it: values that stand only in ID3v1 stay shown
// after a title is saved into an ID3v2 tag that had none. A track of 0 is
// ID3v1's "no track".
void FillEmptyFieldsFromId3v1(InputFile& file, TagFields& record) {
    TagFields v1;
    if (!ReadId3v1Tag(file, v1)) return;
    if (v1.Track == "0") v1.Track.clear();
    for (std::string TagFields::*field : {&TagFields::Artist, &TagFields::Album, &TagFields::Year, &TagFields::Comment,
                                          &TagFields::Track, &TagFields::Genre}) {
        if ((record.*field).empty()) record.*field = std::move(v1.*field);
    }
}

void ReadMp3(const std::string& path, TagFields& record) {
    // One open for every reader: a cold read pays for little but the
    // bytes. A file that exists but cannot be opened clears the record,
    // as each reader would.
    InputFile file;
    if (!ClearAndOpen(path, record, file)) return;
    ReadMp3Tags(file, record);
}

}  // namespace

void ReadMp3Tags(InputFile& file, TagFields& record) {
    // An APEv2 tag first (over a cleared record), then ID3v2 over it, ID3v1
    // where ID3v2 is missing or has no title, stream information last.
    file.ExpectFewReads();
    ReadApeTags(file, record);
    if (!ReadId3v2Tags(file, record) || record.Title.empty())
        ReadId3v1Tag(file, record);
    else
        FillEmptyFieldsFromId3v1(file, record);
    ReadMpegAudioInfo(file, record);
}

bool ReadTagsByExtension(const std::string& path, TagFields& record) {
    const std::string ext = AsciiUpper(GetPathPart(path, PathPart::Extension));
    if (ext == "MP3") {
        ReadMp3(path, record);
    } else if (ext == "WMA") {
        ReadWmaTags(path, record);
    } else if (ext == "APE" || ext == "AAC" || ext == "WAV") {
        ReadApeTags(path, record);
    } else if (ext == "OGG" || ext == "OGA") {
        ReadOggTags(path, record);
    } else if (ext == "FLAC" || ext == "FLA") {
        ReadFlacTags(path, record);
    } else {
        return false;
    }
    return true;
}

bool WriteTagsFirstGiven(const std::string& path, const TagFields* wma, const TagFields* ape, const TagFields* id3v2,
                         const TagFields* flac, const TagFields* ogg) {
    const TagFields* records[] = {wma, ape, id3v2, flac, ogg};
    for (size_t i = 0; i < 5; ++i) {
        if (records[i] != nullptr) return WriteWith(i, path, *records[i]);
    }
    return false;
}

bool WriteTagsAllGiven(const std::string& path, const TagFields* wma, const TagFields* ape, const TagFields* id3v2,
                       const TagFields* flac, const TagFields* ogg) {
    const TagFields* records[] = {wma, ape, id3v2, flac, ogg};
    bool ok = true;
    for (size_t i = 0; i < 5; ++i) {
        if (records[i] != nullptr && !WriteWith(i, path, *records[i])) ok = false;
    }
    return ok;
}

}  // namespace media
