/*
 * Implements FileEdit as a piece table over a read-only descriptor of the original: pieces_ lists,
 * in order, ranges of the original file and slices of strings held in inserted_, and size_ is the
 * sum of their lengths. Insert, Delete and Overwrite only rearrange pieces through SplitAt, and
 * Read assembles bytes from them. Commit streams the pieces into an AtomicFile, copying original
 * ranges with CopyRange so holes stay holes. A refused edit sets refused_, so every later edit and
 * Commit fails.
 */
#include "base/FileEdit.h"

#include "base/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {
namespace {

constexpr size_t kCopyChunk = 1 << 20;

// Reads exactly n bytes at offset with pread, leaving the descriptor's own position alone; retries
// on EINTR, and reaching the end of the file before n bytes counts as failure.
bool ReadExactly(int fd, char* out, size_t n, uint64_t offset) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd, out + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

// Copies [start, start + length) of fd into out, skipping the holes of a
// sparse file rather than writing zeros.
bool CopyRange(int fd, uint64_t start, uint64_t length, AtomicFile& out, std::string& buffer) {
    const uint64_t end = start + length;
    uint64_t pos = start;
    while (pos < end) {
        uint64_t dataEnd = end;
        off_t data = ::lseek(fd, static_cast<off_t>(pos), SEEK_DATA);
        // SEEK_DATA found data after pos, so [pos, data) is a hole: skip it, but never past end.
        if (data >= 0 && static_cast<uint64_t>(data) > pos) {
            uint64_t holeEnd = std::min<uint64_t>(static_cast<uint64_t>(data), end);
            if (!out.Skip(holeEnd - pos)) return false;
            pos = holeEnd;
            continue;
        }
        if (data < 0 && errno == ENXIO) {
            // Nothing but a hole up to the end of the file.
            if (!out.Skip(end - pos)) return false;
            return true;
        }
        // pos lies in data, so the next hole bounds this run. When SEEK_DATA failed for another
        // reason, dataEnd stays at end and the whole rest of the range is copied as data.
        if (data >= 0) {
            off_t hole = ::lseek(fd, static_cast<off_t>(pos), SEEK_HOLE);
            if (hole > 0) dataEnd = std::min<uint64_t>(static_cast<uint64_t>(hole), end);
        }
        while (pos < dataEnd) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), dataEnd - pos));
            if (!ReadExactly(fd, buffer.data(), n, pos)) return false;
            if (!out.Write(std::string_view(buffer.data(), n))) return false;
            pos += n;
        }
    }
    return true;
}

}  // namespace

FileEdit::FileEdit(const std::string& path, const FileIdentity* planned) : path_(ResolveExistingPath(path)) {
    OpenOriginal();
    // A planned identity that differs from the opened file marks the edit both refused and
    // changed, so Valid() is false from the start.
    if (planned != nullptr && fd_ >= 0 && !(*planned == original_)) refused_ = changed_ = true;
}

// Resets the edit to one piece covering the whole reopened file, or to no piece for an empty file.
// On any failure fd_ stays -1, which makes Valid() false.
void FileEdit::OpenOriginal() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pieces_.clear();
    inserted_.clear();
    edited_ = false;
    size_ = 0;
    original_ = {};
    if (path_.empty()) return;
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;
    struct stat st;
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    original_ = IdentityOf(st);
    size_ = original_.size;
    if (size_ > 0) pieces_.push_back({true, 0, size_, 0});
}

FileEdit::~FileEdit() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileEdit::Refuse() {
    refused_ = true;
    return false;
}

// Walks the pieces summing their lengths. Example: one original piece {start 0, length 100};
// SplitAt(30) cuts it to 30 and inserts a tail {start 30, length 70} after it, returning 1. An
// offset already on a boundary splits nothing.
size_t FileEdit::SplitAt(uint64_t offset) {
    uint64_t pieceStart = 0;
    for (size_t i = 0; i < pieces_.size(); ++i) {
        Piece& p = pieces_[i];
        if (offset == pieceStart) return i;
        if (offset < pieceStart + p.length) {
            uint64_t head = offset - pieceStart;
            Piece tail = p;
            tail.start += head;
            tail.length -= head;
            p.length = head;
            pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
            return i + 1;
        }
        pieceStart += p.length;
    }
    return pieces_.size();
}

