#include "media/TagSave.h"

#include "media/TagChanges.h"
#include "media/TagDispatch.h"

#include <array>
#include <cctype>

namespace media {
namespace {

using Field = std::string TagFields::*;

const std::vector<TagSaveType>& SaveTypes() {
    using T = TagFields;
    static const std::vector<TagSaveType> types = {
        // The WMA writer takes the encoding text as read (the codec's name)
        // to mean "leave the file's encoded-by attribute alone"; an empty
        // one would remove it.
        {"wma", TagWriter::Wma, {&T::Lyrics, &T::Url, &T::Composer, &T::Version, &T::Picture, &T::Encoding}},
        {"mp3", TagWriter::Id3v2, {&T::Lyrics, &T::Url, &T::Composer, &T::Picture}},
        // The APE writer manages the lyrics item too: saving it from the
        // shown value keeps lyrics the tag already had.
        {"ape", TagWriter::Ape, {&T::Lyrics}},
        {"flac", TagWriter::Flac, {&T::Lyrics, &T::Url}},
        // As for WMA: the Ogg writer takes the encoding text as read to
        // mean "leave the file's ENCODER comments alone".
        {"ogg", TagWriter::Ogg, {&T::Lyrics, &T::Encoding}},
    };
    return types;
}

constexpr std::array<Field, 8> kFieldsOfEveryType = {&TagFields::Artist,    &TagFields::Title,   &TagFields::Album,
                                                     &TagFields::Copyright, &TagFields::Comment, &TagFields::Track,
                                                     &TagFields::Genre,     &TagFields::Year};

bool EndsWith(const std::string& path, const char* ending) {
    const std::string_view end(ending);
    if (path.size() < end.size()) return false;
    for (size_t i = 0; i < end.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[path.size() - end.size() + i]);
        if (std::tolower(c) != end[i]) return false;
    }
    return true;
}

}  // namespace

const std::vector<std::string TagFields::*>& UnshownTagFields() {
    static const std::vector<Field> fields = {&TagFields::Performer, &TagFields::Description, &TagFields::WmTrack};
    return fields;
}

const TagSaveType* FindTagSaveType(const std::string& path) {
    for (const TagSaveType& type : SaveTypes())
        if (EndsWith(path, type.ending)) return &type;
    return nullptr;
}

TagFields SavedRecord(const std::string& path, const TagSaveType& type, const TagFields& read, const TagFields& shown,
                      TagFields* fileShows) {
    // What the file shows now. It differs from `read` where a save in
    // between changed what the readers show or another program changed
    // the file. A field left as it was shown gets the file's value, so the
    // writer keeps what the file stores for it.
    TagFields now;
    if (!ReadTagsByExtension(path, now)) now = read;
    const TagChanges edited = TagChanges::Between(read, shown);
    TagFields record;
    for (Field field : UnshownTagFields()) record.*field = now.*field;
    auto take = [&](Field field) { record.*field = edited.Changed(field) ? shown.*field : now.*field; };
    for (Field field : kFieldsOfEveryType) take(field);
    for (Field field : type.fields) take(field);
    // An MP3 shows the stream's format as its encoding: handed back as
    // shown, the writer keeps the tag's encoder frames.
    if (type.writer == TagWriter::Id3v2) record.Encoding = now.Encoding;
    if (fileShows != nullptr) *fileShows = std::move(now);
    return record;
}

bool WriteSavedRecord(const std::string& path, const TagSaveType& type, const TagFields& record,
                      const TagFields* fileShows) {
    switch (type.writer) {
        case TagWriter::Wma:
            return WriteTagsFirstGiven(path, &record);
        case TagWriter::Ape:
            return WriteTagsFirstGiven(path, nullptr, &record);
        case TagWriter::Id3v2:
            return WriteMp3Tags(path, record, fileShows);
        case TagWriter::Flac:
            return WriteTagsFirstGiven(path, nullptr, nullptr, nullptr, &record);
        case TagWriter::Ogg:
            return WriteTagsFirstGiven(path, nullptr, nullptr, nullptr, nullptr, &record);
    }
    return false;
}

bool SaveShownFields(const std::string& path, const TagSaveType& type, const TagFields& read, const TagFields& shown) {
    TagFields fileShows;
    const TagFields record = SavedRecord(path, type, read, shown, &fileShows);
    return WriteSavedRecord(path, type, record, &fileShows);
}

}  // namespace media
