#include "media/WmaTags.h"

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "media/ByteOrder.h"
#include "media/ClearingOpen.h"
#include "media/FormatTables.h"
#include "media/MediaFile.h"
#include "media/SavePlan.h"
#include "media/TagChanges.h"
#include "media/TagText.h"
#include "media/VorbisComment.h"

namespace media {

namespace {

using Guid = std::string_view;

Guid Bytes(const AsfGuid& g) { return {reinterpret_cast<const char*>(g.data()), g.size()}; }

constexpr char kHeaderExtensionGuid[] = "\xB5\x03\xBF\x5F\x2E\xA9\xCF\x11\x8E\xE3\x00\xC0\x0C\x20\x53\x65";
constexpr char kHeaderExtensionReserved[] = "\x11\xD2\xD3\xAB\xBA\xA9\xCF\x11\x8E\xE6\x00\xC0\x0C\x20\x53\x65";
constexpr char kMetadataLibraryGuid[] = "\x94\x1C\x23\x44\x98\x94\xD1\x49\xA1\x41\x1D\x13\x4E\x45\x70\x54";
constexpr char kMetadataGuid[] = "\xEA\xCB\xF8\xC5\xAF\x5B\x77\x48\x84\x67\xAA\x8C\x44\xFA\x4C\xCA";

Guid HeaderExtensionGuid() { return {kHeaderExtensionGuid, 16}; }
Guid MetadataLibraryGuid() { return {kMetadataLibraryGuid, 16}; }
Guid MetadataGuid() { return {kMetadataGuid, 16}; }

enum : uint32_t { kText = 0, kBytes = 1, kBool = 2, kDword = 3, kQword = 4, kWord = 5 };
constexpr size_t kObjectHeader = 24;
constexpr size_t kWordLimit = 0xFFFF;
// The header extension body before its objects: reserved GUID and WORD,
// then the size of the objects (DWORD).
constexpr size_t kExtensionPrefix = 22;

// Attribute names in WmaAttributeNames order and the fields they carry.
std::string TagFields::*const kAttributeFields[] = {
    &TagFields::Album,   &TagFields::Encoding, &TagFields::Genre,   &TagFields::Lyrics,
    &TagFields::WmTrack, &TagFields::Year,     &TagFields::Url,     &TagFields::Composer,
    &TagFields::Version, &TagFields::Track,    &TagFields::Picture,
};
constexpr size_t kPictureIndex = 10;
constexpr size_t kUserWebUrlIndex = 7;
// The composer as every other reader and writer names it. The Windows
// program kept the composer in WM/UserWebURL: a file without WM/Composer
// shows the composer from there, and a save of the composer moves it to
// WM/Composer; where WM/Composer is present, WM/UserWebURL is a web
// address the save leaves alone.
constexpr std::string_view kComposerName = "WM/Composer";

// The name under which a field's new attribute is added.
std::string_view AddedName(size_t index) {
    return index == kUserWebUrlIndex ? kComposerName : kWmaAttributeNames[index];
}

int AttributeIndex(std::string_view name) {
    for (size_t i = 0; i < kWmaAttributeNames.size(); ++i)
        if (kWmaAttributeNames[i] == name) return int(i);
    return -1;
}

// One object of a list of ASF objects.
struct AsfObject {
    std::string_view guid;
    std::string_view whole;  // header included
    std::string_view Body() const { return whole.substr(kObjectHeader); }
};

// The objects of `bytes`, at most `count` of them (any number when
// negative). `exact` tells whether they fill `bytes` precisely.
std::vector<AsfObject> SplitObjects(std::string_view bytes, long long count, bool* exact = nullptr) {
    std::vector<AsfObject> objects;
    size_t pos = 0;
    while ((count < 0 || (long long)objects.size() < count) && bytes.size() - pos >= kObjectHeader) {
        const uint64_t size = Le64(bytes, pos + 16);
        if (size < kObjectHeader || size > bytes.size() - pos) break;
        objects.push_back({bytes.substr(pos, 16), bytes.substr(pos, size_t(size))});
        pos += size_t(size);
    }
    if (exact) *exact = pos == bytes.size() && (count < 0 || (long long)objects.size() == count);
    return objects;
}

// One attribute from either description list or the metadata library.
struct Attribute {
    std::string name;
    std::string_view nameBytes;  // UTF-16LE as stored, terminator included
    uint32_t type = 0;
    std::string_view value;
    std::string_view raw;  // as stored, for carrying it over
};

// A list object's body: WORD count, then the entries, each read by
// `entry`, which returns the entry's length (0 when it does not fit).
template <typename Entry>
bool ParseList(std::string_view body, std::vector<Attribute>& out, Entry entry) {
    if (body.size() < 2) return false;
    const uint32_t count = Le16(body, 0);
    size_t pos = 2;
    for (uint32_t i = 0; i < count; ++i) {
        Attribute a;
        const size_t length = entry(body.substr(pos), a);
        if (length == 0) return false;
        a.raw = body.substr(pos, length);
        out.push_back(a);
        pos += length;
    }
    return true;
}

// Extended content description: WORD name length, name, WORD type, WORD
// value length, value.
bool ParseDescriptors(std::string_view body, std::vector<Attribute>& out) {
    return ParseList(body, out, [](std::string_view e, Attribute& a) -> size_t {
        if (e.size() < 2) return 0;
        const size_t nameLength = Le16(e, 0);
        if (e.size() - 2 < nameLength + 4) return 0;
        const size_t valueLength = Le16(e, 4 + nameLength);
        if (e.size() - 6 - nameLength < valueLength) return 0;
        a.nameBytes = e.substr(2, nameLength);
        a.name = WideToText(a.nameBytes);
        a.type = Le16(e, 2 + nameLength);
        a.value = e.substr(6 + nameLength, valueLength);
        return 6 + nameLength + valueLength;
    });
}

// Metadata library and metadata objects: WORD language (or reserved),
// WORD stream, WORD name length, WORD type, DWORD value length, name,
// value.
bool ParseRecords(std::string_view body, std::vector<Attribute>& out) {
    return ParseList(body, out, [](std::string_view e, Attribute& a) -> size_t {
        if (e.size() < 12) return 0;
        const size_t nameLength = Le16(e, 4);
        const uint64_t valueLength = Le32(e, 8);
        if (e.size() - 12 < nameLength || e.size() - 12 - nameLength < valueLength) return 0;
        a.nameBytes = e.substr(12, nameLength);
        a.name = WideToText(a.nameBytes);
        a.type = Le16(e, 6);
        a.value = e.substr(12 + nameLength, size_t(valueLength));
        return 12 + nameLength + size_t(valueLength);
    });
}

// Nothing for text whose bytes are not UTF-16.
std::optional<std::string> ValueText(uint32_t type, std::string_view value) {
    switch (type) {
        case kText:
            return WideBytesToText(value);
        case kDword:
            return value.size() >= 4 ? std::to_string(Le32(value, 0)) : "";
        case kQword:
            return value.size() >= 8 ? std::to_string(Le64(value, 0)) : "";
        case kWord:
            return value.size() >= 2 ? std::to_string(Le16(value, 0)) : "";
        default:
            return "";
    }
}

// The image of a WM/Picture value: type byte, DWORD length, MIME type and
// description (NUL-terminated UTF-16), then the data.
std::string_view PictureData(std::string_view value) {
    if (value.size() < 5) return {};
    const uint32_t length = Le32(value, 1);
    if (length > value.size() - 5) return {};
    return value.substr(value.size() - length);
}

// What the attributes show beside the fields they set directly.
struct Noted {
    std::string_view picture;  // the first picture (points into the header)
    // The last WM/Composer text that is not empty; empty where the file
    // has WM/Composer attributes without one.
    std::optional<std::string> composer;
    bool webUrl = false;  // a WM/UserWebURL text was shown
};

// Sets the fields of the attributes found; the first picture and the
// composer are noted. An attribute whose text does not decode is passed
// over like an empty one.
void ApplyAttributes(const std::vector<Attribute>& attributes, TagFields& fields, Noted& noted) {
    for (const Attribute& a : attributes) {
        const bool textual = a.type != kBytes && a.type != kBool;
        if (EqualsIgnoringAsciiCase(a.name, kComposerName)) {
            std::optional<std::string> text = textual ? ValueText(a.type, a.value) : std::nullopt;
            if (text && !text->empty())
                noted.composer = std::move(*text);
            else if (!noted.composer)
                noted.composer.emplace();
            continue;
        }
        const int index = AttributeIndex(a.name);
        if (index < 0 || a.value.empty()) continue;
        if (size_t(index) == kPictureIndex) {
            if (noted.picture.empty() && a.type == kBytes) noted.picture = PictureData(a.value);
        } else if (textual) {
            if (std::optional<std::string> text = ValueText(a.type, a.value)) {
                noted.webUrl = noted.webUrl || (size_t(index) == kUserWebUrlIndex && !text->empty());
                fields.*kAttributeFields[index] = std::move(*text);
            }
        }
    }
}

std::string Trim(std::string_view s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return "";
    return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// The number a figure of a codec description starts with, scaled by the
// unit's prefix ("44 kHz" gives 44000, "128 kbps" 128000); -1 when the
// text does not start with a number.
double FigureValue(std::string_view text) {
    size_t i = 0;
    double value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    if (i == 0) return -1;
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
            value += (text[i] - '0') * scale;
    }
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && (text[i] == 'k' || text[i] == 'K')) value *= 1e3;
    if (i < text.size() && text[i] == 'M') value *= 1e6;
    return value;
}

void ReadCodecList(std::string_view body, TagFields& fields) {
    // Reserved GUID, entry count, then the first entry's type.
    size_t pos = 22;
    // A text that does not decode shows empty.
    auto text = [&](std::optional<std::string>& out) {
        if (body.size() < pos + 2) return false;
        const size_t bytes = size_t(Le16(body, pos)) * 2;
        if (body.size() - pos - 2 < bytes) return false;
        out = WideBytesToText(body.substr(pos + 2, bytes));
        pos += 2 + bytes;
        return true;
    };
    std::optional<std::string> name, decoded;
    if (!text(name)) return;
    fields.Encoding = name.value_or(std::string());
    if (!text(decoded) || !decoded) return;
    const std::string& description = *decoded;
    // "128 kbps, 44 kHz, stereo 1-pass CBR": bit rate, sample rate, channels.
    // A description of another form (FFmpeg writes none) leaves them empty.
    std::vector<std::string_view> parts;
    std::string_view rest = description;
    for (size_t comma; (comma = rest.find(',')) != std::string_view::npos; rest.remove_prefix(comma + 1))
        parts.push_back(rest.substr(0, comma));
    parts.push_back(rest);
    if (parts.size() < 3) return;
    fields.Bitrate = Trim(parts[0]);
    fields.SampleRate = Trim(parts[1]);
    // Figures beyond any stream are junk: unknown.
    const double bitRate = FigureValue(fields.Bitrate);
    if (bitRate >= 0 && !IsPlausibleBitRate(bitRate)) fields.Bitrate.clear();
    const double sampleRate = FigureValue(fields.SampleRate);
    if (sampleRate >= 0 && !IsPlausibleSampleRate(sampleRate)) fields.SampleRate.clear();
    if (parts[2].find("stereo") != std::string_view::npos)
        fields.Channels = "立体声";
    else if (parts[2].find("mono") != std::string_view::npos)
        fields.Channels = "单声道";
    else
        fields.Channels = "未知";
}

void ReadFileProperties(std::string_view body, uint64_t fileSize, TagFields& fields) {
    if (body.size() < 68 || (Le32(body, 64) & 1)) return;
    const double duration = double(Le64(body, 40));
    const double preroll = double(Le64(body, 56));
    const double seconds = (duration / 10000.0 - preroll) / 1000.0;
    if (!CouldHold(fileSize, seconds, kLowestWmaBitRate)) return;  // junk: the length is unknown
    fields.Duration = FormatMinutesSeconds(seconds > 0 ? (long long)seconds : 0);
}

// The title, author, copyright, description and rating texts of a content
// description, as stored. False when they do not all fit in the body; the
// texts before the first that does not fit are filled.
using ContentTexts = std::array<std::string_view, 5>;
bool SplitContentDescription(std::string_view body, ContentTexts& texts) {
    texts = {};
    if (body.size() < 10) return false;
    size_t pos = 10;
    for (size_t i = 0; i < texts.size(); ++i) {
        const size_t length = Le16(body, 2 * i);
        if (body.size() - pos < length) return false;
        texts[i] = body.substr(pos, length);
        pos += length;
    }
    return true;
}

// The fields the content description's first four texts carry.
std::string TagFields::*const kContentFields[] = {&TagFields::Title, &TagFields::Artist, &TagFields::Copyright,
                                                  &TagFields::Comment};

// A content description text as the reader shows it; nothing when it is
// empty or its bytes are not UTF-16.
std::optional<std::string> ContentText(std::string_view stored) {
    if (stored.empty()) return std::nullopt;
    return WideBytesToText(stored);
}

void ReadContentDescription(std::string_view body, TagFields& fields) {
    ContentTexts texts;
    SplitContentDescription(body, texts);
    for (size_t i = 0; i < std::size(kContentFields); ++i)
        if (std::optional<std::string> text = ContentText(texts[i])) fields.*kContentFields[i] = std::move(*text);
}

// What the reader shows from a header's objects, the first picture and
// the WM/Composer text noted; a WM/Composer text, where there is one, is
// the composer shown.
void ShowObjects(const std::vector<AsfObject>& objects, uint64_t fileSize, TagFields& fields, Noted& noted) {
    for (const AsfObject& o : objects) {
        const std::string_view body = o.Body();
        if (o.guid == Bytes(kAsfContentDescriptionGuid)) {
            ReadContentDescription(body, fields);
        } else if (o.guid == Bytes(kAsfExtendedContentDescriptionGuid)) {
            std::vector<Attribute> attributes;
            ParseDescriptors(body, attributes);
            ApplyAttributes(attributes, fields, noted);
        } else if (o.guid == HeaderExtensionGuid() && body.size() >= kExtensionPrefix) {
            for (const AsfObject& inner : SplitObjects(body.substr(kExtensionPrefix), -1)) {
                if (inner.guid != MetadataLibraryGuid() && inner.guid != MetadataGuid()) continue;
                std::vector<Attribute> attributes;
                ParseRecords(inner.Body(), attributes);
                ApplyAttributes(attributes, fields, noted);
            }
        } else if (o.guid == Bytes(kAsfCodecListGuid)) {
            ReadCodecList(body, fields);
        } else if (o.guid == Bytes(kAsfFilePropertiesGuid)) {
            ReadFileProperties(body, fileSize, fields);
        }
    }
    if (noted.composer) fields.Composer = *noted.composer;
}

}  // namespace

