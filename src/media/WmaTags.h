// WMA (ASF) tags and stream information: the content description, the
// extended content description and the metadata library (values too large
// for the former), the codec list and the file properties.
#pragma once

#include <string>

#include "media/TagFields.h"

namespace media {

struct SavePlan;

// Clears the record (the file exists) and fills it from the ASF header.
// The composer is WM/Composer where the header has one, else
// WM/UserWebURL. True when the file is an ASF file.
bool ReadWmaTags(const std::string& path, TagFields& fields);

// Rewrites the header's descriptions from the record, keeping every
// attribute and object it does not manage. Only the fields that differ
// from what the reader shows change, each in every copy the header holds
// (the content description and the attributes that mirror it, in either
// description list or a metadata object), in place; a record that changes
// none writes nothing. A changed composer is written as WM/Composer and
// leaves a WM/UserWebURL that was the composer shown; any other
// WM/UserWebURL stays as it is. Values too large for the extended content
// description go to the metadata library, which joins the header
// extension where it has none. False, with the file unchanged, when it is
// not a well-formed ASF file or writing fails.
// With a plan (see SavePlan.h) its change set is written, and the save is
// refused where the file is no longer the one the plan read.
bool WriteWmaTags(const std::string& path, const TagFields& fields, const SavePlan* plan = nullptr);

}  // namespace media
