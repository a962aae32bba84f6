// A whole MP3 file: every reader of the dispatch and the exact length,
// then the MP3 save (ID3v2, with the changed fields in the ID3v1 and APEv2
// tags) and the ID3v1 writer. The save must keep the MPEG frames that
// follow the old tag's frames (or leave the file as it was), add no
// second frame of an ID to the tag, and leave the fields it did not change
// as our reader showed them.
#include "FuzzFile.h"
#include "OneFramePerId.h"
#include "media/Id3v1.h"
#include "media/Id3v2.h"
#include "media/Id3v2Frames.h"
#include "media/MpegAudioInfo.h"
#include "media/TagDispatch.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace {

// Where the tags at the end of the file begin (an APEv2 tag before an
// ID3v1 tag): the save rewrites them, even where a last frame's declared
// size reaches into them.
size_t TailTagsStart(std::string_view bytes) {
    size_t end = bytes.size();
    if (end >= 128 && bytes.substr(end - 128, 3) == "TAG") end -= 128;
    if (end >= 32 && bytes.substr(end - 32, 8) == "APETAGEX") {
        std::uint32_t size = 0;
        for (int i = 3; i >= 0; --i) size = size << 8 | static_cast<unsigned char>(bytes[end - 32 + 12 + i]);
        end -= std::min<size_t>(end, size_t{size} + 32);  // with a header, when there is one
    }
    return end;
}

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
        if (frames >= 2) return {start, std::max(start, std::min(end, TailTagsStart(bytes)))};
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
    fields.Artist.clear();
    const bool saved = media::WriteMp3Tags(path, fields);
    const auto [begin, end] = AudioFrames(before);
    const std::string after = media::fuzz::ReadWhole(path);
    media::fuzz::RequireKept(before, after, saved, begin, end);
    if (saved) {
        media::fuzz::RequireNoNewDuplicates(before, after);
        // The fields the save left read back as they showed (a 2.4 date
        // keeps no seconds in 2.3, a URL is percent-encoded where it is
        // not ASCII: those two are left out).
        media::TagFields back;
        media::ReadTagsByExtension(path, back);
        for (const auto field : {&media::TagFields::Album, &media::TagFields::Comment, &media::TagFields::Track,
                                 &media::TagFields::Genre, &media::TagFields::Composer, &media::TagFields::Copyright,
                                 &media::TagFields::Lyrics, &media::TagFields::Picture}) {
            if (back.*field != fields.*field) std::abort();
        }
    }
    media::WriteId3v1Tag(path, fields);
    media::ReadTagsByExtension(path, fields);
    return 0;
}
