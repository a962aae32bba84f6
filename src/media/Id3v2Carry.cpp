#include "media/Id3v2Carry.h"

#include "media/FormatTables.h"
#include "media/Id3v1.h"
#include "media/Id3v2.h"
#include "media/Id3v2Frames.h"
#include "media/Tag8BitText.h"

namespace media {
namespace {

std::optional<CarriedValue> FromId3v1(std::string TagFields::*field, const std::string& shown, std::string_view block) {
    if (field == &TagFields::Genre) {
        // By number, as 2.3 refers to ID3v1 genres: every reader names it
        // as it named the genre byte.
        const auto genre = static_cast<unsigned char>(block[127]);
        if (genre < kGenreCount && kGenreNames[genre] == shown) return CarriedValue{"(" + std::to_string(genre) + ")"};
        return std::nullopt;
    }
    Tag8BitField kind = Tag8BitField::Frame;
    const std::string_view bytes = Id3v1FieldBytes(block, field, &kind);
    if (bytes.empty()) return CarriedValue{shown};  // the track
    if (id3v2::IsAscii(bytes)) return CarriedValue{std::string(bytes), true};
    // As text where no other reading of the bytes comes near: readers that
    // took them as Latin-1 then show the text as written.
    if (Is8BitTagReadingCertain(bytes, kind)) return CarriedValue{shown};
    // The stored bytes, where we read them in a frame as in the ID3v1 tag.
    if (DecodeId3v2FrameText(std::string(1, '\0') + std::string(bytes)) == shown)
        return CarriedValue{std::string(bytes), true};
    return std::nullopt;
}

}  // namespace

std::optional<CarriedValue> CarryShownField(std::string TagFields::*field, const TagFields& shown,
                                            const OtherMp3Tags* others) {
    const std::string& value = shown.*field;
    if (value.empty()) return std::nullopt;
    TagFields v1;
    if (others == nullptr || !ParseId3v1Tag(others->id3v1Block, v1)) return CarriedValue{value};
    const std::string& fromV1 = v1.*field;
    // Shown from APEv2: its text, Unicode as its writer wrote it. Where the
    // ID3v1 tag holds another value, readers of ID3v1 alone showed that one;
    // they show the text as written from then on, and readers that stop at
    // an ID3v2 tag (ffmpeg, TagLib's properties) keep the field.
    if (fromV1.empty() || fromV1 != value) return CarriedValue{value};
    return FromId3v1(field, value, others->id3v1Block);
}

}  // namespace media
