// FLAC metadata: stream information and the Vorbis comment block.
#pragma once

#include <string>

#include "media/TagFields.h"

namespace media {

struct SavePlan;

// Clears the record (the file exists) and fills it from STREAMINFO and the
// comment block. True when the file starts with "fLaC".
bool ReadFlacTags(const std::string& path, TagFields& fields);

// Replaces the comment block with one built from the record, keeping the
// vendor string, the comments the record does not manage and every other
// block. Reuses the old comment and padding space when the new block fits.
// Only the comments of the fields that differ from what the reader shows
// change, in place; a record that changes none writes nothing.
// False, with the file unchanged, when it is not a well-formed FLAC file or
// cannot be written.
// With a plan (see SavePlan.h) its change set is written, and the save is
// refused where the file is no longer the one the plan read.
bool WriteFlacTags(const std::string& path, const TagFields& fields, const SavePlan* plan = nullptr);

}  // namespace media
