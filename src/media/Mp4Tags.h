// iTunes-style metadata of MP4 audio files (.m4a): the items of
// moov/udta/meta/ilst. Read only; no stream information.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "media/TagFields.h"

namespace media {

// The texts of the items this reader knows.
struct Mp4TagFields {
    std::string Title, Artist, Album, Year, Genre, Comment, Track, Composer, AlbumArtist;
};

// One freeform ("----") item: its name and value.
struct Mp4FreeformPair {
    std::string Name;
    std::string Value;
};

// Reads the items. Each output is optional (null to leave it out). The
// record gets its lyrics and picture as they are met and, at the end, its
// title, artist, album, year and comment (empty when missing); its other
// fields stay as they were. The freeform list is emptied first, then gets
// every freeform item whose name and value are not blank. True when the
// file could be opened.
bool ReadMp4Tags(const std::string& path, TagFields* fields, Mp4TagFields* mp4 = nullptr,
                 std::vector<Mp4FreeformPair>* freeform = nullptr);

// Name and value of a freeform item's body (its "mean", "name" and "data"
// atoms); empty texts for what is missing.
Mp4FreeformPair ReadMp4ItemData(std::string_view body);

// UTF-8 item text to our text: a leading byte-order mark is dropped, the
// text ends at its first NUL; empty when its bytes are not UTF-8.
std::string Mp4Utf8ToText(std::string_view bytes);

}  // namespace media
