// A sequence of byte edits to one file, applied all at once or not at all.
//
//   base::FileEdit edit(path);
//   edit.Delete(0, oldTagSize);          // offsets are 0-based, 64-bit, and
//   edit.Insert(0, newTag);              // refer to the file as edited so far
//   if (!edit.Commit()) return false;    // the file is byte-identical on failure
//
// The edits are kept as a list of pieces (ranges of the original file and
// inserted byte strings), so nothing of the file is loaded into memory.
// Commit() streams the pieces into a temporary file in the same folder,
// syncs it and renames it over the original, keeping its permission bits.
// An edit with an offset outside the file as edited so far is refused
// (returns false) and makes Commit() fail too, so a writer that computed a
// bad offset never writes half of its change. Holes of a sparse original
// stay holes.
//
// A writer that planned its edits over a file it read before (with another
// open) hands the identity it read to the constructor: where the file is
// no longer that one, the edit is refused, so a change another program
// made in between is never written over with edits planned for the old
// bytes.
#pragma once

#include "base/FileIdentity.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace base {

class FileEdit {
public:
    // Opens the file for reading; Valid() is false when it cannot be opened,
    // or when `planned` is given and the file is no longer in that state.
    explicit FileEdit(const std::string& path, const FileIdentity* planned = nullptr);
    ~FileEdit();
    FileEdit(const FileEdit&) = delete;
    FileEdit& operator=(const FileEdit&) = delete;

    bool Valid() const { return fd_ >= 0 && !refused_; }

    // Size of the file as edited so far.
    uint64_t Size() const { return size_; }

    // Inserts bytes before `offset` (offset == Size() appends).
    bool Insert(uint64_t offset, std::string_view bytes);
    // Removes `count` bytes starting at `offset`.
    bool Delete(uint64_t offset, uint64_t count);
    // Replaces bytes from `offset` on; bytes that run past the end extend
    // the file. `offset` may be at most Size().
    bool Overwrite(uint64_t offset, std::string_view bytes);

    // Up to n bytes of the file as edited so far, from `offset`.
    std::string Read(uint64_t offset, size_t n) const;

    // Writes the edited file and replaces the original. False, with the
    // original untouched, when any edit was refused, the original changed
    // since it was opened (checked again right before the replacement), or
    // writing failed. Without edits, nothing is
    // written and the result is true. After a successful commit the object
    // holds the new file, so more edits and commits may follow.
    bool Commit();

    // Whether the file was found changed: not in the planned state when
    // opened, or (after a failed Commit) no longer the one opened, changed
    // or replaced by another program.
    bool ChangedSinceOpened() const { return changed_; }

private:
    struct Piece {
        bool original;   // a range of the original file, else of inserted_[buffer]
        uint64_t start;  // offset in the original file or in the buffer
        uint64_t length;
        size_t buffer;
    };

    // Splits the piece list so that a piece starts at `offset`; returns the
    // index of that piece (pieces_.size() when offset == size_).
    size_t SplitAt(uint64_t offset);
    void OpenOriginal();
    bool Refuse();

    std::string path_;
    int fd_ = -1;
    FileIdentity original_;
    uint64_t size_ = 0;
    bool refused_ = false;
    bool edited_ = false;
    bool changed_ = false;
    std::vector<Piece> pieces_;
    std::vector<std::string> inserted_;
};

}  // namespace base
