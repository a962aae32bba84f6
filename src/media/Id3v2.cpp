#include "media/Id3v2.h"

#include "base/Text.h"
#include "media/ApeTags.h"
#include "media/Id3v1.h"
#include "media/Id3v2Downgrade.h"
#include "media/Id3v2Frames.h"
#include "media/Id3v2Genre.h"
#include "media/TagChanges.h"
#include "media/MediaFile.h"
#include "media/Id3v2AudioStart.h"
#include "media/TagText.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace media {
namespace {

using id3v2::Frame;
using id3v2::Tag;

using id3v2::DecodeString;
using id3v2::DecodeValues;
using id3v2::EncodeString;
using id3v2::EncodingFor;
using id3v2::IsAscii;
using id3v2::Join;
using id3v2::kLatin;
using id3v2::kUtf16;
using id3v2::kUtf8;
using id3v2::TakeString;

// Zero bytes after the frames of a newly laid out tag.
constexpr size_t kNewPadding = 50;
// An old tag is reused in place (padded out) while no more than this would
// be padding; a larger one is laid out anew.
constexpr std::uint64_t kMaxKeptPadding = 64 * 1024;

// A descriptor that does not decode still tells a described frame from a
// plain one.
std::string DecodeDescriptor(std::string_view raw, unsigned char encoding) {
    return DecodeString(raw, encoding).value_or(std::string("\xEF\xBF\xBD"));
}

// Comment and lyrics bodies: encoding, language, descriptor, text.
struct DescribedText {
    std::string language;
    std::string descriptor;
    std::string text;  // empty where its bytes are not valid in its encoding
};

bool ParseDescribed(std::string_view body, DescribedText& out) {
    if (body.size() < 2 || static_cast<unsigned char>(body[0]) > kUtf8) return false;
    const auto encoding = static_cast<unsigned char>(body[0]);
    out.language = std::string(body.substr(1, 3));
    std::string_view rest = body.substr(std::min<size_t>(4, body.size()));
    bool terminated = false;
    out.descriptor = DecodeDescriptor(TakeString(rest, encoding, &terminated), encoding);
    if (!terminated) {
        // No descriptor ends anywhere: some writers leave out language and
        // descriptor, and the body is the text alone.
        rest = body.substr(1);
        out.language.clear();
        out.descriptor.clear();
    }
    out.text = DecodeString(TakeString(rest, encoding), encoding).value_or(std::string());
    return true;
}

// URL frame with description: encoding, description, URL (ISO-8859-1).
bool ParseUserUrl(std::string_view body, DescribedText& out) {
    if (body.empty() || static_cast<unsigned char>(body[0]) > kUtf8) return false;
    const auto encoding = static_cast<unsigned char>(body[0]);
    std::string_view rest = body.substr(1);
    out.descriptor = DecodeDescriptor(TakeString(rest, encoding), encoding);
    out.text = DecodeString(TakeString(rest, kLatin), kLatin).value_or(std::string());
    return true;
}

struct Picture {
    std::string mime;
    unsigned char type = 0;
    std::string data;
};

bool ParsePicture(std::string_view body, Picture& out) {
    if (body.empty() || static_cast<unsigned char>(body[0]) > kUtf8) return false;
    const auto encoding = static_cast<unsigned char>(body[0]);
    std::string_view rest = body.substr(1);
    out.mime = std::string(TakeString(rest, kLatin));
    if (rest.empty()) return false;
    out.type = static_cast<unsigned char>(rest[0]);
    rest.remove_prefix(1);
    TakeString(rest, encoding);  // description
    out.data = std::string(rest);
    return true;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The frames of `id` that hold the record's field: for comments, lyrics
// and URLs those with an empty descriptor, for pictures the front covers.
// Without any, the reader shows `other`: the first described frame that is
// not machine data (iTunes keeps such data in described comments), or the
// first picture of another kind.
struct FieldFrameSet {
    std::vector<size_t> plain;
    std::optional<size_t> other;

    std::optional<size_t> Shown() const { return plain.empty() ? other : std::optional<size_t>(plain.front()); }
};

FieldFrameSet FindFieldFrames(const Tag& tag, std::string_view id) {
    FieldFrameSet set;
    for (size_t i = 0; i < tag.frames.size(); ++i) {
        const Frame& frame = tag.frames[i];
        if (frame.id != id || frame.Opaque()) continue;
        if (id == "APIC") {
            Picture picture;
            if (!ParsePicture(frame.body, picture)) continue;
            if (picture.type == 3) {
                set.plain.push_back(i);
            } else if (!set.other) {
                set.other = i;
            }
            continue;
        }
        DescribedText described;
        if (!(id == "WXXX" ? ParseUserUrl(frame.body, described) : ParseDescribed(frame.body, described))) continue;
        if (described.descriptor.empty()) {
            set.plain.push_back(i);
        } else if (!set.other && !StartsWith(described.descriptor, "iTun")) {
            set.other = i;
        }
    }
    return set;
}

// Text frames and the fields they fill, in the order the writer lays
// them out.
struct TextField {
    std::string_view id;
    std::string TagFields::*field;
};
constexpr std::array<TextField, 9> kTextFields = {{
    {"TYER", &TagFields::Year},
    {"TIT2", &TagFields::Title},
    {"TPE1", &TagFields::Artist},
    {"TENC", &TagFields::Encoding},
    {"TCOP", &TagFields::Copyright},
    {"TRCK", &TagFields::Track},
    {"TALB", &TagFields::Album},
    {"TCON", &TagFields::Genre},
    {"TCOM", &TagFields::Composer},
}};

const Frame* FirstFrame(const Tag& tag, std::string_view id) {
    for (const Frame& frame : tag.frames) {
        if (frame.id == id && !frame.Opaque()) return &frame;
    }
    return nullptr;
}

bool IsDigits(std::string_view text, size_t count) {
    return text.size() == count && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Text of the first readable frame `id`, empty without one.
std::string FrameText(const Tag& tag, std::string_view id) {
    const Frame* frame = FirstFrame(tag, id);
    return frame == nullptr ? std::string() : DecodeId3v2FrameText(frame->body);
}

// A 2.3 year with its TDAT (DDMM) and TIME (HHMM) frames as one date in
// the 2.4 form: "2021-05-06T07:08".
std::string DateOf23(const Tag& tag, std::string year) {
    const std::string day = FrameText(tag, "TDAT");
    if (!IsDigits(year, 4) || !IsDigits(day, 4)) return year;
    year += "-" + day.substr(2, 2) + "-" + day.substr(0, 2);
    const std::string time = FrameText(tag, "TIME");
    if (IsDigits(time, 4)) year += "T" + time.substr(0, 2) + ":" + time.substr(2, 2);
    return year;
}

// The frame a text field is read from: for the year a 2.4 TDRC before a
// TYER; nullptr without one.
const Frame* TextFieldFrame(const Tag& tag, std::string_view id) {
    const Frame* frame = id == "TYER" ? FirstFrame(tag, "TDRC") : nullptr;
    return frame != nullptr ? frame : FirstFrame(tag, id);
}

// A 2.4 date frame may hold several dates: the year field shows the first,
// the one a 2.3 TYER can hold and other readers take as the year.
std::string FirstValueText(std::string_view body) {
    if (body.empty() || static_cast<unsigned char>(body[0]) > kUtf8) return {};
    const auto encoding = static_cast<unsigned char>(body[0]);
    const auto values = DecodeValues(body.substr(1), encoding);
    return values && !values->empty() ? values->front() : std::string();
}

void FillRecord(const Tag& tag, TagFields& record) {
    for (const TextField& text : kTextFields) {
        const Frame* frame = TextFieldFrame(tag, text.id);
        if (frame == nullptr) continue;
        record.*text.field = frame->id == "TDRC" ? FirstValueText(frame->body) : DecodeId3v2FrameText(frame->body);
        if (frame->id == "TYER") record.Year = DateOf23(tag, std::move(record.Year));
        if (frame->id == "TCON") record.Genre = ShownGenre(record.Genre);
    }
    DescribedText described;
    if (const auto comment = FindFieldFrames(tag, "COMM").Shown()) {
        ParseDescribed(tag.frames[*comment].body, described);
        record.Comment = described.text;
    }
    if (const auto lyrics = FindFieldFrames(tag, "USLT").Shown()) {
        ParseDescribed(tag.frames[*lyrics].body, described);
        record.Lyrics = described.text;
    }
    if (const auto url = FindFieldFrames(tag, "WXXX").Shown()) {
        ParseUserUrl(tag.frames[*url].body, described);
        record.Url = described.text;
    }
    if (const auto picture = FindFieldFrames(tag, "APIC").Shown()) {
        Picture parsed;
        ParsePicture(tag.frames[*picture].body, parsed);
        record.Picture = std::move(parsed.data);
    }
}

Frame MakeFrame(std::string_view id, std::string body) {
    Frame frame;
    frame.id = std::string(id);
    frame.body = std::move(body);
    return frame;
}

std::string TextBody(std::string_view text) {
    const unsigned char encoding = EncodingFor(text);
    return static_cast<char>(encoding) + EncodeString(text, encoding, false);
}

std::string DescribedBody(std::string_view language, std::string_view descriptor, std::string_view text) {
    const unsigned char encoding = IsAscii(descriptor) && IsAscii(text) ? kLatin : kUtf16;
    std::string body(1, static_cast<char>(encoding));
    // A body read without a language (the text alone) gets one.
    body += language.size() == 3 ? language : "eng";
    body += EncodeString(descriptor, encoding, true);
    body += EncodeString(text, encoding, false);
    return body;
}

// URLs are ISO-8859-1: other bytes are percent-encoded.
std::string UrlBytes(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : url) {
        if (c < 0x80 && c > 0x20) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// A date as 2.3 frames: TYER holds the four-digit year, TDAT the day
// (DDMM) and TIME the time (HHMM) when the date has them. Text that is no
// date of the 2.4 form goes into TYER as it is.
void AppendYearFrames(std::string_view date, std::vector<Frame>& frames) {
    auto digits = [&](size_t at, size_t count) { return at <= date.size() && IsDigits(date.substr(at, count), count); };
    const bool isDate = digits(0, 4) && (date.size() == 4 || (date[4] == '-' && date.size() >= 7 && digits(5, 2)));
    if (!isDate) {
        frames.push_back(MakeFrame("TYER", TextBody(date)));
        return;
    }
    frames.push_back(MakeFrame("TYER", TextBody(date.substr(0, 4))));
    if (date.size() < 10 || date[7] != '-' || !digits(8, 2)) return;
    frames.push_back(MakeFrame("TDAT", TextBody(std::string(date.substr(8, 2)) + std::string(date.substr(5, 2)))));
    if (date.size() < 16 || (date[10] != 'T' && date[10] != ' ') || !digits(11, 2) || date[13] != ':' || !digits(14, 2))
        return;
    frames.push_back(MakeFrame("TIME", TextBody(std::string(date.substr(11, 2)) + std::string(date.substr(14, 2)))));
}

// Whether an old frame holds a text field: the year field covers the 2.4
// date and the 2.3 day and time frames as well.
bool HoldsTextField(std::string_view fieldId, std::string_view frameId) {
    if (fieldId == "TYER") return frameId == "TYER" || frameId == "TDRC" || frameId == "TDAT" || frameId == "TIME";
    return frameId == fieldId;
}

// Whether the tag holds a frame for a text field, readable or not (an
// encrypted one, or a compressed one that did not inflate, counts: the
// field is the tag's, and a copy beside it would be a second frame).
bool HasFieldFrame(const Tag& tag, std::string_view fieldId) {
    return std::any_of(tag.frames.begin(), tag.frames.end(), [&](const Frame& frame) {
        return frame.id == fieldId || (fieldId == "TYER" && frame.id == "TDRC");
    });
}

bool HasOpaqueFrame(const Tag& tag, std::string_view id) {
    return std::any_of(tag.frames.begin(), tag.frames.end(),
                       [&](const Frame& frame) { return frame.id == id && frame.Opaque(); });
}

// What a save makes of the old tag: new frames for the fields the save
// changes, and which old frames go (those the new ones replace). Every
// other old frame is carried over as it stands, so a field the save
// leaves keeps every frame the file held for it (several frames of one ID
// and bytes that do not decode included). A field left as the readers
// showed it from another tag (ID3v1, APEv2), with no frame of its own
// here, gets a frame with that value, so that programs reading only ID3v2
// show it too.
struct TagPlan {
    std::vector<Frame> frames;  // new, in the writer's order
    std::vector<bool> dropped;  // by old frame
    bool changes = false;       // the save changes a field the tag holds
};

TagPlan PlanTag(const TagFields& record, const Tag& old, const TagFields& shown, const TagChanges& changes,
                const OtherMp3Tags* others) {
    TagFields held;  // what the old tag shows by itself
    FillRecord(old, held);
    // The encoder field of an MP3 shows the stream's format: a record
    // that hands back the tag's own encoder text leaves the frame too.
    const TagChanges written = changes.KeepingEncoder(record, held.Encoding);
    auto changed = [&](std::string TagFields::*field) { return written.Changed(field); };
    // The value a field gets new frames for: the record's where it changes,
    // the shown one (see CarryShownField) where it is left as shown from
    // another tag; nothing where the old frames stay.
    auto newValue = [&](std::string TagFields::*field, bool hasFrame) -> std::optional<CarriedValue> {
        if (changed(field)) return CarriedValue{record.*field};
        if (hasFrame || field == &TagFields::Encoding) return std::nullopt;
        return CarryShownField(field, shown, others);
    };
    TagPlan plan;
    plan.dropped.assign(old.frames.size(), false);
    auto drop = [&](auto&& which) {
        for (size_t i = 0; i < old.frames.size(); ++i) {
            if (which(i)) plan.dropped[i] = true;
        }
    };
    for (const TextField& text : kTextFields) {
        plan.changes |= changed(text.field);
        auto holds = [&](size_t i) { return HoldsTextField(text.id, old.frames[i].id); };
        const std::optional<CarriedValue> value = newValue(text.field, HasFieldFrame(old, text.id));
        if (!value) {
            // 2.3 has no TDRC: a date held there goes into the 2.3 frames.
            if (text.id == "TYER" && !held.Year.empty() && FirstFrame(old, "TDRC") != nullptr) {
                drop(holds);
                AppendYearFrames(held.Year, plan.frames);
            }
            continue;
        }
        // A changed field replaces every frame that holds it, those the
        // reader passes over included: one frame per ID. A copied value
        // goes where no frame holds the field.
        if (changed(text.field)) drop(holds);
        if (value->value.empty()) continue;
        if (value->stored8Bit) {
            plan.frames.push_back(MakeFrame(text.id, std::string(1, '\0') + value->value));
        } else if (text.id == "TYER") {
            AppendYearFrames(value->value, plan.frames);
        } else {
            plan.frames.push_back(MakeFrame(text.id, TextBody(value->value)));
        }
    }
    // Comment, lyrics and URL replace the frames without a descriptor. An
    // emptied field whose place a described frame would take when read
    // gets an empty frame, so that it reads back empty. A frame that
    // cannot be read may hold the field: it is never given a copy.
    struct DescribedField {
        std::string_view id;
        std::string TagFields::*field;
    };
    for (const DescribedField& described :
         {DescribedField{"WXXX", &TagFields::Url}, DescribedField{"COMM", &TagFields::Comment},
          DescribedField{"USLT", &TagFields::Lyrics}}) {
        plan.changes |= changed(described.field);
        const FieldFrameSet set = FindFieldFrames(old, described.id);
        const std::optional<CarriedValue> value =
            newValue(described.field, set.Shown().has_value() || HasOpaqueFrame(old, described.id));
        if (!value) continue;
        drop([&](size_t i) { return std::find(set.plain.begin(), set.plain.end(), i) != set.plain.end(); });
        if (value->value.empty() && !set.other) continue;
        std::string body;
        if (described.id == "WXXX") {
            body = std::string("\0\0", 2) + UrlBytes(value->value);
        } else if (value->stored8Bit) {
            body = std::string("\0eng\0", 5) + value->value;
        } else {
            body = DescribedBody("eng", "", value->value);
        }
        plan.frames.push_back(MakeFrame(described.id, std::move(body)));
    }
    plan.changes |= changed(&TagFields::Picture);
    const FieldFrameSet pictures = FindFieldFrames(old, "APIC");
    if (const std::optional<CarriedValue> carried =
            newValue(&TagFields::Picture, pictures.Shown().has_value() || HasOpaqueFrame(old, "APIC"))) {
        const std::string* picture = &carried->value;
        // A new cover replaces the picture shown (the front covers, or the
        // picture of another kind shown without one); without a picture
        // none is left to take the cover's place.
        drop([&](size_t i) {
            return old.frames[i].id == "APIC" &&
                   (picture->empty() ||
                    std::find(pictures.plain.begin(), pictures.plain.end(), i) != pictures.plain.end() ||
                    (pictures.plain.empty() && pictures.other == i));
        });
        if (!picture->empty()) {
            std::string body(1, '\0');
            body += PictureMime(*picture);
            body += std::string("\0\x03\0", 3);  // end of MIME type, front cover, empty description
            body += *picture;
            plan.frames.push_back(MakeFrame("APIC", std::move(body)));
        }
    }
    return plan;
}

// A text frame the plan adds beside a kept frame of the same ID: a tag
// with two frames for one field, which readers resolve each their own way.
// Described frames and pictures are told apart by their descriptors and
// types, so only text frames are checked.
const Frame* SecondTextFrame(const std::vector<Frame>& added, const std::vector<Frame>& kept) {
    for (const Frame& frame : added) {
        if (frame.id[0] != 'T' || frame.id == "TXXX") continue;
        for (const Frame& other : kept) {
            if (other.id == frame.id) return &frame;
        }
    }
    return nullptr;
}

}  // namespace

std::string DecodeId3v2FrameText(std::string_view body) {
    if (body.empty()) return {};
    const auto encoding = static_cast<unsigned char>(body[0]);
    if (encoding > kUtf8) return {};
    const auto values = DecodeValues(body.substr(1), encoding);
    return values ? Join(*values) : std::string();
}

bool ParseId3v2Tags(std::string_view bytes, TagFields& record) {
    Tag tag;
    if (!id3v2::ParseTag(bytes, tag)) return false;
    FillRecord(tag, record);
    return true;
}

std::string BuildId3v2Tag(const TagFields& record, std::string_view oldTag, std::uint64_t fitLength,
                          const TagFields* shown, bool* changes, std::string* why) {
    TagFields baseline;
    if (shown == nullptr) ParseId3v2Tags(oldTag, baseline);
    const TagFields& showed = shown != nullptr ? *shown : baseline;
    return BuildId3v2Tag(record, oldTag, fitLength, showed, TagChanges::Between(showed, record), changes, why);
}

std::string BuildId3v2Tag(const TagFields& record, std::string_view oldTag, std::uint64_t fitLength,
                          const TagFields& shown, const TagChanges& fieldChanges, bool* changes, std::string* why,
                          const OtherMp3Tags* others) {
    Tag old;
    // A tag of a version we do not know, or with a frame we cannot take
    // apart or name in 2.3, would lose frames: leave it alone.
    if (id3v2::ParseTag(oldTag, old) && (old.version < 2 || old.version > 4 || old.unreadable || !old.unnamed.empty()))
        return {};
    const TagPlan plan = PlanTag(record, old, shown, fieldChanges, others);
    if (changes != nullptr) *changes = plan.changes;
    std::string frames;
    for (const Frame& frame : plan.frames) frames += id3v2::SerializeFrame(frame);
    std::vector<Frame> kept;
    for (size_t i = 0; i < old.frames.size(); ++i) {
        if (!plan.dropped[i]) kept.push_back(old.frames[i]);
    }
    if (const Frame* second = SecondTextFrame(plan.frames, kept)) {
        if (why != nullptr) *why = "the tag would hold a second " + second->id + " frame";
        return {};
    }
    std::string reason;
    if (old.version == 4 && !id3v2::DowngradeFrames(kept, reason)) {
        if (why != nullptr) *why = std::move(reason);
        return {};
    }
    for (const Frame& frame : kept) frames += id3v2::SerializeFrame(frame);
    const std::uint64_t needed = id3v2::kHeaderSize + frames.size();
    std::uint64_t length = needed + kNewPadding;
    if (fitLength >= needed && fitLength - needed <= kMaxKeptPadding) length = fitLength;
    if (length - id3v2::kHeaderSize >= (1u << 28)) return {};  // beyond the syncsafe size
    std::string tag("ID3\x03\0\0", 6);
    tag += id3v2::EncodeSyncsafe(static_cast<std::uint32_t>(length - id3v2::kHeaderSize));
    tag += frames;
    tag.resize(static_cast<size_t>(length), '\0');
    return tag;
}

std::uint64_t GetId3v2TagSize(const std::string& path) {
    InputFile file;
    if (!file.Open(path)) return 0;
    return id3v2::TagLength(file.ReadAt(0, id3v2::kHeaderSize));
}

bool ReadId3v2Tags(const std::string& path, TagFields& record) {
    InputFile file;
    return file.Open(path) && ReadId3v2Tags(file, record);
}

bool ReadId3v2Tags(InputFile& file, TagFields& record, std::uint64_t* audioStart) {
    if (audioStart != nullptr) *audioStart = 0;
    LeadingId3v2Tag lead = ReadLeadingId3v2Tag(file);
    if (lead.declared == 0 || (!lead.TooLarge() && !lead.parsed)) return false;
    if (audioStart != nullptr) *audioStart = FindAudioStartAfterTag(file, lead).offset;
    // A tag too large to load shows what its first kMaxTagBytes hold.
    if (lead.TooLarge())
        return ParseId3v2Tags(file.ReadAt(0, static_cast<size_t>(std::min(kMaxTagBytes, file.Size()))), record);
    FillRecord(lead.tag, record);
    return true;
}

bool ReadTagBeforeAudio(InputFile& file, std::string& oldTag, std::string& why) {
    oldTag.clear();
    const std::uint64_t size = file.Size();
    const std::uint64_t declared = id3v2::TagLength(file.ReadAt(0, id3v2::kHeaderSize));
    if (declared == 0) return true;
    if (declared > kMaxTagBytes) {
        why = "the old tag is too large to load";
        return false;
    }
    const std::uint64_t wanted = std::min<std::uint64_t>(size, declared + kAudioProbeBytes);
    std::string head = file.ReadAt(0, static_cast<size_t>(wanted));
    if (head.size() != wanted) {
        why = "the old tag cannot be read";
        return false;
    }
    Tag old;
    id3v2::ParseTag(head, old);
    if (old.version < 2 || old.version > 4) {
        why = "the tag's version is unknown, so its frames cannot be carried over";
        return false;
    }
    if (old.unreadable) {
        why = "a frame of the tag cannot be taken apart, so it cannot be carried over";
        return false;
    }
    if (!old.unnamed.empty()) {
        why = "the 2.2 frame " + old.unnamed + " has no name in version 2.3, so it cannot be carried over";
        return false;
    }
    const AudioStart start = FindAudioStartAfterTag(head, size, old);
    if (start.doubt != nullptr) {
        why = start.doubt;
        return false;
    }
    head.resize(static_cast<size_t>(start.offset));
    oldTag = std::move(head);
    return true;
}

bool PlanId3v2Tag(InputFile& file, const TagFields& record, const TagFields* shown, const TagChanges* fieldChanges,
                  FileRangeEdit& edit, bool& changes, std::string& why) {
    std::string oldTag;  // the old tag, up to where the audio begins
    if (!ReadTagBeforeAudio(file, oldTag, why)) return false;
    TagFields baseline;  // without `shown`, what the tag shows by itself
    if (shown == nullptr) ParseId3v2Tags(oldTag, baseline);
    const TagFields& showed = shown != nullptr ? *shown : baseline;
    const TagChanges between = fieldChanges != nullptr ? TagChanges() : TagChanges::Between(showed, record);
    // Fields shown from the other tags are copied as CarryShownField says.
    OtherMp3Tags others;
    if (file.Size() >= kId3v1TagSize) others.id3v1Block = file.ReadTail(kId3v1TagSize);
    ReadApeTags(file, others.ape);
    std::string tag = BuildId3v2Tag(record, oldTag, oldTag.size(), showed,
                                    fieldChanges != nullptr ? *fieldChanges : between, &changes, &why, &others);
    if (tag.empty()) {
        if (why.empty()) why = "the new tag cannot be laid out";
        return false;
    }
    edit = {0, oldTag.size(), std::move(tag)};
    return true;
}

bool WriteId3v2Tags(const std::string& path, const TagFields& record, const TagFields* shown) {
    FileRangeEdit edit;
    bool changes = false;
    FileIdentity planned;
    {
        InputFile file;
        if (!file.Open(path)) return false;
        std::string why;
        if (!PlanId3v2Tag(file, record, shown, nullptr, edit, changes, why)) return RefuseSave(path, why);
        planned = file.Identity();
    }
    if (!changes) return true;
    return ReplaceFileRanges(path, {std::move(edit)}, &planned);
}

}  // namespace media
