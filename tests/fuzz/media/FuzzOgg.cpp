#include "FuzzFile.h"
#include "media/OggTags.h"

namespace {

// The packet bytes of the pages after the page where the stream's third
// packet (the last Vorbis header) ends: the audio. A save may lay the
// header pages out anew and renumber the later pages, but never changes
// what they carry. Pages are taken by their stated lengths, without
// checksums, up to the first that does not fit.
std::string AudioPayload(std::string_view bytes) {
    std::string audio;
    size_t packets = 0;
    for (size_t pos = 0; bytes.size() - pos >= 27 && bytes.substr(pos, 4) == "OggS";) {
        const size_t segments = uint8_t(bytes[pos + 26]);
        if (bytes.size() - pos - 27 < segments) break;
        size_t length = 0;
        const bool headerPage = packets < 3;
        for (size_t i = 0; i < segments; ++i) {
            const uint8_t lacing = uint8_t(bytes[pos + 27 + i]);
            length += lacing;
            if (lacing < 255) ++packets;
        }
        if (bytes.size() - pos - 27 - segments < length) break;
        if (!headerPage) audio.append(bytes.substr(pos + 27 + segments, length));
        pos += 27 + segments + length;
    }
    return audio;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    media::fuzz::RequireUnchangedSave(data, size, "ogg", media::ReadOggTags, media::WriteOggTags);
    // Long lyrics now and then, so that the header needs more pages.
    const std::string before(reinterpret_cast<const char*>(data), size);
    bool saved = false;
    media::fuzz::ReadAndRewrite(
        data, size, "ogg", media::ReadOggTags,
        [&](const std::string& path, const media::TagFields& fields) {
            return saved = media::WriteOggTags(path, fields);
        },
        [&](media::TagFields& fields) { fields.Lyrics.assign(size % 700 * 100, 'l'); });
    if (saved && AudioPayload(media::fuzz::ReadWhole(media::fuzz::ScratchPath("ogg"))) != AudioPayload(before))
        std::abort();
    return 0;
}
