// Random-access byte sources the decoder reads from: a file from a byte
// offset, a private copy of a memory block, or a URL being downloaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio::lib {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to size bytes at the current position; returns the count,
    // 0 at the end, -1 on an error.
    virtual int Read(uint8_t* buffer, int size) = 0;
    // Moves to an absolute position; false when it lies outside the source.
    virtual bool SeekTo(int64_t position) = 0;
    virtual int64_t Position() const = 0;
    // Total size in bytes, -1 while unknown.
    virtual int64_t Size() const = 0;
    // Bytes available so far (the whole size for files and memory).
    virtual int64_t Available() const { return Size(); }
    // True when reading never waits on a network.
    virtual bool IsLocal() const { return true; }
    // A second, independent reader of the same bytes; nullptr where that is
    // not possible (network sources).
    virtual std::unique_ptr<ByteSource> Clone() const { return nullptr; }
    // True while a network source has too few bytes ahead to play on.
    virtual bool Starved() const { return false; }
};

// The file's bytes from offset on, length bytes of them (0: to the end);
// nullptr when it cannot be opened, is not a regular file or offset lies
// beyond its end.
std::unique_ptr<ByteSource> OpenFileSource(const std::string& path, int64_t offset, int64_t length);

// A copy of size bytes, starting at offset into data.
std::unique_ptr<ByteSource> MakeMemorySource(const uint8_t* data, int64_t size, int64_t offset);

}  // namespace audio::lib
