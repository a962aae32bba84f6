#include "media/ApeTags.h"

#include "base/Text.h"
#include "media/ByteOrder.h"
#include "media/ClearingOpen.h"
#include "media/FormatTables.h"
#include "media/Id3v1.h"
#include "media/MediaFile.h"
#include "media/SavePlan.h"
#include "media/TagText.h"
#include "media/VorbisComment.h"

#include <algorithm>
#include <optional>

namespace media {

namespace {

constexpr size_t kFooterSize = 32;
constexpr uint32_t kHasHeader = 0x80000000u;
constexpr uint32_t kIsHeader = 0x20000000u;
constexpr uint32_t kItemTypeMask = 6;  // 0 text, 2 binary, 4 locator
// Tails up to this size are read in one go; most tags fit, and a cold read
// of a file without one fetches one page.
constexpr size_t kTailRead = 4 * 1024;

const ApeKey* FindKey(std::string_view key) {
    for (const ApeKey& k : kApeKeys)
        if (EqualsIgnoringAsciiCase(k.key, key)) return &k;
    return nullptr;
}

// An item's value as the reader shows it: the values of a NUL-separated
// list whose bytes are UTF-8, joined by "/" as other readers show several
// values (empty ones passed over); nothing for a binary item or one
// without such a value.
std::optional<std::string> ShownValue(const ApeItem& item) {
    if ((item.flags & kItemTypeMask) == 2) return std::nullopt;
    std::optional<std::string> shown;
    for (std::string_view rest = item.value;;) {
        const size_t nul = rest.find('\0');
        if (std::optional<std::string> text = ValidUtf8BytesToText(rest.substr(0, nul))) {
            if (!shown) {
                shown = std::move(*text);
            } else if (!text->empty()) {
                if (!shown->empty()) *shown += '/';
                *shown += *text;
            }
        }
        if (nul == std::string_view::npos) return shown;
        rest.remove_prefix(nul + 1);
    }
}

bool IsCoverKey(std::string_view key) { return key.size() >= 5 && EqualsIgnoringAsciiCase(key.substr(0, 5), "Cover"); }

// A cover item's value: a file name, its NUL, then the image; without a
// NUL the whole value is the image.
struct CoverValue {
    std::string_view name;
    std::string_view image;
};

CoverValue SplitCover(std::string_view value) {
    const size_t nul = value.find('\0');
    if (nul == std::string_view::npos) return {{}, value};
    return {value.substr(0, nul), value.substr(nul + 1)};
}

// An item as stored: the value's length, the flags, the key and its NUL,
// the value.
void AppendItem(std::string& items, uint32_t flags, std::string_view key, std::string_view value) {
    PutLe32(items, uint32_t(value.size()));
    PutLe32(items, flags);
    items += key;
    items.push_back('\0');
    items += value;
}

uint64_t Id3v2Size(std::string_view head) {
    if (head.size() < 10 || head.substr(0, 3) != "ID3") return 0;
    uint64_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if (uint8_t(head[i]) & 0x80) return 0;
        size = size << 7 | uint8_t(head[i]);
    }
    return 10 + size + ((uint8_t(head[5]) & 0x10) ? 10 : 0);
}

// "3.99" for 3990, "4" for 4000.
std::string VersionText(uint32_t version) {
    std::string text = std::to_string(version / 1000);
    std::string fraction = std::to_string(1000 + version % 1000).substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return fraction.empty() ? text : text + "." + fraction;
}

bool IsMonkeysAudio(std::string_view d) { return d.size() >= 32 && d.substr(0, 3) == "MAC"; }

// From the descriptor and header `d` of a Monkey's Audio stream whose audio
// lies from `start` to `end` (the APEv2 tag or the ID3v1 tag).
void ReadStreamInfo(std::string_view d, uint64_t start, uint64_t end, TagFields& fields) {
    if (!IsMonkeysAudio(d)) return;
    const uint32_t version = Le16(d, 4);
    uint32_t compression, channels, rate, totalFrames, finalBlocks, blocksPerFrame;
    if (version >= 3980) {
        // The header follows the descriptor, whose length it states.
        uint32_t at = Le32(d, 8);
        if (at < 52 || at > d.size() - 24) at = 52;
        if (d.size() < at + 24) return;
        compression = Le16(d, at);
        blocksPerFrame = Le32(d, at + 4);
        finalBlocks = Le32(d, at + 8);
        totalFrames = Le32(d, at + 12);
        channels = Le16(d, at + 18);
        rate = Le32(d, at + 20);
    } else {
        compression = Le16(d, 6);
        channels = Le16(d, 10);
        rate = Le32(d, 12);
        totalFrames = Le32(d, 24);
        finalBlocks = Le32(d, 28);
        if (version >= 3950)
            blocksPerFrame = 294912;
        else if (version >= 3900 || (version >= 3800 && compression == 4000))
            blocksPerFrame = 73728;
        else
            blocksPerFrame = 9216;
    }
    const uint64_t blocks = totalFrames == 0 ? 0 : uint64_t(totalFrames - 1) * blocksPerFrame + finalBlocks;
    SetLengthAndBitRate(blocks, rate, end > start ? end - start : 0, kLowestLosslessBitRate, fields);
    if (channels == 1)
        fields.Channels = "单声道";
    else if (channels == 2)
        fields.Channels = "立体声";
    if (IsPlausibleSampleRate(rate)) fields.SampleRate = std::to_string(rate);
    fields.Encoding = "Monkey's Audio " + VersionText(version);
}

// Where the tag before any ID3v1 tag lies, checked against the file.
struct TagLocation {
    bool found = false;
    uint64_t start = 0;  // of the header, or of the items without one
    uint64_t end = 0;    // after the footer
    uint32_t count = 0;
    std::string area;  // the items
};

// False when a footer is there but the tag it describes does not fit.
bool LocateTag(InputFile& file, TagLocation& tag) {
    const std::string tail = file.ReadTail(kTailRead);
    const uint64_t tailStart = file.Size() - tail.size();
    uint64_t v1 = 0;
    if (tail.size() >= kId3v1TagSize && tail.compare(tail.size() - kId3v1TagSize, 3, "TAG") == 0) v1 = kId3v1TagSize;
    tag.end = file.Size() - v1;
    if (tag.end < kFooterSize) return true;
    const std::string footer = tail.substr(size_t(tag.end - kFooterSize - tailStart), kFooterSize);
    if (footer.compare(0, 8, "APETAGEX") != 0) return true;
    const uint32_t size = Le32(footer, 12);
    tag.count = Le32(footer, 16);
    if (size < kFooterSize || size > tag.end || size > kMaxTagBytes) return false;
    const uint64_t items = tag.end - size;
    tag.start = items;
    // A header is taken by its bytes, whatever the footer's flags say, so
    // that a new tag never leaves an old header behind.
    if (items >= kFooterSize) {
        const std::string header = file.ReadAt(items - kFooterSize, kFooterSize);
        if (header.size() == kFooterSize && header.compare(0, 8, "APETAGEX") == 0 && Le32(header, 12) == size)
            tag.start = items - kFooterSize;
    }
    const size_t areaSize = size - kFooterSize;
    tag.area = items >= tailStart ? tail.substr(size_t(items - tailStart), areaSize) : file.ReadAt(items, areaSize);
    tag.found = tag.area.size() == areaSize;
    return tag.found;
}

}  // namespace