bool ReadWmaTags(const std::string& path, TagFields& fields) {
    InputFile file;
    if (!ClearAndOpen(path, fields, file)) return false;
    const std::string head = file.ReadAt(0, 30);
    if (head.size() < 30 || head.compare(0, 16, Bytes(kAsfHeaderGuid)) != 0) return false;
    const uint64_t size = std::min<uint64_t>({Le64(head, 16), file.Size(), kMaxTagBytes});
    std::string header = size > 30 ? file.ReadAt(0, size_t(size)) : head;
    Noted noted;
    ShowObjects(SplitObjects(std::string_view(header).substr(30), Le32(head, 24)), file.Size(), fields, noted);
    const std::string_view picture = noted.picture;
    if (!picture.empty())
        fields.Picture = TakeRange(std::move(header), size_t(picture.data() - header.data()), picture.size());
    return true;
}

namespace {

std::string ObjectBytes(Guid guid, std::string_view body) {
    std::string out(guid);
    PutLe64(out, kObjectHeader + body.size());
    return out + std::string(body);
}

// An attribute as written: its name (UTF-16LE as stored, terminator
// included), type and value.
struct NewAttribute {
    std::string nameBytes;
    uint32_t type;
    std::string value;
};

// The names under which other writers keep a copy of a field, matched
// without regard to case: the content description's texts and the
// attributes this program reads are mirrored as attributes (FFmpeg writes
// "title", "Author", "copyright", "date" beside the content description),
// and FFmpeg reads its own generic names as the same field.
struct FieldCopies {
    TagField field;
    std::vector<std::string_view> names;
};

const std::vector<FieldCopies>& CopiesOfFields() {
    using T = TagFields;
    static const std::vector<FieldCopies> copies = [] {
        std::vector<FieldCopies> all = {
            {&T::Title, {"Title"}},
            {&T::Artist, {"Author", "artist"}},
            {&T::Copyright, {"Copyright"}},
            {&T::Comment, {"Description", "comment"}},
        };
        for (size_t i = 0; i < std::size(kAttributeFields); ++i)
            all.push_back({kAttributeFields[i], {kWmaAttributeNames[i]}});
        auto alias = [&](TagField field, std::initializer_list<std::string_view> names) {
            for (FieldCopies& c : all)
                if (c.field == field) c.names.insert(c.names.end(), names);
        };
        alias(&T::Album, {"album"});
        alias(&T::Genre, {"genre"});
        alias(&T::Year, {"date"});
        alias(&T::Track, {"track"});
        alias(&T::Lyrics, {"lyrics"});
        alias(&T::Encoding, {"encoded_by"});
        alias(&T::Composer, {kComposerName, "composer"});
        return all;
    }();
    return copies;
}

// The field an attribute of this name is a copy of; nullptr for none.
// WM/UserWebURL is a copy of the composer only where `urlIsComposer`.
TagField CopiedField(std::string_view name, bool urlIsComposer) {
    if (!urlIsComposer && EqualsIgnoringAsciiCase(name, kWmaAttributeNames[kUserWebUrlIndex])) return nullptr;
    for (const FieldCopies& c : CopiesOfFields())
        for (std::string_view n : c.names)
            if (EqualsIgnoringAsciiCase(n, name)) return c.field;
    return nullptr;
}

// The value a field is written with, and its type; an empty value for an
// empty field.
std::pair<uint32_t, std::string> AttributeValue(const TagFields& fields, TagField field) {
    const std::string& text = fields.*field;
    if (text.empty()) return {kText, {}};
    if (field != &TagFields::Picture) return {kText, TextToWide(text)};
    if (text.size() > 0xFFFFFFFFu - 64) return {kBytes, {}};
    // A front cover, labelled with the type its bytes show.
    std::string value(1, '\3');
    PutLe32(value, uint32_t(text.size()));
    value += TextToWide(PictureMime(text)) + TextToWide("") + text;
    return {kBytes, std::move(value)};
}

std::string Descriptor(const NewAttribute& a) {
    std::string out;
    PutLe16(out, uint32_t(a.nameBytes.size()));
    out += a.nameBytes;
    PutLe16(out, a.type);
    PutLe16(out, uint32_t(a.value.size()));
    return out + a.value;
}

// A metadata (library) record; `place` holds the language and stream
// WORDs (zero for a new one: no language, the whole file).
std::string Record(const NewAttribute& a, std::string_view place = std::string_view("\0\0\0\0", 4)) {
    std::string out(place);
    PutLe16(out, uint32_t(a.nameBytes.size()));
    PutLe16(out, a.type);
    PutLe32(out, uint32_t(a.value.size()));
    return out + a.nameBytes + a.value;
}

// The content description with the changed fields' texts; the others, and
// the rating (which the record does not carry), keep their stored bytes.
bool BuildContentDescription(const TagFields& fields, const ContentTexts& old,
                             const std::function<bool(TagField)>& changed, std::string& object) {
    std::string lengths, texts;
    for (size_t i = 0; i < old.size(); ++i) {
        std::string text(old[i]);
        if (i < std::size(kContentFields) && changed(kContentFields[i]))
            text = (fields.*kContentFields[i]).empty() ? std::string() : TextToWide(fields.*kContentFields[i]);
        if (text.size() > kWordLimit) return false;
        PutLe16(lengths, uint32_t(text.size()));
        texts += text;
    }
    object = ObjectBytes(Bytes(kAsfContentDescriptionGuid), lengths + texts);
    return true;
}

// A list object (descriptors or records): WORD count, then the entries.
std::string ListObject(Guid guid, const std::vector<std::string>& entries) {
    std::string body;
    PutLe16(body, uint32_t(entries.size()));
    for (const std::string& e : entries) body += e;
    return ObjectBytes(guid, body);
}

// Edits the attribute lists of a header for the changed fields. Every copy
// of a changed field is replaced where it stands (the first of each stored
// name in the header; later ones of that name, which other writers put
// into the metadata library, go) or, for a field now empty, removed;
// every other attribute keeps its bytes and place. A value too long for a
// descriptor goes to the metadata library instead.
class AttributeEditor {
public:
    // `urlIsComposer`: WM/UserWebURL is the composer shown (see
    // kComposerName). `blankComposer`: a cleared composer keeps its first
    // WM/Composer as an empty text, so that the web address beside it does
    // not show as the composer from then on.
    AttributeEditor(const TagFields& fields, std::function<bool(TagField)> changed, bool urlIsComposer,
                    bool blankComposer)
        : fields_(fields), changed_(std::move(changed)), urlIsComposer_(urlIsComposer), blankComposer_(blankComposer) {}

