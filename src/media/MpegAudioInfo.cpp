#include "media/MpegAudioInfo.h"

#include "media/FormatTables.h"
#include "media/Id3v1.h"
#include "media/Id3v2AudioStart.h"
#include "media/MediaFile.h"
#include "media/TagText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace media {
namespace {

// Positions searched for the first frame after the ID3v2 tag.
constexpr size_t kSearchPositions = 2048;
// The largest frame (MPEG 2.5 Layer II at 160 kbit/s and 8 kHz) is 2,881
// bytes: the search window holds a frame after each searched position.
constexpr size_t kHeadBytes = kSearchPositions + 2 * 2881 + 4;

std::uint32_t BigEndian32(std::string_view b) {
    std::uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[i]);
    return v;
}

bool SameStream(const MpegFrameHeader& a, const MpegFrameHeader& b) {
    return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
}

// What the first frame says of the stream when it is an info frame: frame
// and byte counts of a Xing/Info or VBRI header, and the encoder's delay
// and padding of a LAME (or Lavc) tag after a Xing/Info header.
struct VbrCounts {
    bool infoFrame = false;  // the frame carries no audio
    std::uint32_t frames = 0;
    std::uint32_t bytes = 0;  // 0 when not given
    bool constant = false;    // "Info": an encoder's header on a constant bit rate
    int delay = 0;
    int padding = 0;
};

// True when the frame is an info frame with a frame count.
bool FindVbrHeader(std::string_view frame, const MpegFrameHeader& header, VbrCounts& counts) {
    const bool mono = header.channelMode == 3;
    const size_t sideInfo = header.version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    for (size_t offset : {4 + sideInfo, 4 + sideInfo + 2}) {
        const std::string_view at = frame.substr(std::min(offset, frame.size()));
        if (at.size() < 8 || (at.substr(0, 4) != "Xing" && at.substr(0, 4) != "Info")) continue;
        counts.infoFrame = true;
        counts.constant = at.substr(0, 4) == "Info";
        const std::uint32_t flags = BigEndian32(at.substr(4));
        size_t pos = 8;
        if (flags & 1) {
            if (at.size() < pos + 4) return false;
            counts.frames = BigEndian32(at.substr(pos));
            pos += 4;
        }
        if (flags & 2) {
            if (at.size() >= pos + 4) counts.bytes = BigEndian32(at.substr(pos));
            pos += 4;
        }
        if (flags & 4) pos += 100;  // seek table
        if (flags & 8) pos += 4;    // quality
        // Encoder string (9), revision (1), low pass (1), replay gain (8),
        // flags (1), bit rate (1), then delay and padding, 12 bits each.
        const std::string_view lame = at.substr(std::min(pos, at.size()));
        if (lame.size() >= 24 &&
            (lame.substr(0, 4) == "LAME" || lame.substr(0, 4) == "Lavf" || lame.substr(0, 4) == "Lavc")) {
            const auto b = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(lame[21 + i])); };
            counts.delay = (b(0) << 4) | (b(1) >> 4);
            counts.padding = ((b(1) & 0x0F) << 8) | b(2);
        }
        return counts.frames > 0;
    }
    const std::string_view vbri = frame.substr(std::min<size_t>(36, frame.size()));
    if (vbri.size() >= 18 && vbri.substr(0, 4) == "VBRI") {
        counts.infoFrame = true;
        counts.bytes = BigEndian32(vbri.substr(10));
        counts.frames = BigEndian32(vbri.substr(14));
        return counts.frames > 0;
    }
    return false;
}

// Bytes of the stream's largest frame: the highest bit rate its version and
// layer allow, with padding.
double LargestFrameBytes(const MpegFrameHeader& h) {
    const auto& rates = kMpegBitrateTable[h.version][h.layer];
    const double bitsPerSecond = *std::max_element(rates.begin(), rates.end()) * 1000.0;
    if (h.layer == 3) return (12 * bitsPerSecond / h.sampleRate + 1) * 4;  // Layer I: slots of 4 bytes
    return h.samplesPerFrame / 8 * bitsPerSecond / h.sampleRate + 1;
}

// Whether an info frame's counts can be the stream's: its frames play no
// longer than the audio's bytes allow at the lowest bit rate, and the bytes
// they stand for (the header's count, or the audio's without one) fit in
// that many frames and the info frame at the highest. Counts that fail come
// from junk (a one-frame count on a file of megabytes would give an average
// of gigabits a second).
bool CredibleCounts(const VbrCounts& vbr, const MpegFrameHeader& h, std::uint64_t audioBytes) {
    const double seconds = double(vbr.frames) * h.samplesPerFrame / h.sampleRate;
    const double bytes = vbr.bytes != 0 ? double(vbr.bytes) : double(audioBytes);
    return CouldHold(audioBytes, seconds, kLowestMpegBitRate) &&
           bytes <= (double(vbr.frames) + 1) * LargestFrameBytes(h);
}

