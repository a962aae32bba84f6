// ID3v2 tags at the start of MPEG audio files: reading versions 2.2, 2.3
// and 2.4, writing version 2.3.
#pragma once

#include "media/Id3v2Carry.h"
#include "media/MediaFile.h"
#include "media/TagChanges.h"
#include "media/TagFields.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace media {

// Bytes the tag at the start of the file occupies (header, frames,
// padding, footer), or 0 without a tag.
std::uint64_t GetId3v2TagSize(const std::string& path);

// Fills the fields of the frames found (title, artist, album, comment,
// track, year, composer, encoder, copyright, picture, URL, genre,
// lyrics); other fields keep their values. False, with the record
// untouched, when the file cannot be opened or has no ID3v2 tag.
bool ReadId3v2Tags(const std::string& path, TagFields& record);

class InputFile;
// The same from an open file; `audioStart`, when given, receives where the
// MPEG audio begins after the tag (see FindAudioStartAfterTag), 0 without
// a tag.
bool ReadId3v2Tags(InputFile& file, TagFields& record, std::uint64_t* audioStart = nullptr);

// The bytes a new tag replaces: the old tag up to where the audio after it
// begins, empty without a tag. False, with the reason in `why`, where that
// cannot be told or the old tag holds a frame that cannot be carried over
// (one that cannot be taken apart, or a 2.2 frame with no 2.3 name).
bool ReadTagBeforeAudio(InputFile& file, std::string& oldTag, std::string& why);

// Rewrites the file's tag as version 2.3 from the record (see
// BuildId3v2Tag), `shown` being what the readers show for the file as it
// stands, read by the caller (nullptr: the fields are compared with the
// tag alone). The audio after the tag is never written over, and nothing
// is written where the file changed after the tag was planned. A record that
// changes nothing leaves the file as it is. False, with the file
// unchanged, when it cannot be written, when the old tag holds a frame
// that cannot be carried over, or when where the audio begins cannot be
// told (the reason goes to the log).
bool WriteId3v2Tags(const std::string& path, const TagFields& record, const TagFields* shown = nullptr);

// The same for an open file, without writing: the new tag (see
// BuildId3v2Tag) and the range it replaces, the old tag up to where the
// audio begins (at the start of the file, empty without a tag).
// `fieldChanges`, given with `shown`, are the fields the save changes
// (decided once for every tag the save writes); without it they are
// decided against `shown` (or the tag). Fields shown from the file's
// ID3v1 and APEv2 tags, read here, are copied as CarryShownField says.
// `changes` receives whether the
// save changes a field the tag holds; where it does not, the file is best
// left as it is. False, with the reason in `why`, where the old tag cannot
// be carried over or the new one cannot be laid out.
bool PlanId3v2Tag(InputFile& file, const TagFields& record, const TagFields* shown, const TagChanges* fieldChanges,
                  FileRangeEdit& edit, bool& changes, std::string& why);

// Text of a text frame's body (encoding byte, then the text): encodings 0
// (8-bit text: GBK, UTF-8 or Windows-1252, see Decode8BitTagText), 1 (UTF-16 with byte-order mark), 2 (UTF-16BE) and 3 (UTF-8).
// Several values are joined by "/". Empty for an unknown encoding.
std::string DecodeId3v2FrameText(std::string_view body);

// The in-memory parts: a record from the tag bytes at the start of
// `bytes`, and the new tag bytes for a record over an old tag (`oldTag`
// empty when there is none). `fitLength`, when not 0, is the length the
// new tag is padded to when it fits in it. A field the save leaves (see
// TagChanges: the record against `shown`, what the readers showed for the
// whole file, or without `shown` against what the old tag shows) keeps
// the old tag's frames for it as they stand; a field left as shown that
// the old tag has no frame for, readable or not (shown from ID3v1 or
// APEv2), gets frames as CarryShownField says; a changed field replaces
// every frame that holds it. A 2.4 tag's frames are converted for 2.3
// (see DowngradeFrames). `changes` receives whether the save changes any
// field the tag holds. Empty when the old tag cannot be carried over (an
// unknown version, a frame that cannot be taken apart, named in 2.3 or
// converted; `why` then says which, where it can), and where the new tag
// would hold two text frames of one ID.
bool ParseId3v2Tags(std::string_view bytes, TagFields& record);
std::string BuildId3v2Tag(const TagFields& record, std::string_view oldTag, std::uint64_t fitLength,
                          const TagFields* shown = nullptr, bool* changes = nullptr, std::string* why = nullptr);
// `others`, where given, are the file's ID3v1 and APEv2 tags, which decide
// how a field shown from them is copied (see CarryShownField); without
// them the shown text is.
std::string BuildId3v2Tag(const TagFields& record, std::string_view oldTag, std::uint64_t fitLength,
                          const TagFields& shown, const TagChanges& fieldChanges, bool* changes = nullptr,
                          std::string* why = nullptr, const OtherMp3Tags* others = nullptr);

}  // namespace media
