#include "media/OggTags.h"

#include <cmath>
#include <iterator>
#include <unistd.h>
#include <vector>

#include "base/FileEdit.h"
#include "media/ByteOrder.h"
#include "media/ClearingOpen.h"
#include "media/FormatTables.h"
#include "media/OggPages.h"
#include "media/SavePlan.h"
#include "media/TagText.h"
#include "media/VorbisComment.h"

namespace media {

namespace {

// The keys read and written alike, in the order they are written.
constexpr VorbisKey kCommonKeys[] = {
    {"TITLE", &TagFields::Title},     {"ARTIST", &TagFields::Artist},       {"ALBUM", &TagFields::Album},
    {"DATE", &TagFields::Year},       {"TRACKNUMBER", &TagFields::Track},   {"GENRE", &TagFields::Genre},
    {"COMMENT", &TagFields::Comment}, {"COPYRIGHT", &TagFields::Copyright}, {"DESCRIPTION", &TagFields::Description},
};

const std::vector<VorbisKey>& ReadKeys() {
    static const std::vector<VorbisKey> keys = [] {
        std::vector<VorbisKey> all(std::begin(kCommonKeys), std::end(kCommonKeys));
        all.push_back({"LYRICS", &TagFields::Lyrics});
        all.push_back({"PERFORMER", &TagFields::Performer});
        return all;
    }();
    return keys;
}

// In the order new comments are added. PERFORMER is read but not
// written, so it stays as it is in the file.
std::vector<VorbisKey> WriteKeys() {
    std::vector<VorbisKey> keys(std::begin(kCommonKeys), std::end(kCommonKeys));
    keys.push_back({"ENCODER", &TagFields::Encoding});
    keys.push_back({"LYRICS", &TagFields::Lyrics});
    return keys;
}

std::string EncodingText(const std::string& vendor) { return "Vorbis(" + VorbisVendorText(vendor) + ")"; }

std::string ChannelText(unsigned channels) {
    switch (channels) {
        case 1:
            return "单声道";
        case 2:
            return "立体声";
        case 3:
            return "3通道";
        case 4:
            return "4通道";
        case 6:
            return "5.1通道";
        default:
            return "未知";
    }
}

bool StartsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

// The first packets of the stream that starts the file, joined from their
// segments across pages.
struct HeaderPackets {
    std::vector<std::string> packets;
    std::vector<OggPage> pages;     // the pages the packets came from
    std::vector<size_t> endPage;    // index into pages where each packet ended
    bool trailingSegments = false;  // the last page goes on after the last packet
    bool wellFormed = true;         // no foreign page, continuation flags agree
};

HeaderPackets CollectPackets(ChunkedReader& reader, size_t count) {
    HeaderPackets h;
    std::string current;
    bool inPacket = false;
    uint64_t offset = 0;
    OggPage page;
    while (h.packets.size() < count && ReadOggPage(reader, offset, page)) {
        offset = page.End();
        if (!h.pages.empty() && page.serial != h.pages[0].serial) {
            h.wellFormed = false;
            continue;
        }
        if (bool(page.flags & 1) != inPacket) h.wellFormed = false;
        h.pages.push_back(page);
        std::string data;
        if (!reader.Read(page.offset + page.headerLength, size_t(page.dataLength), data)) break;
        size_t pos = 0;
        for (size_t i = 0; i < page.lacing.size(); ++i) {
            const uint8_t v = uint8_t(page.lacing[i]);
            if (h.packets.size() == count) {
                h.trailingSegments = true;
                break;
            }
            if (current.size() + v > kMaxTagBytes) {
                h.wellFormed = false;
                return h;
            }
            current.append(data, pos, v);
            pos += v;
            inPacket = v == 255;
            if (!inPacket) {
                h.packets.push_back(std::move(current));
                h.endPage.push_back(h.pages.size() - 1);
                current.clear();
            }
        }
    }
    return h;
}

// Granule position of the stream's last page, found in the file's tail;
// 0 when there is none.
uint64_t LastGranule(InputFile& file, uint32_t serial) {
    for (size_t tailSize : {size_t(16 * 1024), size_t(160 * 1024)}) {
        const std::string tail = file.ReadTail(tailSize);
        for (size_t p = tail.size() >= 27 ? tail.size() - 27 + 1 : 0; p-- > 0;) {
            if (tail.compare(p, 4, "OggS") != 0 || tail[p + 4] != 0) continue;
            const size_t segments = uint8_t(tail[p + 26]);
            if (p + 27 + segments > tail.size()) continue;
            size_t length = 27 + segments;
            for (size_t i = 0; i < segments; ++i) length += uint8_t(tail[p + 27 + i]);
            if (p + length > tail.size()) continue;
            const std::string_view page = std::string_view(tail).substr(p, length);
            const uint64_t granule = Le64(page, 6);
            if (!OggChecksumMatches(std::string(page)) || Le32(page, 14) != serial || granule == ~uint64_t(0)) continue;
            return granule;
        }
        if (tail.size() < tailSize) break;
    }
    return 0;
}

// What the reader shows from the identification and comment headers; the
// sample rate read (0 for none).
uint64_t ShowHeaders(const std::vector<std::string>& packets, TagFields& fields) {
    if (packets.empty() || packets[0].size() < 16 || !StartsWith(packets[0], "\x01vorbis")) return 0;
    fields.Channels = ChannelText(uint8_t(packets[0][11]));
    // A rate from junk counts as none read.
    uint64_t rate = Le32(packets[0], 12);
    if (!IsPlausibleSampleRate(rate)) rate = 0;
    if (rate != 0) fields.SampleRate = std::to_string(rate);
    if (packets.size() > 1 && StartsWith(packets[1], "\x03vorbis")) {
        VorbisComments list;
        ParseVorbisComments(std::string_view(packets[1]).substr(7), list);
        fields.Encoding = EncodingText(list.vendor);
        ReadVorbisFields(list.comments, ReadKeys(), fields);
    }
    return rate;
}

}  // namespace

bool ReadOggTags(const std::string& path, TagFields& fields) {
    InputFile file;
    if (!ClearAndOpen(path, fields, file) || file.ReadAt(0, 4) != "OggS") return false;
    ChunkedReader reader(file);
    const HeaderPackets h = CollectPackets(reader, 2);
    const uint64_t rate = ShowHeaders(h.packets, fields);
    const uint64_t granule = h.pages.empty() ? 0 : LastGranule(file, h.pages[0].serial);
    if (granule > 0) {
        if (rate == 0) {
            fields.Duration.assign(1, '0');  // no sample rate: a length without a unit
        } else if (CouldHold(file.Size(), double(granule) / double(rate), kLowestVorbisBitRate)) {
            fields.Duration = FormatMinutesSeconds((long long)(granule / rate));
            const long long ms = std::llround(double(granule) / double(rate) * 1000.0);
            if (ms >= 1 && IsPlausibleBitRate(double(file.Size()) * 8000.0 / double(ms)))
                fields.Bitrate = std::to_string(std::llround(double(file.Size()) / double(ms) / 125.0 * 1000.0));
        }
    }
    return true;
}

bool WriteOggTags(const std::string& path, const TagFields& fields, const SavePlan* plan) {
    InputFile file;
    if (!OpenForSave(file, path, plan)) return false;
    if (file.ReadAt(0, 4) != "OggS") return RefuseSave(path, "not an Ogg file");
    ChunkedReader reader(file);
    const HeaderPackets h = CollectPackets(reader, 3);
    // A Vorbis stream: identification alone on the first page, then the
    // comment and setup headers on pages of their own.
    if (h.packets.size() != 3 || !StartsWith(h.packets[0], "\x01vorbis") || !StartsWith(h.packets[1], "\x03vorbis") ||
        !StartsWith(h.packets[2], "\x05vorbis"))
        return RefuseSave(path, "not a Vorbis stream with its three headers");
    if (!h.wellFormed || h.trailingSegments || h.endPage[0] != 0 || h.pages.size() < 2 ||
        h.pages[1].offset != h.pages[0].End())
        return RefuseSave(path, "the Vorbis headers are not laid out on pages of their own");
    for (size_t i = 2; i < h.pages.size(); ++i)
        if (h.pages[i].offset != h.pages[i - 1].End()) return RefuseSave(path, "a gap between the header pages");
    // A header page that fails its checksum is damaged: a new checksum
    // over its bytes would hide that.
    for (const OggPage& page : h.pages)
        if (!OggPageChecksumMatches(reader, page)) return RefuseSave(path, "a header page fails its checksum");
    VorbisComments old;
    if (!ParseVorbisComments(std::string_view(h.packets[1]).substr(7), old))
        return RefuseSave(path, "the comment header cannot be read whole");

    // What changed is the plan's, or decided against what the reader shows
    // from these same headers; a save that changes none of the comment
    // fields writes nothing. The encoder text the reader derives from the
    // vendor stands for "no change": the file's own ENCODER comments then
    // stay as they are.
    TagFields shown;
    ShowHeaders(h.packets, shown);
    const TagChanges changes = ChangesToWrite(plan, shown, fields);
    const std::vector<VorbisKey> keys = WriteKeys();
    if (!ChangesAnyKey(keys, changes)) return true;
    VorbisComments list;
    list.vendor = old.vendor;
    list.comments = EditVorbisComments(old.comments, keys, fields, changes);
    const std::string comment = "\x03vorbis" + SerializeVorbisComments(list) + "\x01";

    const OggPage& firstOld = h.pages[1];
    const OggPage& lastOld = h.pages.back();
    const uint64_t granule = lastOld.granule == ~uint64_t(0) ? 0 : lastOld.granule;
    const std::vector<std::string> pages =
        PaginateOggPackets({comment, h.packets[2]}, firstOld.serial, firstOld.sequence, granule);
    std::string joined;
    for (const std::string& p : pages) joined += p;

    const uint64_t regionStart = firstOld.offset;
    const uint64_t regionEnd = lastOld.End();
    // The new file replaces the old one by a rename, which the folder
    // allows even for a file the user may not write: refuse that here.
    if (::access(path.c_str(), W_OK) != 0) return RefuseSave(path, "the file may not be written");
    // The edits go to the file read above, or to none: the identity holds
    // from this open to the replacement.
    base::FileEdit edit(path, &file.Identity());
    if (!edit.Valid() && edit.ChangedSinceOpened()) return RefuseSave(path, kChangedSinceRead);
    if (!edit.Valid() || !edit.Delete(regionStart, regionEnd - regionStart) || !edit.Insert(regionStart, joined))
        return false;

    // More or fewer header pages: the later pages of the stream move up or
    // down in sequence and need new checksums.
    const uint32_t shift = uint32_t(pages.size()) - uint32_t(h.pages.size() - 1);
    const int64_t moved = int64_t(joined.size()) - int64_t(regionEnd - regionStart);
    if (shift != 0) {
        OggPage page;
        std::string bytes;
        for (uint64_t offset = regionEnd; ReadOggPage(reader, offset, page); offset = page.End()) {
            if (page.serial != firstOld.serial) continue;
            if (!reader.Read(page.offset, size_t(page.headerLength + page.dataLength), bytes)) return false;
            SetLe32(bytes, 18, page.sequence + shift);
            SetLe32(bytes, 22, 0);
            SetLe32(bytes, 22, OggPageChecksum(bytes));
            if (!edit.Overwrite(uint64_t(int64_t(offset) + moved) + 18, std::string_view(bytes).substr(18, 8)))
                return false;
        }
    }
    return CommitFileEdit(path, edit);
}

}  // namespace media
