// What the tag editor saves: which writer a file gets by the end of its
// name, and the record that writer is handed, put together from the values
// shown for editing and the fields of the file that are not shown.
#pragma once

#include "media/SavePlan.h"
#include "media/TagDispatch.h"
#include "media/TagFields.h"

#include <string>
#include <vector>

namespace media {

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
// as they were shown before any edit), every other field from the file as
// it stands. The file is read once; `plan`, when given, receives that
// read's identity, what it showed and the fields the record changes
// against it, or the reason the read failed (SavePlan::readFailed).
TagFields SavedRecord(const std::string& path, const TagSaveType& type, const TagFields& read, const TagFields& shown,
                      SavePlan* plan = nullptr);

// The fields the editor does not show (SavedRecord takes them from the
// file as it stands).
const std::vector<std::string TagFields::*>& UnshownTagFields();

// Runs the type's writer over the record; its result. With the plan
// SavedRecord made, the writer writes the plan's changes and refuses where
// the file is no longer the one SavedRecord read; a plan whose read failed
// is refused. `reason`, when given, receives why a save failed (the text
// the log gets).
bool WriteSavedRecord(const std::string& path, const TagSaveType& type, const TagFields& record,
                      const SavePlan* plan = nullptr, std::string* reason = nullptr);

// The tag editor's save: SavedRecord, then WriteSavedRecord with its plan
// (the file is read once, and the save goes to that file or to none).
bool SaveShownFields(const std::string& path, const TagSaveType& type, const TagFields& read, const TagFields& shown,
                     std::string* reason = nullptr);

}  // namespace media
