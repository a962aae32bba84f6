#include "media/Id3v1.h"

#include "base/Text.h"
#include "media/FormatTables.h"
#include "media/MediaFile.h"
#include "media/Tag8BitText.h"

#include <charconv>
#include <utility>

namespace media {
namespace {

constexpr std::string_view kMagic = "TAG";

// The field's bytes up to its first zero byte, without spaces at either
// end. `field` (when given) says how they read: a field filled to its end
// may have been cut inside its last character.
std::string_view FieldBytesAt(std::string_view block, size_t offset, size_t length, Tag8BitField* field = nullptr) {
    std::string_view raw = block.substr(offset, length);
    raw = raw.substr(0, raw.find('\0'));
    if (field != nullptr) *field = FixedFieldKind(raw, length);
    const size_t first = raw.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return raw.substr(first, raw.find_last_not_of(' ') - first + 1);
}

std::string ReadField(std::string_view block, size_t offset, size_t length) {
    Tag8BitField field = Tag8BitField::Frame;
    const std::string_view raw = FieldBytesAt(block, offset, length, &field);
    if (raw.empty()) return {};
    std::string text = Decode8BitTagText(raw, field);
    // A character cut short reads as nothing, which may leave a space at
    // the end.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// 8-bit bytes of `text` that read back as it (see Encode8BitTagText), of
// its longest leading part that fits `length` bytes, zero-padded to
// `length`.
std::string FieldBytes(std::string_view text, size_t length) {
    // Every character takes a byte at least, so no more than `length` of
    // them fit; `length` × 4 bytes of UTF-8 hold that many.
    text = text.substr(0, base::Utf8PrefixLength(text, length * 4));
    std::string bytes = Encode8BitTagText(text, Tag8BitField::FixedWidth).bytes;
    while (bytes.size() > length) {
        // Drop the last character and encode again: a shorter text may be
        // read back in another encoding, and no character is split.
        text = text.substr(0, base::Utf8PrefixLength(text, text.size() - 1));
        bytes = Encode8BitTagText(text, Tag8BitField::FixedWidth).bytes;
    }
    bytes.resize(length, '\0');
    return bytes;
}

// Where a text field stands in the block: offset and length. ID3v1.1: a
// zero byte 125 marks byte 126 as the track number; without it the comment
// runs over all 30 bytes and the tag has no track.
std::pair<size_t, size_t> TextFieldPlace(std::string_view block, std::string TagFields::*field) {
    if (field == &TagFields::Title) return {3, 30};
    if (field == &TagFields::Artist) return {33, 30};
    if (field == &TagFields::Album) return {63, 30};
    if (field == &TagFields::Year) return {93, 4};
    if (field == &TagFields::Comment) return {97, block[125] == '\0' ? 28 : 30};
    return {0, 0};
}

}  // namespace

std::string_view Id3v1FieldBytes(std::string_view block, std::string TagFields::*field, Tag8BitField* kind) {
    if (block.size() != kId3v1TagSize || block.substr(0, 3) != kMagic) return {};
    const auto [offset, length] = TextFieldPlace(block, field);
    return length == 0 ? std::string_view{} : FieldBytesAt(block, offset, length, kind);
}

bool ParseId3v1Tag(std::string_view block, TagFields& record) {
    if (block.size() != kId3v1TagSize || block.substr(0, 3) != kMagic) return false;
    for (const auto field :
         {&TagFields::Title, &TagFields::Artist, &TagFields::Album, &TagFields::Year, &TagFields::Comment}) {
        const auto [offset, length] = TextFieldPlace(block, field);
        record.*field = ReadField(block, offset, length);
    }
    // A track of 0 is ID3v1.1's "no track", which readers show empty.
    const bool v11 = block[125] == '\0';
    const auto track = static_cast<unsigned char>(block[126]);
    if (v11) record.Track = track == 0 ? std::string() : std::to_string(track);
    const unsigned char genre = static_cast<unsigned char>(block[127]);
    if (genre < kGenreCount) record.Genre = std::string(kGenreNames[genre]);
    return true;
}

std::string BuildId3v1Tag(const TagFields& record, std::string_view oldBlock) {
    TagFields old;
    ParseId3v1Tag(oldBlock, old);
    return BuildId3v1Tag(record, TagChanges::Between(old, record), oldBlock);
}

std::string BuildId3v1Tag(const TagFields& record, const TagChanges& changes, std::string_view oldBlock) {
    TagFields old;
    const bool hasOld = ParseId3v1Tag(oldBlock, old);
    const bool oldV11 = hasOld && oldBlock[125] == '\0';
    // A field the save leaves keeps its bytes; a changed one is written
    // whatever the old bytes were (bytes that do not decode included).
    auto kept = [&](std::string TagFields::*field) { return hasOld && !changes.Changed(field); };
    auto field = [&](std::string TagFields::*member, size_t offset, size_t length) {
        return kept(member) ? std::string(oldBlock.substr(offset, length)) : FieldBytes(record.*member, length);
    };
    std::string block(kMagic);
    block += field(&TagFields::Title, 3, 30);
    block += field(&TagFields::Artist, 33, 30);
    block += field(&TagFields::Album, 63, 30);
    // An empty year stays empty: a placeholder would show as the year.
    block += field(&TagFields::Year, 93, 4);
    const bool trackKept = kept(&TagFields::Track);
    if (kept(&TagFields::Comment) && trackKept) {
        block += oldBlock.substr(97, 30);
    } else {
        block +=
            kept(&TagFields::Comment) && oldV11 ? std::string(oldBlock.substr(97, 28)) : FieldBytes(record.Comment, 28);
        // Track: the leading number of "3" or "3/12"; 0 (no track) when
        // there is none or it does not fit a byte.
        unsigned track = 0;
        const char* begin = record.Track.data();
        const auto [end, ec] = std::from_chars(begin, begin + record.Track.size(), track);
        if (ec != std::errc{} || end == begin || track > 255) track = 0;
        block += '\0';
        block += trackKept && oldV11 ? oldBlock[126] : static_cast<char>(track);
    }
    // 255 is "no genre": an empty or unknown name is not turned into one.
    // An old byte that names no genre is kept while the genre is left.
    const int genre = GenreIndex(record.Genre);
    block += kept(&TagFields::Genre) ? oldBlock[127] : static_cast<char>(genre < 0 ? 255 : genre);
    return block;
}

bool PlanId3v1Tag(InputFile& file, const TagFields& record, const TagChanges& changes, FileRangeEdit& edit) {
    if (file.Size() < kId3v1TagSize) return false;
    const std::string oldBlock = file.ReadTail(kId3v1TagSize);
    TagFields old;
    if (!ParseId3v1Tag(oldBlock, old)) return false;
    edit = {file.Size() - kId3v1TagSize, kId3v1TagSize, BuildId3v1Tag(record, changes, oldBlock)};
    return true;
}

int GetId3v1TagSize(const std::string& path) {
    InputFile file;
    if (!file.Open(path) || file.Size() < kId3v1TagSize) return 0;
    return file.ReadTail(kId3v1TagSize).substr(0, 3) == kMagic ? kId3v1TagSize : 0;
}

bool ReadId3v1Tag(const std::string& path, TagFields& record) {
    InputFile file;
    return file.Open(path) && ReadId3v1Tag(file, record);
}

bool ReadId3v1Tag(InputFile& file, TagFields& record) {
    return file.Size() >= kId3v1TagSize && ParseId3v1Tag(file.ReadTail(kId3v1TagSize), record);
}

bool WriteId3v1Tag(const std::string& path, const TagFields& record) {
    InputFile file;
    if (!file.Open(path)) return false;
    const std::uint64_t size = file.Size();
    const std::string old = size >= kId3v1TagSize ? file.ReadTail(kId3v1TagSize) : std::string();
    const bool hasTag = old.substr(0, 3) == kMagic;
    const std::uint64_t offset = hasTag ? size - kId3v1TagSize : size;
    const FileIdentity planned = file.Identity();
    file.Close();
    return ReplaceFileRange(path, offset, hasTag ? kId3v1TagSize : 0, BuildId3v1Tag(record, hasTag ? old : ""),
                            &planned);
}

}  // namespace media
