#include "media/FlacTags.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Text.h"
#include "media/ByteOrder.h"
#include "media/ClearingOpen.h"
#include "media/FormatTables.h"
#include "media/MediaFile.h"
#include "media/TagText.h"
#include "media/VorbisComment.h"

namespace media {

namespace {

enum : int { kStreamInfo = 0, kPadding = 1, kVorbisComment = 4 };
constexpr uint32_t kMaxBlockBody = 0xFFFFFF;
constexpr uint32_t kNewPadding = 1024;
constexpr const char* kDefaultVendor = "reference libFLAC 1.1.2 20050205";

const std::vector<VorbisKey>& FlacKeys() {
    static const std::vector<VorbisKey> keys = {
        {"ARTIST", &TagFields::Artist},       {"ALBUM", &TagFields::Album},   {"TITLE", &TagFields::Title},
        {"TRACKNUMBER", &TagFields::Track},   {"DATE", &TagFields::Year},     {"GENRE", &TagFields::Genre},
        {"COMMENT", &TagFields::Comment},     {"LYRICS", &TagFields::Lyrics}, {"URL", &TagFields::Url},
        {"COPYRIGHT", &TagFields::Copyright},
    };
    return keys;
}

struct Block {
    int type = 0;
    uint64_t offset = 0;  // of the 4-byte header
    uint32_t length = 0;  // of the body
};

// Walks the metadata blocks after "fLaC". `complete` tells whether the walk
// met the last-block flag with every block inside the file.
std::vector<Block> WalkBlocks(InputFile& file, bool& complete) {
    std::vector<Block> blocks;
    complete = false;
    uint64_t pos = 4;
    std::string header;
    while ((header = file.ReadAt(pos, 4)).size() == 4) {
        Block b{uint8_t(header[0]) & 0x7F, pos, Be24(header, 1)};
        if (b.length > file.Size() - pos - 4) break;
        blocks.push_back(b);
        pos += 4 + uint64_t(b.length);
        if (uint8_t(header[0]) & 0x80) {
            complete = true;
            break;
        }
    }
    return blocks;
}

std::string ChannelText(unsigned channels) {
    if (channels == 1) return "单声道";
    if (channels == 2) return "立体声";
    return "多声道";
}

void ReadStreamInfo(std::string_view body, uint64_t audioBytes, TagFields& fields) {
    if (body.size() < 18) return;
    auto c = [&](int i) { return uint64_t(uint8_t(body[10 + i])); };
    const uint64_t rate = c(0) << 12 | c(1) << 4 | c(2) >> 4;
    const uint64_t channels = ((c(2) >> 1) & 7) + 1;
    const uint64_t samples = (c(3) & 0x0F) << 32 | c(4) << 24 | c(5) << 16 | c(6) << 8 | c(7);
    fields.SampleRate = std::to_string(rate);
    fields.Channels = ChannelText(unsigned(channels));
    SetLengthAndBitRate(samples, rate, audioBytes, kLowestLosslessBitRate, fields);
}

std::string BlockHeader(int type, size_t length) {
    std::string h(1, char(type));
    PutBe24(h, uint32_t(length));
    return h;
}

}  // namespace

bool ReadFlacTags(const std::string& path, TagFields& fields) {
    InputFile file;
    if (!ClearAndOpen(path, fields, file) || file.ReadAt(0, 4) != "fLaC") return false;
    bool complete = false;
    const std::vector<Block> blocks = WalkBlocks(file, complete);
    // The audio frames follow the last metadata block.
    const uint64_t audioStart = blocks.empty() ? 4 : blocks.back().offset + 4 + blocks.back().length;
    for (const Block& b : blocks) {
        if (b.type == kStreamInfo) {
            ReadStreamInfo(file.ReadAt(b.offset + 4, std::min<uint32_t>(b.length, 34)), file.Size() - audioStart,
                           fields);
        } else if (b.type == kVorbisComment) {
            VorbisComments list;
            ParseVorbisComments(file.ReadAt(b.offset + 4, b.length), list);
            fields.Encoding = "Free Lossless Audio Codec(" + base::SanitizeUtf8(list.vendor) + ")";
            ReadVorbisFields(list.comments, FlacKeys(), fields);
        }
    }
    return true;
}

bool WriteFlacTags(const std::string& path, const TagFields& fields) {
    InputFile file;
    if (!file.Open(path) || file.ReadAt(0, 4) != "fLaC") return false;
    bool complete = false;
    const std::vector<Block> blocks = WalkBlocks(file, complete);
    if (!complete || blocks.empty() || blocks[0].type != kStreamInfo) return false;
    const uint64_t metadataEnd = blocks.back().offset + 4 + blocks.back().length;

    VorbisComments old;
    bool hadComment = false;
    for (const Block& b : blocks) {
        if (b.type == kVorbisComment) {
            hadComment = ParseVorbisComments(file.ReadAt(b.offset + 4, b.length), old);
            break;
        }
    }
    VorbisComments list;
    list.vendor = hadComment ? old.vendor : kDefaultVendor;
    list.comments = MergeVorbisFields(old.comments, FlacKeys(), fields);
    const std::string commentBody = SerializeVorbisComments(list);
    if (commentBody.size() > kMaxBlockBody) return false;
    const std::string commentBlock = BlockHeader(kVorbisComment, commentBody.size()) + commentBody;

    // New metadata without padding; the comment block keeps its place.
    std::vector<std::string> out;
    bool commentPlaced = false;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        if (b.type == kPadding) continue;
        if (b.type == kVorbisComment) {
            if (!commentPlaced) out.push_back(commentBlock);
            commentPlaced = true;
            continue;
        }
        std::string raw = file.ReadAt(b.offset, 4 + size_t(b.length));
        if (raw.size() != 4 + size_t(b.length)) return false;
        out.push_back(std::move(raw));
        if (i == 0 && !hadComment && !commentPlaced) {
            out.push_back(commentBlock);
            commentPlaced = true;
        }
    }
    uint64_t used = 0;
    for (const std::string& s : out) used += s.size();

    // Fill the old space with one padding block when the new blocks fit;
    // otherwise the file is rewritten with fresh padding.
    const uint64_t oldSpace = metadataEnd - 4;
    bool addPadding = true;
    uint64_t padding = kNewPadding;
    if (used == oldSpace)
        addPadding = false;
    else if (used + 4 <= oldSpace && oldSpace - used - 4 <= kMaxBlockBody)
        padding = oldSpace - used - 4;
    if (addPadding) out.push_back(BlockHeader(kPadding, size_t(padding)) + std::string(size_t(padding), '\0'));

    std::string metadata;
    for (size_t i = 0; i < out.size(); ++i) {
        out[i][0] = char(uint8_t(out[i][0]) & 0x7F);
        if (i + 1 == out.size()) out[i][0] = char(uint8_t(out[i][0]) | 0x80);
        metadata += out[i];
    }
    return ReplaceFileRange(path, 4, oldSpace, metadata);
}

}  // namespace media
