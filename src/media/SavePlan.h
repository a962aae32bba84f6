// What a tag save is planned on, handed from the read that decides it to
// every writer the save runs.
//
// The tag editor's save reads the file once, decides there which fields
// the record changes, and takes the file's identity at that same read.
// Each writer then writes exactly those fields and refuses, leaving the
// file as it is, where the file is no longer the one read: its own read
// is checked against the identity, and so is the file right before the
// new one replaces it.
#pragma once

#include "media/MediaFile.h"
#include "media/TagChanges.h"
#include "media/TagFields.h"

#include <string>

namespace media {

struct SavePlan {
    FileIdentity identity;   // the file at the read the changes were decided on
    TagFields shown;         // what the readers showed at that read
    TagChanges changes;      // the fields the record changes
    std::string readFailed;  // why the read failed; empty when it did not
};

// Opens the file a writer plans its edits over. With a plan, the file must
// still be the one the plan read; otherwise the save is refused (the
// reason logged) and the result is false. False, refused, for a file that
// cannot be opened too.
bool OpenForSave(InputFile& file, const std::string& path, const SavePlan* plan);

// The fields a writer goes by: the plan's where there is one, else the
// fields where the record differs from what the writer's own read shows.
TagChanges ChangesToWrite(const SavePlan* plan, const TagFields& shown, const TagFields& record);

}  // namespace media
