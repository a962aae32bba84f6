// One frame per ID: a save may keep the duplicates a tag had, but never
// adds a frame of an ID beside one the tag keeps. Text frames other than
// TXXX (whose descriptors tell them apart) are counted.
#pragma once

#include "media/Id3v2Frames.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

namespace media::fuzz {

inline std::map<std::string, size_t> TextFrameCounts(std::string_view tagBytes) {
    id3v2::Tag parsed;
    id3v2::ParseTag(tagBytes, parsed);
    std::map<std::string, size_t> n;
    for (const id3v2::Frame& frame : parsed.frames) {
        if (frame.id[0] == 'T' && frame.id != "TXXX") ++n[frame.id];
    }
    return n;
}

// Aborts where the tag at the start of `after` holds more text frames of an
// ID than one, or than the tag at the start of `before` held.
inline void RequireNoNewDuplicates(std::string_view before, std::string_view after) {
    const std::map<std::string, size_t> old = TextFrameCounts(before);
    for (const auto& [id, n] : TextFrameCounts(after)) {
        const auto had = old.find(id);
        if (n > std::max<size_t>(1, had == old.end() ? 0 : had->second)) std::abort();
    }
}

}  // namespace media::fuzz
