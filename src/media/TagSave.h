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
// For an MP3 the encoding is the one the file shows (the stream's
// format), which the writer takes as "keep the encoder frame". The file is
// read once; `fileShows`, when given, receives what it showed.
TagFields SavedRecord(const std::string& path, const TagSaveType& type, const TagFields& read, const TagFields& shown,
                      TagFields* fileShows = nullptr);

// The fields SavedRecord takes from `read`.
const std::vector<std::string TagFields::*>& UnshownTagFields();

// Runs the type's writer over the record; its result. `fileShows`: what
// SavedRecord read, which spares the MP3 writer reading the file again.
bool WriteSavedRecord(const std::string& path, const TagSaveType& type, const TagFields& record,
                      const TagFields* fileShows = nullptr);

// The tag editor's save: SavedRecord, then WriteSavedRecord with what it
// read (the file is read once).
bool SaveShownFields(const std::string& path, const TagSaveType& type, const TagFields& read, const TagFields& shown);

}  // namespace media
