#include "media/TagSave.h"

#include "media/TagChanges.h"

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
                      SavePlan* plan) {
    // What the file shows now. It differs from `read` where a save in
    // between changed what the readers show or another program changed
    // the file. A field left as it was shown gets the file's value, so the
    // writer keeps what the file stores for it; so does every field the
    // type does not take from the editor (an MP3's encoding, the stream's
    // format, among them).
    SavePlan own;
    SavePlan& p = plan != nullptr ? *plan : own;
    p = {};
    TagFields now;
    if (!ReadTagsForSave(type.writer, path, now, p.identity, p.readFailed)) now = read;
    const TagChanges edited = TagChanges::Between(read, shown);
    TagFields record = now;
    auto take = [&](Field field) {
        if (edited.Changed(field)) record.*field = shown.*field;
    };
    for (Field field : kFieldsOfEveryType) take(field);
    for (Field field : type.fields) take(field);
    p.changes = TagChanges::Between(now, record);
    p.shown = std::move(now);
    return record;
}

bool WriteSavedRecord(const std::string& path, const TagSaveType& type, const TagFields& record, const SavePlan* plan,
                      std::string* reason) {
    SaveFailureReason why;
    const bool ok = plan != nullptr && !plan->readFailed.empty() ? RefuseSave(path, plan->readFailed)
                                                                 : WriteTagsWith(type.writer, path, record, plan);
    if (!ok && reason != nullptr) *reason = why.Text().empty() ? std::string("saving failed") : why.Text();
    return ok;
}

bool SaveShownFields(const std::string& path, const TagSaveType& type, const TagFields& read, const TagFields& shown,
                     std::string* reason) {
    SavePlan plan;
    const TagFields record = SavedRecord(path, type, read, shown, &plan);
    return WriteSavedRecord(path, type, record, &plan, reason);
}

}  // namespace media