bool ParseApeItems(std::string_view area, uint32_t count, std::vector<ApeItem>& items, size_t* used) {
    size_t pos = 0;
    if (used) *used = 0;
    for (uint32_t i = 0; i < count && pos < area.size(); ++i) {
        if (area.size() - pos < 9) return false;
        const uint32_t length = Le32(area, pos);
        ApeItem item;
        item.flags = Le32(area, pos + 4);
        const size_t keyEnd = area.find('\0', pos + 8);
        if (keyEnd == std::string_view::npos || keyEnd == pos + 8 || length > area.size() - keyEnd - 1) return false;
        item.key = area.substr(pos + 8, keyEnd - pos - 8);
        item.value = area.substr(keyEnd + 1, length);
        const size_t end = keyEnd + 1 + length;
        item.raw = area.substr(pos, end - pos);
        items.push_back(std::move(item));
        pos = end;
        if (used) *used = pos;
    }
    return true;
}

bool ReadApeTags(const std::string& path, TagFields& fields) {
    InputFile file;
    if (!ClearAndOpen(path, fields, file)) return false;
    return ReadApeTags(file, fields);
}

bool ReadApeTags(InputFile& file, TagFields& fields) {
    const uint64_t v2 = Id3v2Size(file.ReadAt(0, 10));
    // The stream's header before the tail: an MP3 reader reads on from
    // there, so the bytes stay at hand.
    const std::string descriptor = file.ReadAt(v2, 128);
    TagLocation tag;
    LocateTag(file, tag);
    ReadStreamInfo(descriptor, v2, tag.found ? tag.start : tag.end, fields);
    if (!tag.found) return false;
    std::vector<ApeItem> items;
    ParseApeItems(tag.area, tag.count, items);
    std::string_view cover;
    for (const ApeItem& item : items) {
        if (const ApeKey* k = FindKey(item.key)) {
            if (std::optional<std::string> value = ShownValue(item)) fields.*(k->field) = std::move(*value);
        } else if (cover.empty() && IsCoverKey(item.key)) {
            cover = SplitCover(item.value).image;
        }
    }
    if (!cover.empty())
        fields.Picture = TakeRange(std::move(tag.area), size_t(cover.data() - tag.area.data()), cover.size());
    return true;
}

