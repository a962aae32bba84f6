// File access for the tag readers and writers.
//
// Readers open a file once and read its head and tail in a few calls.
// Writers replace one byte range of a file so that the file is either the
// old one or the new one, never a mixture: a change of length builds the new
// file beside the old one and renames it over it; a same-length change is
// written in place and undone if the write fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace media {

class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False when the path does not name a readable regular file.
    bool Open(const std::string& path);
    std::uint64_t Size() const { return size_; }

    // Up to `length` bytes from `offset`; fewer at the end of the file,
    // none past it or on a read error.
    std::string ReadAt(std::uint64_t offset, size_t length) const;
    // The last `length` bytes (fewer when the file is shorter).
    std::string ReadTail(size_t length) const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// True when the path names an existing regular file.
bool FileExists(const std::string& path);

// Replaces `oldLength` bytes at `offset` with `newBytes`. False, with the
// file unchanged, when the range lies outside the file or any step fails.
bool ReplaceFileRange(const std::string& path, std::uint64_t offset,
                      std::uint64_t oldLength, std::string_view newBytes);

// Test hook: makes the n-th following write step of ReplaceFileRange fail
// (1 = the first); 0 turns it off.
void FailFileWriteStepForTest(int step);

}  // namespace media
