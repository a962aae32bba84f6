// Stream information of MPEG audio files from their frame headers: version,
// layer, bit rate, sample rate, channel mode and playing time, the latter
// from a Xing/Info or VBRI header when the first frame carries one.
#pragma once

#include "media/MediaFile.h"
#include "media/TagFields.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace media {

struct MpegFrameHeader {
    int version = 0;   // field: 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
    int layer = 0;     // field: 1 Layer III, 2 Layer II, 3 Layer I
    bool crc = false;  // a 16-bit CRC follows the header
    int kbps = 0;
    int sampleRate = 0;
    int padding = 0;      // 0 or 1
    int channelMode = 0;  // field: 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    int samplesPerFrame = 0;
    int frameSize = 0;  // bytes, header included
};

// True when the four bytes form a usable frame header (sync, no reserved
// version, layer, sample rate or emphasis, no free-format bit rate).
bool IsMpegFrameHeader(std::string_view fourBytes);
bool DecodeMpegFrameHeader(std::string_view fourBytes, MpegFrameHeader& header);

// Offset in `bytes` of the first frame header in [from, to) that the next
// frame confirms (the same version, layer and sample rate), or whose frame
// reaches `end` (where the audio ends, counted from the start of `bytes`);
// npos when there is none.
size_t FindConfirmedMpegFrame(std::string_view bytes, size_t from, size_t to, std::uint64_t end);

// Sets Encoding, Bitrate, SampleRate, Channels and Duration. True when the
// file could be read, whether or not a frame was found. Without a Xing,
// Info or VBRI header, a stream whose bit rate varies is measured by
// walking its frame headers (duration and average bit rate); one whose
// frames keep the first frame's rate is measured by that rate.
bool ReadMpegAudioInfo(const std::string& path, TagFields& record);
bool ReadMpegAudioInfo(InputFile& file, TagFields& record);
// The same where the caller has found where the audio begins.
bool ReadMpegAudioInfo(InputFile& file, TagFields& record, std::uint64_t audioStart);

// The same from the bytes at the start of the audio (`audioStart` bytes
// into the file) and the file's layout. With `file`, a stream without a
// VBR header is checked (and walked) there; without, the first frame's bit
// rate holds for it.
void ParseMpegAudioInfo(std::string_view head, std::uint64_t audioStart, std::uint64_t fileLength,
                        std::uint64_t trailerLength, TagFields& record, InputFile* file = nullptr);

// The exact length of an MPEG audio file, for callers that want the
// number of samples without opening a decoder.
struct MpegAudioLength {
    int sampleRate = 0;
    int samplesPerFrame = 0;
    std::int64_t frames = 0;  // audio frames; an info frame is not one
    int encoderDelay = 0;     // from a LAME/Lavc tag in the info frame, else 0
    int encoderPadding = 0;
    bool fromInfoFrame = false;    // frames counted by a Xing/Info/VBRI header, else by walking the frames
    std::uint64_t audioStart = 0;  // after the ID3v2 tag
    std::uint64_t firstFrame = 0;  // where the first frame header is (after any junk)

    // Samples a decoder puts out, per channel, once the encoder delay and
    // padding are trimmed.
    std::int64_t Samples() const { return frames * samplesPerFrame - encoderDelay - encoderPadding; }
    // Samples FFmpeg plays: it trims the delay and padding only when the
    // info frame stands right after the ID3v2 tag; after junk bytes it
    // finds the frames but not the info frame's gap.
    std::int64_t PlayedSamples() const { return firstFrame == audioStart ? Samples() : frames * samplesPerFrame; }
};

// False when the file cannot be read or holds no frame. Walks every frame
// header of a file without a usable info frame; stops at the first bytes
// that are no frame of the stream (a tag or junk).
bool ReadMpegAudioLength(const std::string& path, MpegAudioLength& length);

}  // namespace media
