// Where the MPEG audio begins after the ID3v2 tag at the start of a file:
// the tag's declared end, or, where a writer declared more than stands
// before the audio, the first confirmed MPEG frame after its frames. The
// tag reader, the stream-information reader and the tag writer all go by
// this one answer.
#pragma once

#include "media/Id3v2Frames.h"
#include "media/MediaFile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace media {

// Bytes past the declared end of an ID3v2 tag that tell where the audio
// after it begins: enough for a frame there and the header of the one
// after it.
inline constexpr size_t kAudioProbeBytes = 2 * 2881 + 4;

// Where the MPEG audio begins after the ID3v2 tag `tag` taken apart from
// `head`, the file's first bytes (the declared tag and kAudioProbeBytes
// more, where the file has them), in a file of `fileSize` bytes. Normally
// the declared end of the tag; but some writers declare a tag larger than
// what stands before the audio, which then begins at the first confirmed
// MPEG frame after the tag's frames. Readers and the tag writer both go by
// this. `doubt` names why the start cannot be told for sure (bytes after
// the frames that are neither padding nor audio, a declared size past the
// end of the file with more than padding after the frames): readers look
// for the audio from `offset` all the same, a save is refused.
struct AudioStart {
    std::uint64_t offset = 0;
    const char* doubt = nullptr;
};
AudioStart FindAudioStartAfterTag(std::string_view head, std::uint64_t fileSize, const id3v2::Tag& tag);

// Whether `head` holds enough for FindAudioStartAfterTag: the declared tag
// and kAudioProbeBytes more, or a tag whose padding holds no frame header
// that the bytes after it would have to confirm (then the tag's own bytes
// tell, and a reader need not read more).
bool HoldsAudioProbe(std::string_view head, std::uint64_t fileSize, const id3v2::Tag& tag);

// The ID3v2 tag at the start of an open file, read as the tag reader and
// FindAudioStart both need it: its declared length and, where that is at
// most kMaxTagBytes, the file's bytes up to its declared end and the tag
// taken apart from them.
struct LeadingId3v2Tag {
    std::uint64_t declared = 0;  // 0 without a tag
    std::string head;
    id3v2::Tag tag;
    bool parsed = false;  // whether ParseTag took the bytes apart

    bool TooLarge() const { return declared > kMaxTagBytes; }
};
LeadingId3v2Tag ReadLeadingId3v2Tag(InputFile& file);

// Where the audio begins after that tag, as FindAudioStartAfterTag above
// tells it: the kAudioProbeBytes after the declared end are read onto
// `lead.head` only where HoldsAudioProbe says the tag's own bytes do not
// tell. For a tag too large to load, its declared end (within the file)
// with that doubt.
AudioStart FindAudioStartAfterTag(InputFile& file, LeadingId3v2Tag& lead);

// Both steps for an open file: 0 without an ID3v2 tag.
AudioStart FindAudioStart(InputFile& file);

}  // namespace media
