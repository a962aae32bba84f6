/*
 * Reads Ogg page headers through a buffered window over the file, checks page checksums, and
 * builds new pages from packets. ChunkedReader keeps one window of up to chunk_ bytes starting at
 * start_. A read that falls inside the window is served from memory; any other read moves the
 * window to its offset, or goes straight to the file when it is larger than a chunk. ReadOggPage
 * uses the reader to fill an OggPage, and OggPageChecksumMatches rereads whole pages through it.
 * PaginateOggPackets works in the other direction, cutting packets into lacing segments and
 * emitting complete pages with their checksums set.
 */
#include "media/OggPages.h"

#include <algorithm>
#include <utility>

#include "media/ByteOrder.h"
#include "media/FormatTables.h"

namespace media {

bool ChunkedReader::Read(uint64_t offset, size_t n, std::string& out) {
    // Testing n against Size() - offset, after offset itself is bounded, keeps offset + n from
    // overflowing.
    if (offset > file_.Size() || n > file_.Size() - offset) return false;
    // The buffer is used only when [offset, offset + n) lies wholly inside [start_, start_ +
    // buffer_.size()).
    if (offset < start_ || offset + n > start_ + buffer_.size()) {
        // An oversized request bypasses the window and leaves it where it was.
        if (n > chunk_) {
            out = file_.ReadAt(offset, n);
            return out.size() == n;
        }
        // With a 64 KiB chunk, a 27-byte read at offset 100000 loads bytes 100000 to 165535, so
        // the pages that follow are read from memory.
        start_ = offset;
        buffer_ = file_.ReadAt(offset, chunk_);
        // Fails when ReadAt returned fewer than n bytes; start_ has already moved to the new
        // window.
        if (buffer_.size() < n) return false;
    }
    out.assign(buffer_, size_t(offset - start_), n);
    return true;
}

bool ReadOggPage(ChunkedReader& reader, uint64_t offset, OggPage& page) {
    std::string head;
    // The fixed header is 27 bytes long, and byte 4 (the version) must be 0.
    if (!reader.Read(offset, 27, head) || head.compare(0, 4, "OggS") != 0 || head[4] != 0) return false;
    page.offset = offset;
    page.flags = uint8_t(head[5]);
    page.granule = Le64(head, 6);
    page.serial = Le32(head, 14);
    page.sequence = Le32(head, 18);
    // Byte 26 holds the segment count, 0 to 255; the lacing table of that many bytes follows the
    // header.
    const size_t segments = uint8_t(head[26]);
    if (!reader.Read(offset + 27, segments, page.lacing)) return false;
    page.headerLength = 27 + segments;
    page.dataLength = 0;
    // The data length is the sum of the lacing values, so it is at most 255 * 255 = 65025.
    for (unsigned char v : page.lacing) page.dataLength += v;
    return page.End() <= reader.Size();
}

uint32_t OggPageChecksum(std::string_view page) { return Crc32Update(0, page); }

// Takes the page by value because the checksum is computed with bytes 22 to 25 set to zero.
bool OggChecksumMatches(std::string page) {
    if (page.size() < 27) return false;
    const uint32_t stored = Le32(page, 22);
    SetLe32(page, 22, 0);
    return OggPageChecksum(page) == stored;
}

bool OggPageChecksumMatches(ChunkedReader& reader, const OggPage& page) {
    std::string bytes;
    return reader.Read(page.offset, size_t(page.headerLength + page.dataLength), bytes) &&
           OggChecksumMatches(std::move(bytes));
}

// A 600-byte packet becomes lacing values 255, 255, 90; a packet of exactly 255 bytes becomes 255,
// 0, because a value of 255 means the packet goes on.
std::vector<std::string> PaginateOggPackets(const std::vector<std::string>& packets, uint32_t serial,
                                            uint32_t firstSequence, uint64_t granule) {
    // Every packet as lacing values plus its bytes, kept in step.
    struct Segment {
        uint8_t lacing;
        size_t packet, offset;
        bool lastOfPacket;
    };
    std::vector<Segment> segments;
    for (size_t p = 0; p < packets.size(); ++p) {
        const size_t length = packets[p].size();
        // The loop stops at the first segment shorter than 255, so an empty packet still yields a
        // single 0 segment.
        for (size_t off = 0;; off += 255) {
            const size_t n = std::min<size_t>(255, length - off);
            segments.push_back({uint8_t(n), p, off, n < 255});
            if (n < 255) break;
        }
    }
    std::vector<std::string> pages;
    bool continued = false;
    for (size_t first = 0; first < segments.size(); first += 255) {
        const size_t last = std::min(segments.size(), first + 255);
        std::string lacing, data;
        bool packetEnds = false;
        for (size_t i = first; i < last; ++i) {
            const Segment& s = segments[i];
            lacing.push_back(char(s.lacing));
            data.append(packets[s.packet], s.offset, s.lacing);
            packetEnds = packetEnds || s.lastOfPacket;
        }
        std::string page = "OggS";
        page.push_back(0);
        // Flag 1 is set when this page's first segment continues a packet left open on the
        // previous page.
        page.push_back(char(continued ? 1 : 0));
        PutLe64(page, packetEnds ? granule : ~uint64_t(0));
        PutLe32(page, serial);
        PutLe32(page, firstSequence + uint32_t(pages.size()));
        PutLe32(page, 0);
        page.push_back(char(lacing.size()));
        page += lacing;
        page += data;
        SetLe32(page, 22, OggPageChecksum(page));
        pages.push_back(std::move(page));
        // The next page is a continuation when this page ended on a 255 segment.
        continued = !segments[last - 1].lastOfPacket;
    }
    return pages;
}

}  // namespace media