namespace {

// What the items show for the fields they fill (see ReadApeTags).
TagFields ShownFields(const std::vector<ApeItem>& items) {
    TagFields shown;
    for (const ApeItem& item : items) {
        if (const ApeKey* k = FindKey(item.key)) {
            if (std::optional<std::string> value = ShownValue(item)) shown.*(k->field) = std::move(*value);
        } else if (shown.Picture.empty() && IsCoverKey(item.key)) {
            shown.Picture = std::string(SplitCover(item.value).image);
        }
    }
    return shown;
}

}  // namespace

bool PlanApeTag(InputFile& file, const TagFields& fields, const TagChanges* changes, ApeRole role, FileRangeEdit& edit,
                const char*& why) {
    edit = {};
    const bool mirror = role == ApeRole::Mirror;
    // Beside an ID3v2 tag, a tag that cannot be carried over matters only
    // where the save would change it.
    auto refuse = [&](const char* reason) {
        if (mirror && changes != nullptr &&
            std::none_of(std::begin(kApeKeys), std::end(kApeKeys),
                         [&](const ApeKey& k) { return changes->Changed(k.field); }) &&
            !changes->Changed(&TagFields::Picture))
            return true;
        why = reason;
        return false;
    };
    TagLocation tag;
    if (!LocateTag(file, tag)) return refuse("the APEv2 footer describes a tag that does not fit");
    // Beside an ID3v2 tag, none is added.
    if (mirror && !tag.found) return true;
    std::vector<ApeItem> old;
    size_t used = 0;
    if (tag.found && !ParseApeItems(tag.area, tag.count, old, &used)) return refuse("an APEv2 item cannot be read");
    // Bytes after the counted items that are not zero padding may be items
    // the count leaves out: they would be lost.
    if (tag.area.find_first_not_of('\0', used) != std::string::npos)
        return refuse("the APEv2 tag holds bytes after its counted items");
    const TagChanges ownChanges = changes != nullptr ? TagChanges() : TagChanges::Between(ShownFields(old), fields);
    const TagChanges& changed = changes != nullptr ? *changes : ownChanges;

    // Every old item keeps its place and bytes (key spelling, flags),
    // except those of a changed field: the first of them takes the new
    // value in its place, under its stored key, and the others go; all of
    // them go for a field now empty. A changed field without an item gets
    // one after the others, in table order; beside an ID3v2 tag none is
    // added. An item whose value the reader does not show as stored ("A1\0A2"
    // shows as "A1/A2"; binary or undecodable values are passed over) is
    // replaced all the same: the field's text is what the save writes.
    std::string items;
    uint32_t count = 0;
    bool rewritten = false;             // an item is added, replaced or removed
    std::vector<const ApeKey*> placed;  // changed fields whose items were met
    auto newValue = [&](const ApeKey& k) { return base::SanitizeUtf8(CutAtNul(fields.*(k.field))); };
    // The cover shown is the first image of a cover item (a file name, its
    // NUL, the image). Beside an ID3v2 tag the record's picture is that
    // cover: a changed picture takes that item's place and an emptied one
    // takes every cover item with it. An APE file's own covers are kept.
    const bool coverChanges = mirror && changed.Changed(&TagFields::Picture);
    bool coverSeen = false;
    for (const ApeItem& item : old) {
        if (const ApeKey* k = FindKey(item.key); k != nullptr && changed.Changed(k->field)) {
            rewritten = true;
            if (std::find(placed.begin(), placed.end(), k) != placed.end()) continue;
            placed.push_back(k);
            const std::string value = newValue(*k);
            if (value.empty()) continue;
            AppendItem(items, item.flags & ~kItemTypeMask, item.key, value);
            ++count;
            continue;
        }
        if (coverChanges && IsCoverKey(item.key)) {
            const auto [name, image] = SplitCover(item.value);
            const bool shown = !coverSeen && !image.empty();
            coverSeen = coverSeen || shown;
            if (fields.Picture.empty() && !image.empty()) {
                rewritten = true;
                continue;
            }
            if (shown) {
                rewritten = true;
                AppendItem(items, item.flags, item.key, std::string(name) + '\0' + fields.Picture);
                ++count;
                continue;
            }
        }
        items += item.raw;
        ++count;
    }
    for (const ApeKey& k : kApeKeys) {
        if (mirror || !changed.Changed(k.field) || std::find(placed.begin(), placed.end(), &k) != placed.end())
            continue;
        const std::string value = newValue(k);
        if (value.empty()) continue;
        rewritten = true;
        AppendItem(items, 0, k.key, value);
        ++count;
    }
    auto frame = [&](uint32_t flags) {
        std::string f = "APETAGEX";
        PutLe32(f, 2000);
        PutLe32(f, uint32_t(items.size() + kFooterSize));
        PutLe32(f, count);
        PutLe32(f, flags);
        return f + std::string(8, '\0');
    };
    // A tag the save does not change stays as it is, and no tag is added
    // for nothing.
    if (!rewritten) return true;
    if (!tag.found) tag.start = tag.end;
    edit = {tag.start, tag.end - tag.start, frame(kHasHeader | kIsHeader) + items + frame(kHasHeader)};
    return true;
}

bool WriteApeTags(const std::string& path, const TagFields& fields, const SavePlan* plan) {
    std::vector<FileRangeEdit> edits;
    FileIdentity planned;
    {
        InputFile file;
        if (!OpenForSave(file, path, plan)) return false;
        // What changed goes into the ID3v1 tag after the APEv2 tag too, so
        // that no reader shows a value the save changed or cleared. Without
        // a plan it is decided against what the reader shows from this
        // same file.
        TagFields shown;
        if (plan == nullptr) ReadApeTags(file, shown);
        const TagChanges changes = ChangesToWrite(plan, shown, fields);
        FileRangeEdit ape;
        const char* why = "";
        if (!PlanApeTag(file, fields, &changes, ApeRole::OwnTag, ape, why)) return RefuseSave(path, why);
        if (ape.newBytes.empty() && ape.oldLength == 0) return true;
        edits.push_back(std::move(ape));
        if (FileRangeEdit id3v1; PlanId3v1Tag(file, fields, changes, id3v1)) edits.push_back(std::move(id3v1));
        planned = file.Identity();
    }
    return ReplaceFileRanges(path, std::move(edits), &planned);
}

}  // namespace media