    // The entries of one list after the edit; `descriptors` tells an
    // extended content description from a metadata (library) object.
    std::vector<std::string> Edit(const std::vector<Attribute>& old, bool descriptors) {
        std::vector<std::string> out;
        for (const Attribute& a : old) {
            const TagField field = CopiedField(a.name, urlIsComposer_);
            if (field == nullptr || !changed_(field)) {
                out.emplace_back(a.raw);
                continue;
            }
            // The composer moves from WM/UserWebURL to WM/Composer.
            if (field == &TagFields::Composer && EqualsIgnoringAsciiCase(a.name, kWmaAttributeNames[kUserWebUrlIndex]))
                continue;
            auto [type, value] = AttributeValue(fields_, field);
            if (value.empty() && field == &TagFields::Composer && blankComposer_) value = TextToWide("");
            if (value.empty() || std::find(replaced_.begin(), replaced_.end(), a.nameBytes) != replaced_.end())
                continue;
            replaced_.push_back(a.nameBytes);
            NoteWritten(field, a.name);
            NewAttribute n{std::string(a.nameBytes), type, std::move(value)};
            if (!descriptors)
                out.push_back(Record(n, a.raw.substr(0, 4)));
            else if (n.value.size() <= kWordLimit)
                out.push_back(Descriptor(n));
            else
                records_.push_back(Record(n));
        }
        return out;
    }

