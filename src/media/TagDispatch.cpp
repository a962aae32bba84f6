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
#include "media/SavePlan.h"
#include "media/TagChanges.h"
#include "media/TagText.h"
#include "media/WmaTags.h"

namespace media {
namespace {

using Field = std::string TagFields::*;

// The fields an ID3v1 tag holds, for the reader.
constexpr Field kId3v1Fields[] = {&TagFields::Title,   &TagFields::Artist, &TagFields::Album, &TagFields::Year,
                                  &TagFields::Comment, &TagFields::Track,  &TagFields::Genre};

// An MP3 save: what changed is decided once, from the record against what
// the readers showed, and every tag the save writes goes by it. The ID3v2
// tag laid out from the record; where the file has an ID3v1 tag, the
// changed fields written there too (as 8-bit text that reads back as
// written), and where it has an APEv2
// tag, the changed fields (the cover included) it holds: a value changed
// or cleared in ID3v2 never shows again from the other tags. One rewrite
// for all of them, of the file they were planned over. With a plan, what
// it read and decided, and the file must still be the one it read.
bool SaveMp3(const std::string& path, const TagFields& record, const SavePlan* plan) {
    std::vector<FileRangeEdit> edits;
    FileIdentity planned;
    {
        InputFile file;
        if (!OpenForSave(file, path, plan)) return false;
        TagFields readNow;
        if (plan == nullptr) ReadMp3Tags(file, readNow);
        const TagFields& shown = plan != nullptr ? plan->shown : readNow;
        const TagChanges changes = ChangesToWrite(plan, shown, record);
        FileRangeEdit id3v2;
        bool anyChange = false;
        std::string reason;
        if (!PlanId3v2Tag(file, record, &shown, &changes, id3v2, anyChange, reason)) return RefuseSave(path, reason);
        if (!anyChange) return true;
        edits.push_back(std::move(id3v2));
        if (FileRangeEdit id3v1; PlanId3v1Tag(file, record, changes, id3v1)) edits.push_back(std::move(id3v1));
        FileRangeEdit ape;  // nothing to replace where the APEv2 tag (if any) stays
        const char* why = "";
        if (!PlanApeTag(file, record, &changes, ApeRole::Mirror, ape, why)) return RefuseSave(path, why);
        if (!ape.newBytes.empty() || ape.oldLength != 0) edits.push_back(std::move(ape));
        planned = file.Identity();
    }
    return ReplaceFileRanges(path, std::move(edits), &planned);
}

// Writers by argument position: wma, ape, id3v2, flac, ogg.
bool RunWriter(size_t position, const std::string& path, const TagFields& record, const SavePlan* plan) {
    switch (position) {
        case 0:
            return WriteWmaTags(path, record, plan);
        case 1:
            return WriteApeTags(path, record, plan);
        case 2:
            return SaveMp3(path, record, plan);
        case 3:
            return WriteFlacTags(path, record, plan);
        case 4:
            return WriteOggTags(path, record, plan);
        default:
            return false;
    }
}

bool WriteWith(size_t position, const std::string& path, const TagFields& record, const SavePlan* plan = nullptr) {
    static constexpr const char* kWriterNames[] = {"WMA", "APE", "ID3v2", "FLAC", "Ogg"};
    if (RunWriter(position, path, record, plan)) return true;
    const std::string failed =
        std::string("writing ") + (position < std::size(kWriterNames) ? kWriterNames[position] : "") + " tags failed";
    base::log::Warning("tags") << failed << ": " << path;
    SaveFailureReason::Note(failed);
    return false;
}

// The values of the file's ID3v1 tag where the record is still empty: the
// ID3v2 and APEv2 tags lead, field by field, as in other readers (their
// values are whole and Unicode, ID3v1's cut to 30 bytes of 8-bit text).
// Empty ID3v1 fields (a track of 0 among them, see ParseId3v1Tag) and a
// genre byte naming none hold no value.
void MergeId3v1(InputFile& file, TagFields& record) {
    TagFields v1;
    if (!ReadId3v1Tag(file, v1)) return;
    for (Field field : kId3v1Fields) {
        if (!(v1.*field).empty() && (record.*field).empty()) record.*field = std::move(v1.*field);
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
    // (see MergeId3v1), stream information last.
    file.ExpectFewReads();
    ReadApeTags(file, record);
    std::uint64_t audioStart = 0;
    ReadId3v2Tags(file, record, &audioStart);
    MergeId3v1(file, record);
    ReadMpegAudioInfo(file, record, audioStart);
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

bool ReadTagsForSave(TagWriter writer, const std::string& path, TagFields& record, FileIdentity& identity,
                     std::string& why) {
    // The open keeps the file it found from going away while the reader
    // reads the path: where the path still names that file, unchanged,
    // after it is done, it read that file.
    InputFile pinned;
    if (!pinned.Open(path)) {
        why = "the file cannot be opened";
        return false;
    }
    identity = pinned.Identity();
    switch (writer) {
        case TagWriter::Wma:
            ReadWmaTags(path, record);
            break;
        case TagWriter::Ape:
            ReadApeTags(path, record);
            break;
        case TagWriter::Id3v2:
            ReadMp3(path, record);
            break;
        case TagWriter::Flac:
            ReadFlacTags(path, record);
            break;
        case TagWriter::Ogg:
            ReadOggTags(path, record);
            break;
    }
    if (base::IdentityOfPath(path) == identity) return true;
    why = kChangedSinceRead;
    return false;
}

bool WriteMp3Tags(const std::string& path, const TagFields& record, const SavePlan* plan) {
    return WriteWith(2, path, record, plan);
}

bool WriteTagsWith(TagWriter writer, const std::string& path, const TagFields& record, const SavePlan* plan) {
    return WriteWith(static_cast<size_t>(writer), path, record, plan);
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
