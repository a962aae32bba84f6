// Chooses the tag readers and writers for a file.
#pragma once

#include "media/MediaFile.h"
#include "media/TagFields.h"

#include <string>

namespace media {

// Reads tags and stream information by the file's extension (any case):
// MP3, WMA, APE/AAC/WAV, OGG/OGA, FLAC/FLA. True when the extension is
// handled (whatever the readers found); false, with the record untouched,
// otherwise.
bool ReadTagsByExtension(const std::string& path, TagFields& record);

class InputFile;

// What an MP3 file shows, read from the open file into a cleared record:
// the APEv2 tag, the ID3v2 tag over it, the ID3v1 tag in the fields still
// empty, the stream information last.
void ReadMp3Tags(InputFile& file, TagFields& record);

// The save of an MP3 record, the writer of the id3v2 place below: the ID3v2
// tag (version 2.3) laid out from the record, compared with what the
// readers show for the file; a field left as shown keeps the frames it has,
// or gets a Unicode frame where it shows from the ID3v1 or APEv2 tag alone.
// The fields the record changes are also written into the file's ID3v1 tag
// and into the APEv2 items that hold them, so an old value never shows
// again. One rewrite, none where nothing changes. With a plan (see
// SavePlan.h), what the plan read and decided; without one the save reads
// the file itself.
struct SavePlan;
bool WriteMp3Tags(const std::string& path, const TagFields& record, const SavePlan* plan = nullptr);

// The writers in the order of the arguments below.
enum class TagWriter { Wma, Ape, Id3v2, Flac, Ogg };

// Runs one writer over the record with the plan (none: the writer plans
// over its own read); logs a failure.
bool WriteTagsWith(TagWriter writer, const std::string& path, const TagFields& record, const SavePlan* plan);

// What the writer's reader shows for the file (whatever its name ends
// in), and the identity of the file that read saw. False, with the reason
// in `why`, where the file cannot be opened, or it changed or was replaced
// while it was read.
bool ReadTagsForSave(TagWriter writer, const std::string& path, TagFields& record, FileIdentity& identity,
                     std::string& why);

// Writes the first record given, in the order wma, ape, id3v2, flac, ogg,
// with its writer and returns that writer's result; false when none is
// given. The extension of the path is not looked at.
bool WriteTagsFirstGiven(const std::string& path, const TagFields* wma = nullptr, const TagFields* ape = nullptr,
                         const TagFields* id3v2 = nullptr, const TagFields* flac = nullptr,
                         const TagFields* ogg = nullptr);

// Runs the writer of every record given, in the same order. True when every
// writer that ran succeeded.
bool WriteTagsAllGiven(const std::string& path, const TagFields* wma = nullptr, const TagFields* ape = nullptr,
                       const TagFields* id3v2 = nullptr, const TagFields* flac = nullptr,
                       const TagFields* ogg = nullptr);

}  // namespace media
