#include "media/FlacTags.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "media/ByteOrder.h"
#include "media/ClearingOpen.h"
#include "media/FormatTables.h"
#include "media/MediaFile.h"
#include "media/SavePlan.h"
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
    uint64_t length = 0;  // of the body, as found (see ReadCommentBlock)
    bool last = false;
    bool commentsRead = false;  // comment block: every comment was read
    VorbisComments comments;    // comment block: the vendor and comments
};

// A frame header's sync code: 14 one bits then a reserved 0 bit.
bool IsFrameSync(std::string_view b) {
    return b.size() >= 2 && uint8_t(b[0]) == 0xFF && (uint8_t(b[1]) & 0xFE) == 0xF8;
}

// End of a comment list read by its own counts from `start`, wherever the
// block's length says it ends; 0 when a length runs past the file.
uint64_t CountedCommentsEnd(InputFile& file, uint64_t start) {
    uint64_t pos = start;
    auto length = [&](uint64_t& n) {
        const std::string b = file.ReadAt(pos, 4);
        if (b.size() != 4) return false;
        n = Le32(b, 0);
        pos += 4;
        return true;
    };
    auto skip = [&]() {
        uint64_t n = 0;
        if (!length(n) || n > file.Size() - pos || pos + n - start > kMaxTagBytes) return false;
        pos += n;
        return true;
    };
    uint64_t count = 0;
    if (!skip() || !length(count)) return 0;
    for (uint64_t i = 0; i < count; ++i)
        if (!skip()) return 0;
    return pos;
}

// Some writers store a comment block's length shorter than its comments.
// The comments are then read by their own counts and the walk goes on
// after the last one, when a block header (or, after the last block, the
// first audio frame) stands there; otherwise the stated length holds and
// the comments that fit in it are all there is.
void ReadCommentBlock(InputFile& file, Block& b) {
    const uint64_t start = b.offset + 4;
    b.commentsRead = ParseVorbisComments(file.ReadAt(start, size_t(b.length)), b.comments);
    if (b.commentsRead) return;
    const uint64_t end = CountedCommentsEnd(file, start);
    if (end <= start + b.length) return;
    const std::string next = file.ReadAt(end, 4);
    const bool plausible =
        b.last ? end == file.Size() || IsFrameSync(next)
               : next.size() == 4 && (uint8_t(next[0]) & 0x7F) != 0x7F && Be24(next, 1) <= file.Size() - end - 4;
    if (!plausible) return;
    b.length = end - start;
    b.commentsRead = ParseVorbisComments(file.ReadAt(start, size_t(b.length)), b.comments);
}

// Walks the metadata blocks after "fLaC", reading the comment blocks.
// `complete` tells whether the walk met the last-block flag with every
// block inside the file.
std::vector<Block> WalkBlocks(InputFile& file, bool& complete) {
    std::vector<Block> blocks;
    complete = false;
    uint64_t pos = 4;
    std::string header;
    while ((header = file.ReadAt(pos, 4)).size() == 4) {
        Block b;
        b.type = uint8_t(header[0]) & 0x7F;
        b.offset = pos;
        b.length = Be24(header, 1);
        b.last = (uint8_t(header[0]) & 0x80) != 0;
        if (b.length > file.Size() - pos - 4) break;
        if (b.type == kVorbisComment) ReadCommentBlock(file, b);
        pos += 4 + b.length;
        blocks.push_back(std::move(b));
        if (blocks.back().last) {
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
    if (IsPlausibleSampleRate(rate)) fields.SampleRate = std::to_string(rate);
    fields.Channels = ChannelText(unsigned(channels));
    SetLengthAndBitRate(samples, rate, audioBytes, kLowestLosslessBitRate, fields);
}

std::string BlockHeader(int type, size_t length) {
    std::string h(1, char(type));
    PutBe24(h, uint32_t(length));
    return h;
}

// What the reader shows from the walked blocks.
void ShowBlocks(InputFile& file, const std::vector<Block>& blocks, TagFields& fields) {
    // The audio frames follow the last metadata block.
    const uint64_t audioStart = blocks.empty() ? 4 : blocks.back().offset + 4 + blocks.back().length;
    // The comments of every comment block count as one list, as a save
    // writes them into one block.
    std::vector<std::string> comments;
    for (const Block& b : blocks) {
        if (b.type == kStreamInfo) {
            ReadStreamInfo(file.ReadAt(b.offset + 4, size_t(std::min<uint64_t>(b.length, 34))),
                           file.Size() - audioStart, fields);
        } else if (b.type == kVorbisComment) {
            fields.Encoding = "Free Lossless Audio Codec(" + VorbisVendorText(b.comments.vendor) + ")";
            comments.insert(comments.end(), b.comments.comments.begin(), b.comments.comments.end());
        }
    }
    ReadVorbisFields(comments, FlacKeys(), fields);
}

}  // namespace

bool ReadFlacTags(const std::string& path, TagFields& fields) {
    InputFile file;
    if (!ClearAndOpen(path, fields, file) || file.ReadAt(0, 4) != "fLaC") return false;
    bool complete = false;
    ShowBlocks(file, WalkBlocks(file, complete), fields);
    return true;
}

bool WriteFlacTags(const std::string& path, const TagFields& fields, const SavePlan* plan) {
    InputFile file;
    if (!OpenForSave(file, path, plan)) return false;
    if (file.ReadAt(0, 4) != "fLaC") return RefuseSave(path, "not a FLAC file");
    bool complete = false;
    const std::vector<Block> blocks = WalkBlocks(file, complete);
    if (!complete) return RefuseSave(path, "the metadata blocks do not end inside the file");
    if (blocks[0].type != kStreamInfo) return RefuseSave(path, "the first metadata block is not STREAMINFO");
    const uint64_t metadataEnd = blocks.back().offset + 4 + blocks.back().length;

    // Every comment block's comments go into the one block written, behind
    // the first block's vendor: the reader shows them all.
    VorbisComments old;
    bool hadComment = false;
    for (const Block& b : blocks) {
        if (b.type != kVorbisComment) continue;
        if (!b.commentsRead) return RefuseSave(path, "a comment block cannot be read whole");
        if (!hadComment) old.vendor = b.comments.vendor;
        old.comments.insert(old.comments.end(), b.comments.comments.begin(), b.comments.comments.end());
        hadComment = true;
    }
    // What changed is the plan's, or decided against what the reader shows
    // from these same blocks; a save that changes none of the comment
    // fields writes nothing.
    TagFields shown;
    ShowBlocks(file, blocks, shown);
    const TagChanges changes = ChangesToWrite(plan, shown, fields);
    if (!ChangesAnyKey(FlacKeys(), changes)) return true;

    VorbisComments list;
    list.vendor = hadComment ? old.vendor : kDefaultVendor;
    list.comments = EditVorbisComments(old.comments, FlacKeys(), fields, changes);
    const std::string commentBody = SerializeVorbisComments(list);
    if (commentBody.size() > kMaxBlockBody) return RefuseSave(path, "the comments do not fit in a metadata block");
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
        if (raw.size() != 4 + b.length) return RefuseSave(path, "a metadata block cannot be read");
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
    return ReplaceFileRange(path, 4, oldSpace, metadata, &file.Identity());
}

}  // namespace media
