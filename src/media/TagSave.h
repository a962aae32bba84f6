// What the tag editor saves: which writer a file gets by the end of its
// name, and the record that writer is handed, put together from the values
// shown for editing and the fields of the file that are not shown.
#pragma once

#include "media/TagFields.h"

#include <string>
#include <vector>

namespace media {

// Writer places of WriteTagsFirstGiven.
enum class TagWriter { Wma, Ape, Id3v2, Flac, Ogg };

struct TagSaveType {
    const char* ending;  // lower case, tested against the path's last characters
    TagWriter writer;
    std::vector<std::string TagFields::*> fields;  // taken from the shown values beside the common ones
};

// The type whose ending the path has (any case; no dot needed before it),
// tested in the order wma, mp3, ape, flac, ogg; nullptr for none.
const TagSaveType* FindTagSaveType(const std::string& path);

// The record handed to the writer: the fields every type saves and the
// type's own fields from `shown` where they differ from `read` (the values
// as they were shown before any edit), otherwise from the file as it
// stands; Performer, Description and WmTrack from the file as it stands.
// For an MP3 the encoder frame is read from the file as it stands, since
// the shown encoding is the stream's format.
TagFields SavedRecord(const std::string& path, const TagSaveType& type, const TagFields& read, const TagFields& shown);

// The fields SavedRecord takes from `read`.
const std::vector<std::string TagFields::*>& UnshownTagFields();

// Runs the type's writer over the record; its result.
bool WriteSavedRecord(const std::string& path, const TagSaveType& type, const TagFields& record);

}  // namespace media
