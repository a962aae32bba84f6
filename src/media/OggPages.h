// Ogg pages: reading them from a file, joining their segments into
// packets, and laying packets out on new pages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "media/MediaFile.h"

namespace media {

struct OggPage {
    uint64_t offset = 0;  // of "OggS"
    uint8_t flags = 0;    // 1 continued packet, 2 first page, 4 last page
    uint64_t granule = 0;
    uint32_t serial = 0;
    uint32_t sequence = 0;
    std::string lacing;  // segment table
    uint64_t headerLength = 0;
    uint64_t dataLength = 0;
    uint64_t End() const { return offset + headerLength + dataLength; }
};

// Reads a file in large chunks so that walking many small pages costs few
// system calls.
class ChunkedReader {
public:
    explicit ChunkedReader(InputFile& file, size_t chunk = 64 * 1024) : file_(file), chunk_(chunk) {}
    // Exactly n bytes at offset, or false.
    bool Read(uint64_t offset, size_t n, std::string& out);
    uint64_t Size() const { return file_.Size(); }

private:
    InputFile& file_;
    size_t chunk_;
    uint64_t start_ = 0;
    std::string buffer_;
};

// The page header at `offset`, checked for its capture pattern, version
// and that its data lies inside the file.
bool ReadOggPage(ChunkedReader& reader, uint64_t offset, OggPage& page);

// Ogg page checksum of a whole page whose checksum field is zero.
uint32_t OggPageChecksum(std::string_view page);

// Whether a whole page's stored checksum matches its bytes.
bool OggChecksumMatches(std::string page);

// The same for a page of the file.
bool OggPageChecksumMatches(ChunkedReader& reader, const OggPage& page);

// Lays the packets out on pages of at most 255 segments, numbered from
// `firstSequence`; the first packet starts a fresh page. Pages where a
// packet ends get `granule`, the others -1.
std::vector<std::string> PaginateOggPackets(const std::vector<std::string>& packets, uint32_t serial,
                                            uint32_t firstSequence, uint64_t granule);

}  // namespace media