bool FileEdit::Insert(uint64_t offset, std::string_view bytes) {
    if (!Valid() || offset > size_) return Refuse();
    if (bytes.empty()) return true;
    size_t at = SplitAt(offset);
    // The bytes are copied into inserted_ and the new piece refers to them by index, so the
    // caller's view need not outlive the call.
    inserted_.emplace_back(bytes);
    pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(at),
                   Piece{false, 0, bytes.size(), inserted_.size() - 1});
    size_ += bytes.size();
    edited_ = true;
    return true;
}

bool FileEdit::Delete(uint64_t offset, uint64_t count) {
    if (!Valid() || offset > size_ || count > size_ - offset) return Refuse();
    if (count == 0) return true;
    size_t first = SplitAt(offset);
    // This split lies after the first one, so it can only insert after index first, which stays
    // valid; [first, last) then covers exactly the deleted bytes.
    size_t last = SplitAt(offset + count);
    pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(first),
                  pieces_.begin() + static_cast<std::ptrdiff_t>(last));
    size_ -= count;
    edited_ = true;
    return true;
}

bool FileEdit::Overwrite(uint64_t offset, std::string_view bytes) {
    if (!Valid() || offset > size_) return Refuse();
    // Only bytes inside the file are replaced; the rest extend it. Example: size 10, offset 8,
    // five bytes: two are deleted, five inserted, and the size becomes 13.
    uint64_t replaced = std::min<uint64_t>(bytes.size(), size_ - offset);
    return Delete(offset, replaced) && Insert(offset, bytes);
}

std::string FileEdit::Read(uint64_t offset, size_t n) const {
    std::string out;
    if (fd_ < 0 || offset >= size_) return out;
    n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    out.reserve(n);
    uint64_t pieceStart = 0;
    for (const Piece& p : pieces_) {
        if (out.size() == n) break;
        uint64_t pieceEnd = pieceStart + p.length;
        uint64_t pos = offset + out.size();
        if (pos < pieceEnd) {
            uint64_t within = pos - pieceStart;
            size_t take = static_cast<size_t>(std::min<uint64_t>(p.length - within, n - out.size()));
            if (p.original) {
                size_t old = out.size();
                out.resize(old + take);
                // A failed read of the original drops this piece's partial bytes and returns only
                // what came before it.
                if (!ReadExactly(fd_, out.data() + old, take, p.start + within)) {
                    out.resize(old);
                    break;
                }
            } else {
                out.append(inserted_[p.buffer], static_cast<size_t>(p.start + within), take);
            }
        }
        pieceStart = pieceEnd;
    }
    return out;
}

bool FileEdit::Commit() {
    if (!Valid()) return false;
    if (!edited_) return true;
    // Someone else replaced or changed the file since we read it: writing
    // our pieces would silently undo their change.
    changed_ = IdentityOfPath(path_) != original_;
    // A path that names nothing any more (no identity) also counts as changed.
    if (changed_) return false;
    AtomicFile out;
    if (!out.Begin(path_)) return false;
    // The check again right before the rename: writing the new file takes
    // a while, in which another program may rename its file over ours.
    out.ReplaceOnlyIf(original_);
    // A copy buffer no larger than the longest range copied: a small file
    // costs no megabyte of zeroed memory per save.
    uint64_t longest = 0;
    for (const Piece& p : pieces_)
        if (p.original) longest = std::max(longest, p.length);
    // Example: a longest original piece of 300 bytes gives a 300-byte buffer, one of 5 MiB gives 1
    // MiB, and no original piece at all still gives one byte.
    std::string buffer(static_cast<size_t>(std::min<uint64_t>(kCopyChunk, std::max<uint64_t>(longest, 1))), '\0');
    for (const Piece& p : pieces_) {
        bool ok = p.original ? CopyRange(fd_, p.start, p.length, out, buffer)
                             : out.Write(std::string_view(inserted_[p.buffer])
                                             .substr(static_cast<size_t>(p.start), static_cast<size_t>(p.length)));
        if (!ok) return false;
    }
    // The file is not replaced unless the byte count the AtomicFile reports equals the edited
    // size.
    if (out.Written() != size_) return false;
    if (!out.Commit()) {
        // Records whether the AtomicFile found the target changed, which ChangedSinceOpened() then
        // reports.
        changed_ = out.TargetChanged();
        return false;
    }
    // The edited file is now the original: further edits refer to it.
    OpenOriginal();
    return true;
}

}  // namespace base
