#include <cstdlib>

#include "FuzzFile.h"
#include "media/ByteOrder.h"
#include "media/WmaTags.h"

namespace {

// The data object and whatever follows it: everything after the header
// whose size the header states.
std::pair<size_t, size_t> AudioRange(std::string_view bytes) {
    if (bytes.size() < 30) return {0, 0};
    const uint64_t header = media::Le64(bytes, 16);
    return header <= bytes.size() ? std::pair<size_t, size_t>(size_t(header), bytes.size())
                                  : std::pair<size_t, size_t>(0, 0);
}

constexpr std::string_view kHeaderExtension("\xB5\x03\xBF\x5F\x2E\xA9\xCF\x11\x8E\xE3\x00\xC0\x0C\x20\x53\x65", 16);

// Objects of 24-byte heads (GUID, QWORD size) that fill `bytes` exactly;
// how many, or -1 where they do not.
long long ObjectsFilling(std::string_view bytes, size_t& extensions) {
    long long count = 0;
    size_t pos = 0;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 24) return -1;
        const uint64_t size = media::Le64(bytes, pos + 16);
        if (size < 24 || size > bytes.size() - pos) return -1;
        if (bytes.substr(pos, 16) == kHeaderExtension) {
            // Reserved GUID and WORD, then the size of the objects inside.
            const std::string_view body = bytes.substr(pos + 24, size_t(size) - 24);
            size_t inner = 0;
            if (body.size() < 22 || media::Le32(body, 18) != body.size() - 22 ||
                ObjectsFilling(body.substr(22), inner) < 0)
                return -1;
            ++extensions;
        }
        pos += size_t(size);
        ++count;
    }
    return count;
}

// True where the header's size and object count at its start match
// objects that fill it exactly, and every header extension's stated size
// matches the objects it holds; `extensions` receives how many header
// extensions there are.
bool WellShapedHeader(std::string_view bytes, size_t& extensions) {
    extensions = 0;
    if (bytes.size() < 30) return false;
    const uint64_t size = media::Le64(bytes, 16);
    if (size < 30 || size > bytes.size()) return false;
    const long long count = ObjectsFilling(bytes.substr(30, size_t(size) - 30), extensions);
    return count >= 0 && uint64_t(count) == media::Le32(bytes, 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    media::fuzz::RequireUnchangedSave(data, size, "wma", media::ReadWmaTags, media::WriteWmaTags);
    // A long lyric now and then, so that the metadata library is written.
    media::fuzz::ReadAndRewrite(
        data, size, "wma", media::ReadWmaTags, media::WriteWmaTags,
        [&](media::TagFields& fields) { fields.Lyrics.assign(size % 2 * 40000, 'l'); }, AudioRange);
    // A header the save wrote has the shape the format allows, and no
    // header extension beside the one the file had.
    const std::string after = media::fuzz::ReadWhole(media::fuzz::ScratchPath("wma"));
    const std::string_view before(reinterpret_cast<const char*>(data), size);
    if (after == before) return 0;
    size_t had = 0, has = 0;
    WellShapedHeader(before, had);
    if (!WellShapedHeader(after, has)) std::abort();
    if (has != had && !(had == 0 && has == 1)) std::abort();
    return 0;
}
