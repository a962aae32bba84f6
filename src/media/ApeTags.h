// Monkey's Audio stream information and APEv2 tags (found at the end of
// APE files, and of MP3, AAC and WAV files that carry one).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "media/MediaFile.h"
#include "media/TagChanges.h"
#include "media/TagFields.h"

namespace media {

// Clears the record (the file exists), fills the stream information when
// the file is a Monkey's Audio file, then the fields of the APEv2 tag
// before any ID3v1 tag. True when there is such a tag.
bool ReadApeTags(const std::string& path, TagFields& fields);

class InputFile;
// The same from an open file, without clearing the record first.
bool ReadApeTags(InputFile& file, TagFields& fields);

// The text items of an APEv2 tag that fill the record's fields, in the
// order new items are added.
struct ApeKey {
    const char* key;
    std::string TagFields::*field;
};
inline constexpr ApeKey kApeKeys[] = {
    {"Title", &TagFields::Title},     {"Artist", &TagFields::Artist},       {"Album", &TagFields::Album},
    {"Year", &TagFields::Year},       {"Track", &TagFields::Track},         {"Genre", &TagFields::Genre},
    {"Comment", &TagFields::Comment}, {"Copyright", &TagFields::Copyright}, {"Lyrics", &TagFields::Lyrics},
};

struct SavePlan;
// Writes the fields where the record differs from what the reader shows
// into the file's APEv2 tag, or a new one right before any ID3v1 tag (see
// PlanApeTag: every other item keeps its bytes and place, covers and
// ReplayGain included), and into the ID3v1 tag where the file ends in
// one. A record that changes nothing writes nothing. False, with the file
// unchanged, when the old tag is malformed or writing fails.
// With a plan (see SavePlan.h) its change set is written, and the save is
// refused where the file is no longer the one the plan read.
bool WriteApeTags(const std::string& path, const TagFields& fields, const SavePlan* plan = nullptr);

// What an APEv2 tag is to the save that plans it: the tag of an APE (AAC,
// WAV) file, whose fields the record gives; or a tag beside the ID3v2 tag
// of an MP3, where a changed field is written only into the items the tag
// holds for it, and the record's picture is the cover shown (the first
// cover item's image): a changed picture replaces that image, an empty
// one removes the cover items.
enum class ApeRole { OwnTag, Mirror };

// The same for an open file, without writing: the new tag and the range
// of the file it replaces. `changes` are the fields the save changes
// (decided once for every tag it writes); without them, the fields where
// the record differs from what the tag shows. A field the save leaves
// keeps its items as they stand; a changed one replaces them whatever
// they held. False, with the reason in `why`, where the old tag cannot be
// carried over.
bool PlanApeTag(InputFile& file, const TagFields& fields, const TagChanges* changes, ApeRole role, FileRangeEdit& edit,
                const char*& why);

// One item of an APEv2 tag, pointing into the tag's bytes.
struct ApeItem {
    std::string_view key;
    uint32_t flags = 0;
    std::string_view value;
    std::string_view raw;  // the whole item as stored
};

// The items of a tag's item area, in order; false when an item runs past
// the area or has no key. `used` receives the bytes the items take.
bool ParseApeItems(std::string_view area, uint32_t count, std::vector<ApeItem>& items, size_t* used = nullptr);

}  // namespace media
