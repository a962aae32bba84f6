// Ogg Vorbis: stream information from the identification header and the
// last page, tags from the comment header.
#pragma once

#include <string>

#include "media/TagFields.h"

namespace media {

struct SavePlan;

// Clears the record (the file exists) and fills it. True when the file
// begins with an Ogg page.
bool ReadOggTags(const std::string& path, TagFields& fields);

// Replaces the comment header of a Vorbis stream with one built from the
// record, keeping the vendor and the comments the record does not manage.
// Only the comments of the fields that differ from what the reader shows
// change, in place; a record that changes none writes nothing. The header
// pages are laid out anew; when their number changes, the later pages of
// the stream are renumbered and get new checksums. False, with the file
// unchanged, for anything but a well-formed Vorbis stream (Opus, for one),
// for header pages that fail their checksums, or when writing fails.
// With a plan (see SavePlan.h) its change set is written, and the save is
// refused where the file is no longer the one the plan read.
bool WriteOggTags(const std::string& path, const TagFields& fields, const SavePlan* plan = nullptr);

}  // namespace media