    // After every list was edited: the changed fields this program reads
    // from an attribute whose name no attribute holds yet, to be appended
    // (descriptors) or put into the metadata library (records).
    void AddMissing(std::vector<std::string>& descriptors) {
        for (size_t i = 0; i < std::size(kAttributeFields); ++i) {
            const TagField field = kAttributeFields[i];
            if (!changed_(field) || std::find(written_.begin(), written_.end(), i) != written_.end()) continue;
            auto [type, value] = AttributeValue(fields_, field);
            if (value.empty()) continue;
            NewAttribute n{TextToWide(AddedName(i)), type, std::move(value)};
            if (n.value.size() <= kWordLimit)
                descriptors.push_back(Descriptor(n));
            else
                records_.push_back(Record(n));
        }
    }

    // The records for the metadata library.
    const std::vector<std::string>& Records() const { return records_; }

private:
    void NoteWritten(TagField field, std::string_view name) {
        for (size_t i = 0; i < std::size(kAttributeFields); ++i)
            if (kAttributeFields[i] == field && AddedName(i) == name) written_.push_back(i);
    }

    const TagFields& fields_;
    std::function<bool(TagField)> changed_;
    bool urlIsComposer_;
    bool blankComposer_;
    std::vector<std::string_view> replaced_;  // stored names already written
    std::vector<size_t> written_;             // fields (kAttributeFields indexes) whose AddedName is held
    std::vector<std::string> records_;
};

}  // namespace

