// A whole MP3 file: every reader of the dispatch and the exact length,
// then both tag writers. The ID3v2 save must keep the MPEG frames that
// follow the old tag's frames (or leave the file as it was).
#include "FuzzFile.h"
#include "media/Id3v1.h"
#include "media/Id3v2.h"
#include "media/Id3v2Frames.h"
#include "media/MpegAudioInfo.h"
#include "media/TagDispatch.h"

#include <string_view>
#include <utility>

namespace {

// The first run of at least two MPEG frames of one stream that starts
// after the frames of the ID3v2 tag (anywhere without a tag), as far as
// it goes: audio that no tag save may write over.
std::pair<size_t, size_t> AudioFrames(std::string_view bytes) {
    media::id3v2::Tag tag;
    const size_t from = media::id3v2::ParseTag(bytes, tag)
                            ? static_cast<size_t>(std::min<std::uint64_t>(tag.framesEnd, bytes.size()))
                            : 0;
    auto same = [](const media::MpegFrameHeader& a, const media::MpegFrameHeader& b) {
        return a.version == b.version && a.layer == b.layer && a.sampleRate == b.sampleRate;
    };
    for (size_t start = from; start + 4 <= bytes.size(); ++start) {
        media::MpegFrameHeader first;
        if (!media::DecodeMpegFrameHeader(bytes.substr(start, 4), first)) continue;
        size_t end = start;
        int frames = 0;
        media::MpegFrameHeader header;
        while (end + 4 <= bytes.size() && media::DecodeMpegFrameHeader(bytes.substr(end, 4), header) &&
               same(header, first) && end + static_cast<size_t>(header.frameSize) <= bytes.size()) {
            end += static_cast<size_t>(header.frameSize);
            ++frames;
        }
        if (frames >= 2) return {start, end};
    }
    return {0, 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = media::fuzz::WriteScratch(data, size, "mp3");
    const std::string_view before(reinterpret_cast<const char*>(data), size);
    media::TagFields fields;
    media::ReadTagsByExtension(path, fields);
    media::MpegAudioLength length;
    media::ReadMpegAudioLength(path, length);
    fields.Title = "fuzz";
    const bool saved = media::WriteId3v2Tags(path, fields);
    const auto [begin, end] = AudioFrames(before);
    media::fuzz::RequireKept(before, media::fuzz::ReadWhole(path), saved, begin, end);
    media::WriteId3v1Tag(path, fields);
    media::ReadTagsByExtension(path, fields);
    return 0;
}
