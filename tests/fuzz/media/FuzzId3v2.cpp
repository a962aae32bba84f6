// ID3v2 tags: parse, lay out anew over the same old tag, and check that
// the new tag reads back as the record it was made from and stays the same
// when laid out again, and that no save adds a second frame of an ID. Then the same tag in front of MPEG audio, saved to a
// file with a new title: the audio after the tag's frames must stay whole
// (or the file as it was).
#include "FuzzFile.h"
#include "OneFramePerId.h"
#include "media/Id3v2.h"
#include "media/Id3v2Frames.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Three frames of MPEG 1 Layer III, 128 kbit/s, 44.1 kHz.
std::string Audio() {
    std::string frame = "\xFF\xFB\x90\x64";
    frame.resize(417, '\x55');
    return frame + frame + frame;
}

// A 2.4 tag goes out as 2.3, which knows text encodings 0 and 1 only: no
// frame whose layout carries an encoding byte may keep UTF-8 or UTF-16BE.
void RequireOnly23Encodings(const std::string& tag) {
    static constexpr std::string_view kDescribed[] = {"COMM", "USLT", "USER", "WXXX", "APIC", "GEOB",
                                                      "SYLT", "OWNE", "COMR", "IPLS", "TIPL", "TMCL"};
    media::id3v2::Tag parsed;
    media::id3v2::ParseTag(tag, parsed);
    for (const media::id3v2::Frame& frame : parsed.frames) {
        const bool carries = frame.id[0] == 'T' ||
                             std::find(std::begin(kDescribed), std::end(kDescribed), frame.id) != std::end(kDescribed);
        if (!carries || frame.Opaque() || frame.body.empty()) continue;
        if (frame.body[0] == media::id3v2::kUtf16Be || frame.body[0] == media::id3v2::kUtf8) std::abort();
    }
}

void CheckInMemory(std::string_view bytes) {
    media::TagFields record;
    if (!media::ParseId3v2Tags(bytes, record)) return;
    const std::string tag = media::BuildId3v2Tag(record, bytes, bytes.size());
    if (tag.empty()) return;
    if (bytes.size() > 3 && bytes[3] == 4) RequireOnly23Encodings(tag);
    media::TagFields back;
    if (!media::ParseId3v2Tags(tag, back)) std::abort();
    // URLs are percent-encoded where they are not ASCII; a 2.4 date keeps
    // no seconds in 2.3.
    back.Url = record.Url;
    back.Year = record.Year;
    if (!(back == record)) std::abort();
    media::TagFields again;
    media::ParseId3v2Tags(tag, again);
    if (media::BuildId3v2Tag(again, tag, tag.size()) != tag) std::abort();
    media::fuzz::RequireNoNewDuplicates(bytes, tag);
    // Fields changed, cleared, and shown from another tag.
    media::TagFields shown = record;
    if (shown.Album.empty()) shown.Album = "from ID3v1";
    if (shown.Comment.empty()) shown.Comment = "from APEv2";
    media::TagFields changed = shown;
    changed.Title = "fuzz";
    changed.Artist.clear();
    changed.Year = "2020-01-02T03:04";
    const std::string saved = media::BuildId3v2Tag(changed, bytes, 0, &shown);
    if (!saved.empty()) media::fuzz::RequireNoNewDuplicates(bytes, saved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckInMemory(bytes);

    static const std::string audio = Audio();
    const std::string file = std::string(bytes) + audio;
    const std::string& path =
        media::fuzz::WriteScratch(reinterpret_cast<const uint8_t*>(file.data()), file.size(), "mp3");
    media::TagFields record;
    media::ParseId3v2Tags(bytes, record);
    record.Title = "fuzz";
    const bool saved = media::WriteId3v2Tags(path, record);
    // Audio that a frame's declared size takes in is that frame's body as
    // far as any reader can tell; the audio after the frames must stay.
    media::id3v2::Tag tag;
    const bool framesBeforeAudio = !media::id3v2::ParseTag(file, tag) || tag.framesEnd <= size;
    media::fuzz::RequireKept(file, media::fuzz::ReadWhole(path), saved, framesBeforeAudio ? size : file.size(),
                             file.size());
    return 0;
}