bool WriteWmaTags(const std::string& path, const TagFields& fields, const SavePlan* plan) {
    InputFile file;
    if (!OpenForSave(file, path, plan)) return false;
    const std::string head = file.ReadAt(0, 30);
    if (head.size() < 30 || head.compare(0, 16, Bytes(kAsfHeaderGuid)) != 0) return false;
    const uint64_t oldSize = Le64(head, 16);
    if (oldSize < 30 || oldSize > file.Size() || oldSize > kMaxTagBytes)
        return RefuseSave(path, "the ASF header size does not fit the file");
    const std::string header = file.ReadAt(0, size_t(oldSize));
    bool exact = false;
    const std::vector<AsfObject> objects = SplitObjects(std::string_view(header).substr(30), Le32(head, 24), &exact);
    if (header.size() != oldSize || !exact)
        return RefuseSave(path, "the ASF header objects do not fill the header exactly");

    // The old content description and the descriptors of every extended
    // content description, read whole.
    TagFields codec;
    ContentTexts content{};
    size_t contentObjects = 0;
    std::vector<Attribute> extended;
    for (const AsfObject& o : objects) {
        if (o.guid == Bytes(kAsfCodecListGuid)) {
            ReadCodecList(o.Body(), codec);
        } else if (o.guid == Bytes(kAsfContentDescriptionGuid)) {
            if (++contentObjects > 1) return RefuseSave(path, "two content description objects");
            if (!SplitContentDescription(o.Body(), content))
                return RefuseSave(path, "the content description cannot be read whole");
        } else if (o.guid == Bytes(kAsfExtendedContentDescriptionGuid)) {
            if (!ParseDescriptors(o.Body(), extended))
                return RefuseSave(path, "an extended content descriptor cannot be read");
        } else if (o.guid == HeaderExtensionGuid()) {
            const std::string_view body = o.Body();
            bool innerExact = false;
            if (body.size() < kExtensionPrefix) return RefuseSave(path, "a header extension is too short");
            const auto inner = SplitObjects(body.substr(kExtensionPrefix), -1, &innerExact);
            if (!innerExact || Le32(body, 18) != body.size() - kExtensionPrefix)
                return RefuseSave(path, "the header extension's objects do not fill it exactly");
            std::vector<Attribute> records;
            for (const AsfObject& i : inner)
                if ((i.guid == MetadataLibraryGuid() || i.guid == MetadataGuid()) && !ParseRecords(i.Body(), records))
                    return RefuseSave(path, "a metadata record cannot be read");
        }
    }

    // What changed is the plan's, or decided against what the reader shows
    // from this same header. The reader fills Encoding from the codec list
    // as well: that text stands for "no change" too and leaves the file's
    // WM/EncodedBy alone (TagChanges::KeepingEncoder). A field handed back as shown keeps every copy as it stands:
    // repeated attributes are a list the reader shows one value of, and
    // attributes the reader cannot show (empty, binary, of another type)
    // go with a field left empty.
    TagFields shown;
    Noted noted;
    ShowObjects(objects, file.Size(), shown, noted);
    shown.Picture = std::string(noted.picture);
    // Where the composer shows from WM/Composer, WM/UserWebURL is a web
    // address and no copy of it.
    const bool urlIsComposer = !noted.composer.has_value();
    TagChanges changes = ChangesToWrite(plan, shown, fields);
    if (!codec.Encoding.empty()) changes = changes.KeepingEncoder(fields, codec.Encoding);
    auto changed = [&](TagField field) { return changes.Changed(field); };
    if (std::none_of(CopiesOfFields().begin(), CopiesOfFields().end(),
                     [&](const FieldCopies& c) { return changed(c.field); }))
        return true;

    AttributeEditor editor(fields, changed, urlIsComposer, !urlIsComposer && noted.webUrl);
    std::string contentDescription;
    if (!BuildContentDescription(fields, content, changed, contentDescription))
        return RefuseSave(path, "a text is too long for the content description");
    const bool contentChanged =
        std::any_of(std::begin(kContentFields), std::end(kContentFields), [&](TagField f) { return changed(f); });
    // Every extended content description's descriptors go into one object,
    // in place of the first.
    std::vector<std::string> descriptors = editor.Edit(extended, true);

    // The header extensions, their metadata objects edited.
    std::vector<std::string> extensions;
    size_t libraryExtension = SIZE_MAX, libraryAt = 0;
    std::vector<std::vector<std::string>> innerObjects;
    for (const AsfObject& o : objects) {
        if (o.guid != HeaderExtensionGuid()) continue;
        innerObjects.emplace_back();
        for (const AsfObject& i : SplitObjects(o.Body().substr(kExtensionPrefix), -1)) {
            const bool library = i.guid == MetadataLibraryGuid();
            if (!library && i.guid != MetadataGuid()) {
                innerObjects.back().emplace_back(i.whole);
                continue;
            }
            std::vector<Attribute> old;
            ParseRecords(i.Body(), old);
            const std::vector<std::string> list = editor.Edit(old, false);
            if (list.size() > kWordLimit) return RefuseSave(path, "too many metadata records");
            if (library && libraryExtension == SIZE_MAX) {
                libraryExtension = innerObjects.size() - 1;
                libraryAt = innerObjects.back().size();
            }
            innerObjects.back().push_back(ListObject(i.guid, list));
        }
    }
    editor.AddMissing(descriptors);
    if (descriptors.size() > kWordLimit) return RefuseSave(path, "too many extended content descriptors");
    const std::string extendedObject = ListObject(Bytes(kAsfExtendedContentDescriptionGuid), descriptors);

    // Long values join the first metadata library, after its records. A
    // header has one header extension at most: without a metadata library
    // one is added at the end of the first header extension (whose sizes
    // are laid out anew below); only a header without any gains one.
    const std::vector<std::string>& records = editor.Records();
    if (!records.empty() && libraryExtension == SIZE_MAX && !innerObjects.empty()) {
        libraryExtension = 0;
        libraryAt = innerObjects[0].size();
        innerObjects[0].push_back(ListObject(MetadataLibraryGuid(), {}));
    }
    if (!records.empty() && libraryExtension != SIZE_MAX) {
        std::string& library = innerObjects[libraryExtension][libraryAt];
        std::vector<Attribute> old;
        ParseRecords(std::string_view(library).substr(kObjectHeader), old);
        std::vector<std::string> list;
        for (const Attribute& a : old) list.emplace_back(a.raw);
        list.insert(list.end(), records.begin(), records.end());
        if (list.size() > kWordLimit) return RefuseSave(path, "too many metadata records");
        library = ListObject(MetadataLibraryGuid(), list);
    }

    std::vector<std::string> out;
    bool haveContent = false, haveExtended = false;
    size_t extension = 0;
    size_t fileProperties = SIZE_MAX;
    for (const AsfObject& o : objects) {
        if (o.guid == Bytes(kAsfContentDescriptionGuid)) {
            out.push_back(contentDescription);
            haveContent = true;
        } else if (o.guid == Bytes(kAsfExtendedContentDescriptionGuid)) {
            if (!haveExtended) out.push_back(extendedObject);
            haveExtended = true;
        } else if (o.guid == HeaderExtensionGuid()) {
            std::string innerBytes;
            for (const std::string& i : innerObjects[extension]) innerBytes += i;
            ++extension;
            std::string newBody(o.Body().substr(0, kExtensionPrefix));
            SetLe32(newBody, 18, uint32_t(innerBytes.size()));
            out.push_back(ObjectBytes(HeaderExtensionGuid(), newBody + innerBytes));
        } else {
            if (o.guid == Bytes(kAsfFilePropertiesGuid) && o.whole.size() >= kObjectHeader + 24)
                fileProperties = out.size();
            out.emplace_back(o.whole);
        }
    }
    // A file without one of the objects gains it where a changed field
    // needs it, so that nothing the record holds is silently left out.
    if (!haveContent && contentChanged) out.push_back(contentDescription);
    if (!haveExtended && !descriptors.empty()) out.push_back(extendedObject);
    if (libraryExtension == SIZE_MAX && !records.empty()) {
        std::string body(kHeaderExtensionReserved, 16);
        PutLe16(body, 6);
        const std::string library = ListObject(MetadataLibraryGuid(), records);
        PutLe32(body, uint32_t(library.size()));
        out.push_back(ObjectBytes(HeaderExtensionGuid(), body + library));
    }

    std::string newHeader = head;
    for (const std::string& o : out) newHeader += o;
    SetLe64(newHeader, 16, newHeader.size());
    SetLe32(newHeader, 24, uint32_t(out.size()));
    // The file properties carry the size of the whole file.
    if (fileProperties != SIZE_MAX) {
        size_t at = 30;
        for (size_t i = 0; i < fileProperties; ++i) at += out[i].size();
        SetLe64(newHeader, at + kObjectHeader + 16, file.Size() - oldSize + newHeader.size());
    }
    return ReplaceFileRange(path, 0, oldSize, newHeader, &file.Identity());
}

}  // namespace media
