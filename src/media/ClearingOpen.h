// The start that the readers share: a missing file leaves the record
// untouched; an existing one clears it, whether or not it opens. Opening
// first spares the common case a separate status call.
#pragma once

#include <string>

#include "base/Files.h"
#include "media/MediaFile.h"
#include "media/TagFields.h"

namespace media {

inline bool ClearAndOpen(const std::string& path, TagFields& fields, InputFile& file) {
    if (file.Open(path)) {
        ClearTagFields(fields);
        return true;
    }
    if (base::FileExists(path)) ClearTagFields(fields);
    return false;
}

}  // namespace media
