// Which fields a tag save changes.
//
// Decided once per save, from the record the writer is handed against what
// the readers showed for the file just before, and handed to every writer
// and planner the save runs (ID3v2, ID3v1, APEv2, WMA, FLAC, Ogg), so that
// all of them agree on it: a field counts as changed exactly where the two
// texts differ, whatever bytes the file stores for it.
#pragma once

#include "media/TagFields.h"

#include <string>
#include <string_view>
#include <vector>

namespace media {

using TagField = std::string TagFields::*;

class TagChanges {
public:
    TagChanges() = default;

    // The fields where `record` differs from `fileShows`.
    static TagChanges Between(const TagFields& fileShows, const TagFields& record);

    // The encoder field shows a text the file already holds or derives (the
    // encoder item's own text, empty for none; the codec's or the stream's
    // name): a record that gives such a text back leaves the file's encoder
    // items as they stand. These changes without Encoding where the
    // record's encoder text is `encoderText`.
    TagChanges KeepingEncoder(const TagFields& record, std::string_view encoderText) const;

    bool Changed(TagField field) const;
    bool Any() const { return !fields_.empty(); }
    // The changed fields, in the order TagFields declares them.
    const std::vector<TagField>& Fields() const { return fields_; }

private:
    std::vector<TagField> fields_;
};

// Every field of TagFields, in the order it declares them (the compiler
// checks that none is missing).
const std::vector<TagField>& AllTagFields();

}  // namespace media
