#include "media/TagChanges.h"

#include <algorithm>

namespace media {

const std::vector<TagField>& AllTagFields() {
    using T = TagFields;
    static const std::vector<TagField> fields = {
        &T::Artist,      &T::Title,    &T::Album,   &T::Copyright,  &T::Comment,  &T::Track,
        &T::Encoding,    &T::Genre,    &T::Lyrics,  &T::Year,       &T::Url,      &T::Composer,
        &T::Version,     &T::Reserved, &T::Bitrate, &T::SampleRate, &T::Channels, &T::Performer,
        &T::Description, &T::Duration, &T::Picture, &T::WmTrack};
    return fields;
}

TagChanges TagChanges::Between(const TagFields& fileShows, const TagFields& record) {
    TagChanges changes;
    for (TagField field : AllTagFields()) {
        if (fileShows.*field != record.*field) changes.fields_.push_back(field);
    }
    return changes;
}

bool TagChanges::Changed(TagField field) const {
    return std::find(fields_.begin(), fields_.end(), field) != fields_.end();
}

}  // namespace media