// A header counts only when the next frame agrees with it (or the audio,
// `end` bytes from the start of `bytes`, ends there), so stray sync bytes
// are passed over.
bool ConfirmedFrame(std::string_view bytes, size_t pos, std::uint64_t end, const MpegFrameHeader& header) {
    const size_t next = pos + static_cast<size_t>(header.frameSize);
    MpegFrameHeader following;
    return next + 4 > end || (DecodeMpegFrameHeader(bytes.substr(std::min(next, bytes.size())), following) &&
                              SameStream(header, following));
}

// Index in `head` of the first frame header that the next frame confirms
// (or that ends where the audio does); npos when none is within reach.
// With `stopWhenShort`, the search gives up (npos) where `head` ended before
// a candidate frame (and what confirms it) did: a longer head may tell
// otherwise.
size_t FindFirstFrame(std::string_view head, std::uint64_t audioStart, std::uint64_t audioEnd, MpegFrameHeader& header,
                      bool stopWhenShort = false) {
    for (size_t pos = 0; pos < kSearchPositions && pos + 4 <= head.size(); ++pos) {
        if (!DecodeMpegFrameHeader(head.substr(pos, 4), header)) continue;
        const size_t next = pos + static_cast<size_t>(header.frameSize);
        if (stopWhenShort && next + 4 > head.size() && audioStart + next + 4 <= audioEnd) return std::string_view::npos;
        if (ConfirmedFrame(head, pos, audioEnd > audioStart ? audioEnd - audioStart : 0, header)) return pos;
    }
    return std::string_view::npos;
}

// Frames that follow each other from `start`, as far as each header agrees
// with the first and its frame lies within the audio.
struct FrameWalk {
    std::int64_t frames = 0;
    std::uint64_t bytes = 0;
    bool varies = false;    // not every frame had the first one's bit rate
    std::uint64_t end = 0;  // where the walk stopped
};

// Frames walked for the shown length at most (about seven hours of
// MPEG 1); a longer stream is reckoned on at the average rate so far.
constexpr std::int64_t kMaxShownWalkFrames = 1000000;

// Tags that may follow the last frame (APEv2, ID3v1, Lyrics3).
bool IsTagAt(InputFile& file, std::uint64_t pos) {
    const std::string bytes = file.ReadAt(pos, 11);
    return bytes.starts_with("APETAGEX") || bytes.starts_with("TAG") || bytes.starts_with("LYRICSBEGIN");
}

// Reads headers only, a block at a time; `maxFrames` bounds the walk.
FrameWalk WalkFrames(InputFile& file, std::uint64_t start, std::uint64_t audioEnd, const MpegFrameHeader& first,
                     std::int64_t maxFrames) {
    constexpr size_t kBlock = 64 * 1024;
    FrameWalk walk;
    std::string block;
    std::uint64_t blockStart = 0;
    std::uint64_t pos = start;
    MpegFrameHeader header;
    while (walk.frames < maxFrames && pos + 4 <= audioEnd) {
        if (pos < blockStart || pos + 4 > blockStart + block.size()) {
            blockStart = pos;
            block = file.ReadAt(pos, static_cast<size_t>(std::min<std::uint64_t>(kBlock, audioEnd - pos)));
            if (block.size() < 4) break;
        }
        if (!DecodeMpegFrameHeader(std::string_view(block).substr(static_cast<size_t>(pos - blockStart), 4), header) ||
            !SameStream(header, first) || pos + static_cast<std::uint64_t>(header.frameSize) > audioEnd)
            break;
        if (header.kbps != first.kbps) walk.varies = true;
        ++walk.frames;
        walk.bytes += static_cast<std::uint64_t>(header.frameSize);
        pos += static_cast<std::uint64_t>(header.frameSize);
    }
    walk.end = pos;
    return walk;
}

// Whether the stream keeps the first frame's bit rate: the frames after the
// first and a run of frames in the middle of the audio all have it. A
// stream whose rate varies shows it within a few frames.
bool LooksConstant(InputFile& file, std::uint64_t frameStart, std::uint64_t audioEnd, const MpegFrameHeader& first) {
    constexpr std::int64_t kProbeFrames = 24;
    if (WalkFrames(file, frameStart, audioEnd, first, kProbeFrames).varies) return false;
    const std::uint64_t middle = frameStart + (audioEnd - frameStart) / 2;
    const std::string probe = file.ReadAt(middle, kHeadBytes);
    MpegFrameHeader header;
    const size_t found = FindFirstFrame(probe, middle, audioEnd, header);
    // No frame of the stream there: the walk tells what the middle holds.
    if (found == std::string_view::npos || !SameStream(header, first)) return false;
    return header.kbps == first.kbps && !WalkFrames(file, middle + found, audioEnd, first, kProbeFrames).varies;
}

}  // namespace

