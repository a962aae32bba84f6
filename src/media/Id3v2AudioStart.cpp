#include "media/Id3v2AudioStart.h"

#include "media/MpegAudioInfo.h"

#include <algorithm>

namespace media {
namespace {

// The frames' area, and the whole tag with a footer, as far as `head` and
// the file hold them.
struct TagSpan {
    std::uint64_t framesEnd, dataEnd, tagEnd;
};

TagSpan SpanOf(std::string_view head, std::uint64_t fileSize, const id3v2::Tag& tag) {
    const std::uint64_t dataEnd = std::min({tag.dataEnd, fileSize, std::uint64_t{head.size()}});
    const std::uint64_t tagEnd = std::min({tag.length, fileSize, std::uint64_t{head.size()}});
    return {std::min(tag.framesEnd, dataEnd), dataEnd, tagEnd};
}

}  // namespace

bool HoldsAudioProbe(std::string_view head, std::uint64_t fileSize, const id3v2::Tag& tag) {
    if (head.size() >= std::min(fileSize, tag.length + kAudioProbeBytes)) return true;
    // Only a frame header between the frames and the declared end needs
    // the bytes after it, to be confirmed.
    const TagSpan span = SpanOf(head, fileSize, tag);
    MpegFrameHeader header;
    for (size_t pos = head.find('\xFF', span.framesEnd); pos < span.tagEnd; pos = head.find('\xFF', pos + 1)) {
        if (pos + 4 > head.size()) return false;
        if (DecodeMpegFrameHeader(head.substr(pos, 4), header) &&
            pos + static_cast<size_t>(header.frameSize) + 4 > head.size())
            return false;
    }
    return true;
}

AudioStart FindAudioStartAfterTag(std::string_view head, std::uint64_t fileSize, const id3v2::Tag& tag) {
    const auto [framesEnd, dataEnd, tagEnd] = SpanOf(head, fileSize, tag);
    const size_t audio =
        FindConfirmedMpegFrame(head, static_cast<size_t>(framesEnd), static_cast<size_t>(tagEnd), fileSize);
    const bool found = audio != std::string_view::npos;
    if (framesEnd >= dataEnd) return {found ? audio : std::min(tag.length, fileSize)};
    const bool padding = head[static_cast<size_t>(framesEnd)] == '\0';
    if (!padding) {
        if (found && audio == framesEnd) return {audio};
        if (found) return {audio, "bytes that are neither frames nor padding stand between the frames and the audio"};
        return {std::min(tag.length, fileSize),
                "bytes after the last frame are neither a frame, padding nor MPEG audio"};
    }
    if (found) return {audio};
    if (tag.length <= fileSize) return {tag.length};
    // The declared tag runs past the end of the file: only padding may
    // follow the frames.
    const std::string_view rest = head.substr(static_cast<size_t>(framesEnd));
    if (rest.size() == fileSize - framesEnd && rest.find_first_not_of('\0') == std::string_view::npos)
        return {fileSize};
    return {framesEnd,
            "the tag's declared size runs past the end of the file and more than padding follows its frames"};
}

LeadingId3v2Tag ReadLeadingId3v2Tag(InputFile& file) {
    LeadingId3v2Tag lead;
    lead.declared = id3v2::TagLength(file.ReadAt(0, id3v2::kHeaderSize));
    if (lead.declared == 0 || lead.TooLarge()) return lead;
    lead.head = file.ReadAt(0, static_cast<size_t>(lead.declared));
    lead.parsed = id3v2::ParseTag(lead.head, lead.tag);
    return lead;
}

AudioStart FindAudioStartAfterTag(InputFile& file, LeadingId3v2Tag& lead) {
    const std::uint64_t size = file.Size();
    if (lead.TooLarge()) return {std::min(lead.declared, size), "the tag is too large to load"};
    // Where more is needed the head holds the whole declared tag (a shorter
    // one ends the file or was not read), so the bytes after it follow on.
    if (!HoldsAudioProbe(lead.head, size, lead.tag)) lead.head += file.ReadAt(lead.head.size(), kAudioProbeBytes);
    return FindAudioStartAfterTag(lead.head, size, lead.tag);
}

AudioStart FindAudioStart(InputFile& file) {
    LeadingId3v2Tag lead = ReadLeadingId3v2Tag(file);
    return lead.declared == 0 ? AudioStart{} : FindAudioStartAfterTag(file, lead);
}

}  // namespace media
