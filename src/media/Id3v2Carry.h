// What a new ID3v2 tag copies of the fields an MP3 file shows from its
// other tags.
//
// A save that gives a file a new ID3v2 tag, or one without a frame for a
// field the file shows from its ID3v1 or APEv2 tag, copies that field into
// it: programs that read only ID3v2, or stop reading ID3v1 once an ID3v2
// tag is there (ffmpeg), would show nothing otherwise. The copy must not
// change what any reader shows: an 8-bit ID3v1 text whose reading is not
// certain goes in as its stored bytes, which every reader then reads as it
// read them in ID3v1.
#pragma once

#include "media/TagFields.h"

#include <optional>
#include <string>

namespace media {

// What the file's other tags hold: the ID3v1 tag's 128 bytes (empty
// without one) and the APEv2 tag's fields.
struct OtherMp3Tags {
    std::string id3v1Block;
    TagFields ape;
};

// A value for new frames of a field.
struct CarriedValue {
    std::string value;
    // The value is 8-bit bytes as the ID3v1 tag stores them, for a frame
    // of text encoding 0; otherwise it is text.
    bool stored8Bit = false;
};

// How a field left as `shown`, which the old ID3v2 tag holds no frame for,
// goes into the new tag; nothing where it gets no frame.
// - Without `others`, or where the APEv2 tag holds the field: the shown
//   text (APEv2 leads, and its text is Unicode as written; readers of
//   ID3v1 alone that showed another value show that text from then on).
// - From ID3v1: a genre as its number, "(13)", which readers show by their
//   own names as they showed the genre byte; a track as its number; a text
//   as its stored bytes, unless the reading is certain (no other reading
//   of the bytes comes near, see Is8BitTagReadingCertain), when readers
//   that took the bytes for Latin-1 are better given the text itself. A
//   text cut inside its last character (as writers cut a field at 30
//   bytes) is given no frame unless the rest reads with certainty: its
//   bytes would read otherwise outside the fixed-width field.
std::optional<CarriedValue> CarryShownField(std::string TagFields::*field, const TagFields& shown,
                                            const OtherMp3Tags* others);

}  // namespace media
