// An open file with a position, for readers that walk a file piece by piece
// and for writers that overwrite bytes in place.
//
//   base::File f;
//   if (!f.Open(path, base::File::Access::Read, base::File::Share::DenyWrite)) return false;
//   f.Seek(-128, base::File::From::End);
//   std::string tag = f.Read(128);
//
// Share modes are advisory locks (flock) between the openers of this
// program: DenyWrite holds a shared lock, so any number of such readers
// may hold the file while an opener for writing fails; opening for writing
// or with DenyAll holds an exclusive lock. DenyNone takes no lock. Offsets
// are 0-based and 64-bit. Insert and delete bytes through FileEdit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace base {

class File {
public:
    enum class Access { Read, Write, ReadWrite };
    enum class Share { DenyNone, DenyWrite, DenyAll };
    enum class From { Start, Current, End };

    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing file; with `create` a missing file is created empty.
    // False when it cannot be opened or the share mode is refused.
    bool Open(const std::string& path, Access access, Share share = Share::DenyNone, bool create = false);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // -1 when not open.
    int64_t Size() const;
    int64_t Position() const { return fd_ >= 0 ? position_ : -1; }

    // Moves the position; a resulting position below 0 is refused. A
    // position past the end is allowed (a later write extends the file).
    bool Seek(int64_t offset, From from = From::Start);

    // Up to n bytes from the position (fewer at the end), advancing it.
    std::string Read(size_t n);

    // Writes at the position (overwriting, extending at the end), advancing
    // it. False unless every byte was written.
    bool Write(std::string_view bytes);

    // Flushes written data to the disk.
    bool Sync();

private:
    int fd_ = -1;
    int64_t position_ = 0;
};

// Overwrites bytes of an existing file in place, for changes that fit the
// old space exactly (no byte moves). Refuses, changing nothing, when
// offset + size passes the end of the file. Not atomic against a crash in
// the middle of the write; use FileEdit when that matters.
bool OverwriteInPlace(const std::string& path, uint64_t offset, std::string_view bytes);

}  // namespace base
