#include "media/MpegAudioInfo.h"

#include "media/FormatTables.h"
#include "media/Id3v1.h"
#include "media/Id3v2Frames.h"
#include "media/MediaFile.h"
#include "media/TagText.h"

#include <cmath>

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

// Frame and byte counts of a Xing/Info or VBRI header in the first frame.
struct VbrCounts {
    std::uint32_t frames = 0;
    std::uint32_t bytes = 0;  // 0 when not given
    bool constant = false;    // "Info": an encoder's header on a constant bit rate
};

bool FindVbrHeader(std::string_view frame, const MpegFrameHeader& header, VbrCounts& counts) {
    const bool mono = header.channelMode == 3;
    const size_t sideInfo = header.version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    for (size_t offset : {4 + sideInfo, 4 + sideInfo + 2}) {
        const std::string_view at = frame.substr(std::min(offset, frame.size()));
        if (at.size() < 8 || (at.substr(0, 4) != "Xing" && at.substr(0, 4) != "Info")) continue;
        counts.constant = at.substr(0, 4) == "Info";
        const std::uint32_t flags = BigEndian32(at.substr(4));
        size_t pos = 8;
        if (flags & 1) {
            if (at.size() < pos + 4) return false;
            counts.frames = BigEndian32(at.substr(pos));
            pos += 4;
        }
        if ((flags & 2) && at.size() >= pos + 4) counts.bytes = BigEndian32(at.substr(pos));
        return counts.frames > 0;
    }
    const std::string_view vbri = frame.substr(std::min<size_t>(36, frame.size()));
    if (vbri.size() >= 18 && vbri.substr(0, 4) == "VBRI") {
        counts.bytes = BigEndian32(vbri.substr(10));
        counts.frames = BigEndian32(vbri.substr(14));
        return counts.frames > 0;
    }
    return false;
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
    if (h.version == 1 || h.layer == 0 || bitrateField == 0 || bitrateField == 15 || rateField == 3 ||
        (b3 & 3) == 2) {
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

bool IsMpegFrameHeader(std::string_view fourBytes) {
    MpegFrameHeader ignored;
    return DecodeMpegFrameHeader(fourBytes, ignored);
}

void ParseMpegAudioInfo(std::string_view head, std::uint64_t audioStart, std::uint64_t fileLength,
                        std::uint64_t trailerLength, TagFields& record) {
    const std::uint64_t audioEnd = fileLength > trailerLength ? fileLength - trailerLength : 0;
    MpegFrameHeader header;
    size_t found = std::string_view::npos;
    for (size_t pos = 0; pos < kSearchPositions && pos + 4 <= head.size(); ++pos) {
        if (!DecodeMpegFrameHeader(head.substr(pos, 4), header)) continue;
        // A header counts only when the next frame agrees with it (or the
        // file ends there), so stray sync bytes are passed over.
        const size_t next = pos + static_cast<size_t>(header.frameSize);
        MpegFrameHeader following;
        if (audioStart + next + 4 > audioEnd ||
            (DecodeMpegFrameHeader(head.substr(std::min(next, head.size())), following) &&
             SameStream(header, following))) {
            found = pos;
            break;
        }
    }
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
    if (FindVbrHeader(head.substr(found, static_cast<size_t>(header.frameSize)), header, vbr)) {
        seconds = double(vbr.frames) * header.samplesPerFrame / header.sampleRate;
        const double bytes = vbr.bytes != 0 ? vbr.bytes : double(audioBytes);
        if (seconds > 0 && !vbr.constant) kbps = static_cast<int>(std::lround(bytes * 8 / seconds / 1000));
    } else {
        seconds = double(audioBytes) * 8 / (double(header.kbps) * 1000);
    }
    record.Duration = FormatMinutesSeconds(static_cast<long long>(seconds));
    record.Channels = std::string(kMpegChannelModeNames[header.channelMode]);
    record.Bitrate = std::to_string(kbps);
    record.SampleRate = std::to_string(header.sampleRate);
    record.Encoding = std::string(kMpegVersionNames[header.version]) + " " +
                      std::string(kMpegLayerNames[header.layer]);
}

bool ReadMpegAudioInfo(const std::string& path, TagFields& record) {
    InputFile file;
    if (!file.Open(path)) return false;
    const std::uint64_t size = file.Size();
    const std::uint64_t tagLength = id3v2::TagLength(file.ReadAt(0, id3v2::kHeaderSize));
    const bool hasId3v1 = size >= kId3v1TagSize && file.ReadAt(size - kId3v1TagSize, 3) == "TAG";
    ParseMpegAudioInfo(file.ReadAt(tagLength, kHeadBytes), tagLength, size, hasId3v1 ? kId3v1TagSize : 0,
                       record);
    return true;
}

}  // namespace media