bool DecodeMpegFrameHeader(std::string_view b, MpegFrameHeader& h) {
    if (b.size() < 4) return false;
    const auto b0 = static_cast<unsigned char>(b[0]), b1 = static_cast<unsigned char>(b[1]),
               b2 = static_cast<unsigned char>(b[2]), b3 = static_cast<unsigned char>(b[3]);
    if (b0 != 0xFF || (b1 & 0xE0) != 0xE0) return false;
    h.version = (b1 >> 3) & 3;
    h.layer = (b1 >> 1) & 3;
    const int bitrateField = b2 >> 4;
    const int rateField = (b2 >> 2) & 3;
    if (h.version == 1 || h.layer == 0 || bitrateField == 0 || bitrateField == 15 || rateField == 3 || (b3 & 3) == 2) {
        return false;
    }
    h.crc = (b1 & 1) == 0;
    h.kbps = kMpegBitrateTable[h.version][h.layer][bitrateField];
    h.sampleRate = kMpegSampleRateTable[h.version][rateField];
    h.padding = (b2 >> 1) & 1;
    h.channelMode = b3 >> 6;
    if (h.layer == 3) {
        h.samplesPerFrame = 384;
        h.frameSize = (12 * h.kbps * 1000 / h.sampleRate + h.padding) * 4;
    } else {
        h.samplesPerFrame = h.layer == 1 && h.version != 3 ? 576 : 1152;
        h.frameSize = h.samplesPerFrame / 8 * h.kbps * 1000 / h.sampleRate + h.padding;
    }
    return true;
}

size_t FindConfirmedMpegFrame(std::string_view bytes, size_t from, size_t to, std::uint64_t end) {
    MpegFrameHeader header;
    for (size_t pos = bytes.find('\xFF', from); pos < to && pos + 4 <= bytes.size();
         pos = bytes.find('\xFF', pos + 1)) {
        if (DecodeMpegFrameHeader(bytes.substr(pos, 4), header) && ConfirmedFrame(bytes, pos, end, header)) return pos;
    }
    return std::string_view::npos;
}

bool IsMpegFrameHeader(std::string_view fourBytes) {
    MpegFrameHeader ignored;
    return DecodeMpegFrameHeader(fourBytes, ignored);
}

void ParseMpegAudioInfo(std::string_view head, std::uint64_t audioStart, std::uint64_t fileLength,
                        std::uint64_t trailerLength, TagFields& record, InputFile* file) {
    const std::uint64_t audioEnd = fileLength > trailerLength ? fileLength - trailerLength : 0;
    MpegFrameHeader header;
    const size_t found = FindFirstFrame(head, audioStart, audioEnd, header);
    if (found == std::string_view::npos) {
        record.Channels.clear();
        record.Bitrate = "0";
        record.SampleRate = "0";
        record.Encoding = " ";
        return;
    }
    const std::uint64_t frameStart = audioStart + found;
    int kbps = header.kbps;
    double seconds = 0;
    const std::uint64_t audioBytes = audioEnd > frameStart ? audioEnd - frameStart : 0;
    VbrCounts vbr;
    bool junkCounts = false;
    if (FindVbrHeader(head.substr(found, static_cast<size_t>(header.frameSize)), header, vbr)) {
        seconds = double(vbr.frames) * header.samplesPerFrame / header.sampleRate;
        junkCounts = !CredibleCounts(vbr, header, audioBytes);
        // Credible counts keep the average within twice the highest rate.
        const double bytes = vbr.bytes != 0 ? vbr.bytes : double(audioBytes);
        if (!junkCounts && !vbr.constant) kbps = static_cast<int>(std::lround(bytes * 8 / seconds / 1000));
        // A constant rate is that of the audio frames; the info frame itself
        // may be coded at another (ffmpeg writes it at the lowest rate that
        // holds it).
        MpegFrameHeader next;
        const size_t nextAt = found + static_cast<size_t>(header.frameSize);
        if (!junkCounts && vbr.constant && nextAt < head.size() && DecodeMpegFrameHeader(head.substr(nextAt), next) &&
            SameStream(header, next))
            kbps = next.kbps;
    } else if (file != nullptr && !LooksConstant(*file, frameStart, audioEnd, header)) {
        // A variable bit rate without a header that counts the frames:
        // walk them for the playing time and the average rate. Where the
        // walk stops short of the end (junk inside the audio, or a very
        // long stream) and no tag follows, the rest is reckoned at the
        // average rate so far.
        const std::uint64_t walkStart = frameStart + (vbr.infoFrame ? header.frameSize : 0);
        file->ExpectSequentialReads();
        const FrameWalk walk = WalkFrames(*file, walkStart, audioEnd, header, kMaxShownWalkFrames);
        seconds = double(walk.frames) * header.samplesPerFrame / header.sampleRate;
        if (seconds > 0) {
            kbps = static_cast<int>(std::lround(double(walk.bytes) * 8 / seconds / 1000));
            const std::uint64_t rest = audioEnd - walkStart;
            if (walk.bytes < rest && !IsTagAt(*file, walk.end)) seconds *= double(rest) / double(walk.bytes);
        }
    } else {
        seconds = double(audioBytes) * 8 / (double(header.kbps) * 1000);
    }
    if (junkCounts || !CouldHold(audioBytes, seconds, kLowestMpegBitRate)) {
        // Counts no file of this size can hold, or that contradict each
        // other: the length is unknown, and the first frame's rate holds.
        record.Duration.clear();
        kbps = header.kbps;
    } else {
        record.Duration = FormatMinutesSeconds(static_cast<long long>(seconds));
    }
    record.Channels = std::string(kMpegChannelModeNames[header.channelMode]);
    record.Bitrate = std::to_string(kbps);
    record.SampleRate = std::to_string(header.sampleRate);
    record.Encoding = std::string(kMpegVersionNames[header.version]) + " " + std::string(kMpegLayerNames[header.layer]);
}

