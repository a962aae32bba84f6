// The 128-byte ID3v1 tag at the end of a file.
#pragma once

#include "media/Tag8BitText.h"
#include "media/TagChanges.h"
#include "media/TagFields.h"

#include <string>
#include <string_view>

namespace media {

inline constexpr int kId3v1TagSize = 128;

// 128 when the file ends in an ID3v1 tag, else 0.
int GetId3v1TagSize(const std::string& path);

// Fills title, artist, album, year, comment, track and genre from the tag
// (8-bit text, read as Decode8BitTagText decides). False, with the record untouched, without a tag.
bool ReadId3v1Tag(const std::string& path, TagFields& record);

class InputFile;
bool ReadId3v1Tag(InputFile& file, TagFields& record);

// Replaces the file's ID3v1 tag, or appends one. A field the record
// leaves as the old tag shows it keeps its bytes. False, with the file
// unchanged, when it cannot be written.
bool WriteId3v1Tag(const std::string& path, const TagFields& record);

// The tag block for a record (over the old block, when there is one), and
// the record for a block (the parts the file functions share with the
// tests and the fuzz target). Texts are written as Encode8BitTagText
// gives them (Windows-1252, GBK or UTF-8, read back as written), cut to
// their field; an empty year, track or genre is written as no value.
std::string BuildId3v1Tag(const TagFields& record, std::string_view oldBlock = {});
// Over an old block, a field the save leaves keeps its bytes and a changed
// one is written whatever they were: `changes` are the fields the save
// changes (decided once for every tag it writes); in the form above, the
// fields where the record differs from what the old block shows.
std::string BuildId3v1Tag(const TagFields& record, const TagChanges& changes, std::string_view oldBlock);
bool ParseId3v1Tag(std::string_view block, TagFields& record);

struct FileRangeEdit;
// Where the file ends in an ID3v1 tag: the edit that writes the fields
// `changes` names into it (see BuildId3v1Tag), keeping the others' bytes.
// False, with `edit` untouched, when the file has no such tag.
bool PlanId3v1Tag(InputFile& file, const TagFields& record, const TagChanges& changes, FileRangeEdit& edit);

// The stored bytes a text field of the block (title, artist, album, year,
// comment) is read from: up to its first zero byte, without spaces at
// either end. Empty for other fields and for a block that is no tag.
// `kind` (when given) receives how they read (see FixedFieldKind).
std::string_view Id3v1FieldBytes(std::string_view block, std::string TagFields::*field, Tag8BitField* kind = nullptr);

}  // namespace media
