// The Vorbis comment list shared by Ogg Vorbis and FLAC: a vendor string and
// "KEY=value" comments in UTF-8. Keys are compared without regard to case,
// as the Vorbis comment format defines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "media/TagChanges.h"
#include "media/TagFields.h"

namespace media {

struct VorbisComments {
    std::string vendor;
    std::vector<std::string> comments;  // "KEY=value", as stored
};

// One comment key and the record field it carries.
struct VorbisKey {
    const char* key;
    std::string TagFields::*field;
};

// Parses vendor length, vendor, count and comments from the start of
// `body` (no framing byte). Every length is bounded by the body; false when
// one runs past it (`out` then holds what was complete). `used` receives
// the bytes consumed.
bool ParseVorbisComments(std::string_view body, VorbisComments& out, size_t* used = nullptr);

// Vendor length, vendor, count and comments, without a framing byte.
std::string SerializeVorbisComments(const VorbisComments& list);

// Key of a "KEY=value" comment; empty when there is no "=".
std::string_view VorbisCommentKey(std::string_view comment);

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// The vendor string as the encoder text shows it: empty when its bytes are
// not UTF-8.
std::string VorbisVendorText(std::string_view vendor);

// Sets the fields of the keys found: the values of a key's comments in
// stored order, joined by "/" as an ID3v2.3 text frame joins several
// values. Empty values and values whose bytes are not UTF-8 are passed
// over, so a field whose comments all hold such bytes shows empty.
void ReadVorbisFields(const std::vector<std::string>& comments, const std::vector<VorbisKey>& keys, TagFields& fields);

// The comments after a save that changes the fields `changes` names:
// every comment keeps its bytes and its place, except those of a changed
// field's key. The first of those is replaced where it stood by
// "KEY=value" (its key as stored) and the others dropped; all of them go
// when the field is now empty. A changed field without a comment gets one,
// its key in upper case, after the others, in table order.
std::vector<std::string> EditVorbisComments(const std::vector<std::string>& old, const std::vector<VorbisKey>& keys,
                                            const TagFields& fields, const TagChanges& changes);

// Whether `changes` names a field of the table.
bool ChangesAnyKey(const std::vector<VorbisKey>& keys, const TagChanges& changes);

}  // namespace media