bool ReadMpegAudioInfo(const std::string& path, TagFields& record) {
    InputFile file;
    return file.Open(path) && ReadMpegAudioInfo(file, record);
}

// The bytes at the start of the audio that ParseMpegAudioInfo needs: one
// page when the first frame and the one confirming it lie within it (the
// usual case: a cold read fetches no more), the whole search window else.
std::string ReadAudioHead(InputFile& file, std::uint64_t audioStart, std::uint64_t audioEnd) {
    constexpr size_t kFirstRead = 4096;
    std::string head = file.ReadAt(audioStart, kFirstRead);
    MpegFrameHeader header;
    const size_t found = FindFirstFrame(head, audioStart, audioEnd, header, true);
    if (found != std::string_view::npos && found + static_cast<size_t>(header.frameSize) <= head.size()) return head;
    if (head.size() < kFirstRead) return head;  // the whole audio
    return file.ReadAt(audioStart, kHeadBytes);
}

bool ReadMpegAudioInfo(InputFile& file, TagFields& record) {
    return ReadMpegAudioInfo(file, record, FindAudioStart(file).offset);
}

bool ReadMpegAudioInfo(InputFile& file, TagFields& record, std::uint64_t audioStart) {
    const std::uint64_t size = file.Size();
    const std::uint64_t trailer =
        size >= kId3v1TagSize && file.ReadAt(size - kId3v1TagSize, 3) == "TAG" ? kId3v1TagSize : 0;
    const std::uint64_t audioEnd = size > trailer ? size - trailer : 0;
    ParseMpegAudioInfo(ReadAudioHead(file, audioStart, audioEnd), audioStart, size, trailer, record, &file);
    return true;
}

bool ReadMpegAudioLength(const std::string& path, MpegAudioLength& length) {
    length = {};
    InputFile file;
    if (!file.Open(path)) return false;
    const std::uint64_t size = file.Size();
    const std::uint64_t tagLength = std::min(FindAudioStart(file).offset, size);
    const bool hasId3v1 = size >= kId3v1TagSize && file.ReadAt(size - kId3v1TagSize, 3) == "TAG";
    const std::uint64_t audioEnd = size - (hasId3v1 ? kId3v1TagSize : 0);
    if (audioEnd <= tagLength) return false;
    const std::string head = file.ReadAt(tagLength, kHeadBytes);
    MpegFrameHeader header;
    const size_t found = FindFirstFrame(head, tagLength, audioEnd, header);
    if (found == std::string_view::npos) return false;
    length.sampleRate = header.sampleRate;
    length.samplesPerFrame = header.samplesPerFrame;
    length.audioStart = tagLength;
    length.firstFrame = tagLength + found;
    VbrCounts vbr;
    const bool counted =
        FindVbrHeader(std::string_view(head).substr(found, static_cast<size_t>(header.frameSize)), header, vbr);
    if (counted && CredibleCounts(vbr, header, audioEnd - length.firstFrame)) {
        length.fromInfoFrame = true;
        length.frames = vbr.frames;
    } else {
        const std::uint64_t start = length.firstFrame + (vbr.infoFrame ? header.frameSize : 0);
        length.frames = WalkFrames(file, start, audioEnd, header, INT64_MAX).frames;
    }
    // A gap longer than the audio is junk, not an encoder's.
    if (vbr.delay + vbr.padding < length.frames * header.samplesPerFrame) {
        length.encoderDelay = vbr.delay;
        length.encoderPadding = vbr.padding;
    }
    return length.frames > 0;
}

}  // namespace media
