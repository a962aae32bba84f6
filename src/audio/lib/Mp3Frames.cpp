/*
 * Builds an index of MPEG layer III frame positions by parsing consecutive 4-byte frame headers,
 * starting after any ID3v2 tag and stopping before a trailing ID3v1 tag. Parse turns one header
 * into a frame length and sample count. Reader keeps a 256 KiB window of the source so that the
 * short header reads stay mostly in memory. WalkMp3Frames takes the first frame's MPEG version and
 * sample-rate index as the rule that every later frame must match.
 */
#include "audio/lib/Mp3Frames.h"

#include <cstring>

#include "audio/lib/Mp3InfoFrame.h"

namespace audio::lib {
namespace {

// Kilobits per second by the header's 4-bit index. Entries 0 and 15 are never used, because Parse
// rejects those indexes first.
constexpr int kBitratesV1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kBitratesV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
// MPEG 1 rates. Parse shifts them right by 1 for MPEG 2 and by 2 for MPEG 2.5, so index 0 in MPEG
// 2.5 gives 44100 >> 2 = 11025.
constexpr int kRates[3] = {44100, 48000, 32000};
constexpr int kReadBlock = 256 * 1024;

struct Header {
    int version;  // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5
    int rateIndex;
    int rate;
    int length;  // bytes of the whole frame
    int samples;
};

// Reads p[0] to p[3], so the caller must supply four bytes. Returns nothing for a missing sync,
// the reserved version, a layer other than III, a free or invalid bit rate, or the reserved rate
// index.
std::optional<Header> Parse(const uint8_t* p) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return std::nullopt;
    int version = (p[1] >> 3) & 3;
    int layer = (p[1] >> 1) & 3;
    int bitrateIndex = p[2] >> 4;
    int rateIndex = (p[2] >> 2) & 3;
    int padding = (p[2] >> 1) & 1;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return std::nullopt;
    bool mpeg1 = version == 3;
    int rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    int bitrate = (mpeg1 ? kBitratesV1 : kBitratesV2)[bitrateIndex] * 1000;
    // MPEG 1 at 128 kbps and 44100 Hz gives 144 * 128000 / 44100 = 417 bytes after integer
    // division, or 418 with the padding bit set.
    int length = (mpeg1 ? 144 : 72) * bitrate / rate + padding;
    return Header{version, rateIndex, rate, length, mpeg1 ? 1152 : 576};
}

// Buffered forward reader over a byte source.
class Reader {
public:
    explicit Reader(ByteSource& source) : source_(source), buffer_(kReadBlock) {}

    // Makes count bytes at position available; nullptr at the end.
    const uint8_t* At(int64_t position, int count) {
        // Refills only when the requested range leaves the buffered window. The new window then
        // starts at position, so an earlier returned pointer must not be used after a later call.
        if (position < start_ || position + count > start_ + filled_) {
            if (!source_.SeekTo(position)) return nullptr;
            start_ = position;
            filled_ = 0;
            while (filled_ < kReadBlock) {
                int n = source_.Read(buffer_.data() + filled_, kReadBlock - filled_);
                if (n <= 0) break;
                filled_ += n;
            }
            // A request longer than the bytes left before the end fails, and so does any count
            // above kReadBlock.
            if (count > filled_) return nullptr;
        }
        return buffer_.data() + (position - start_);
    }

private:
    ByteSource& source_;
    std::vector<uint8_t> buffer_;
    int64_t start_ = 0;
    int filled_ = 0;
};

// An info frame (Xing, Info or VBRI) carries no audio.
bool IsInfoFrame(const uint8_t* frame, int length) {
    bool mpeg1 = ((frame[1] >> 3) & 3) == 3;
    bool mono = (frame[3] >> 6) == 3;
    // The tag comes after the 4-byte header and the side information. Its size is 32 bytes for
    // MPEG 1 stereo, 17 for MPEG 1 mono or MPEG 2 stereo, and 9 for MPEG 2 mono.
    int tag = 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    if (tag + 4 <= length && (std::memcmp(frame + tag, "Xing", 4) == 0 || std::memcmp(frame + tag, "Info", 4) == 0))
        return true;
    return 36 + 4 <= length && std::memcmp(frame + 36, "VBRI", 4) == 0;
}

}  // namespace

std::optional<Mp3FrameIndex> WalkMp3Frames(ByteSource& source) {
    int64_t size = source.Size();
    if (size <= 0) return std::nullopt;
    Reader reader(source);
    // An ID3v1 tag ends the audio.
    if (size >= 128) {
        const uint8_t* tail = reader.At(size - 128, 3);
        // The ID3v1 tag occupies the file's last 128 bytes. Shrinking size keeps the walk from
        // reading it as frame data.
        if (tail != nullptr && std::memcmp(tail, "TAG", 3) == 0) size -= 128;
    }
    const uint8_t* head = reader.At(0, 10);
    if (head == nullptr) return std::nullopt;
    int64_t position = Id3v2TagSize(head, 10);

    // The first frame: it must be followed by a second one of the same kind.
    const uint8_t* p = reader.At(position, 4);
    if (p == nullptr) return std::nullopt;
    auto first = Parse(p);
    if (!first) return std::nullopt;
    Mp3FrameIndex index;
    index.samplesPerFrame = first->samples;
    index.sampleRate = first->rate;
    // Clipped to the bytes left, so that At can still deliver a first frame that is shorter than
    // its header claims.
    int firstLength = static_cast<int>(std::min<int64_t>(first->length, size - position));
    const uint8_t* frame = reader.At(position, firstLength);
    // The info frame is skipped and not indexed, because its samples are not counted as audio.
    if (frame != nullptr && IsInfoFrame(frame, firstLength)) position += first->length;

    while (position < size) {
        p = reader.At(position, 4);
        if (p == nullptr) break;
        auto header = Parse(p);
        // A header that does not parse, or one whose version or rate index differs from the first,
        // means the frames stop. That is allowed only at an APE or ID3v1 tag. Any other bytes fail
        // the whole walk.
        if (!header || header->version != first->version || header->rateIndex != first->rateIndex) {
            // Only tags may follow the last frame.
            if (std::memcmp(p, "TAG", 3) == 0 || (std::memcmp(p, "APET", 4) == 0)) break;
            return std::nullopt;
        }
        // An incomplete last frame is left out of the index, and the walk ends there.
        if (position + header->length > size) break;  // a cut-off last frame
        index.positions.push_back(position);
        position += header->length;
    }
    if (index.positions.empty()) return std::nullopt;
    return index;
}

}  // namespace audio::lib
