// The start that the WMA, APE, Ogg and FLAC readers share: a missing file
// leaves the record untouched; an existing one clears it, then opens.
#pragma once

#include <string>

#include "base/Files.h"
#include "media/MediaFile.h"
#include "media/TagFields.h"

namespace media {

inline bool ClearAndOpen(const std::string& path, TagFields& fields, InputFile& file) {
    if (!base::FileExists(path)) return false;
    ClearTagFields(fields);
    return file.Open(path);
}

}  // namespace media
