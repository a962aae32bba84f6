#include "FuzzFile.h"
#include "media/ByteOrder.h"
#include "media/FlacTags.h"
#include "media/VorbisComment.h"

namespace {

// The audio frames: everything after the metadata block flagged last, by
// the blocks' stated lengths. Nothing to check when the blocks do not end
// inside the file or a comment block's comments run past its stated
// length (the writer then reads the comments by their own counts).
std::pair<size_t, size_t> AudioRange(std::string_view bytes) {
    if (bytes.substr(0, 4) != "fLaC") return {0, 0};
    for (size_t pos = 4; bytes.size() - pos >= 4;) {
        const uint8_t flags = uint8_t(bytes[pos]);
        const size_t length = media::Be24(bytes, pos + 1);
        if (length > bytes.size() - pos - 4) break;
        media::VorbisComments comments;
        if ((flags & 0x7F) == 4 && !media::ParseVorbisComments(bytes.substr(pos + 4, length), comments)) break;
        pos += 4 + length;
        if (flags & 0x80) return {pos, bytes.size()};
    }
    return {0, 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    media::fuzz::RequireUnchangedSave(data, size, "flac", media::ReadFlacTags, media::WriteFlacTags);
    media::fuzz::ReadAndRewrite(
        data, size, "flac", media::ReadFlacTags, media::WriteFlacTags, [](media::TagFields&) {}, AudioRange);
    return 0;
}
