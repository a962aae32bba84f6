/*
 * Implements the file and memory byte sources and their factories. FileSource reads with pread at
 * offset_ plus its own position_, so it never depends on the descriptor's file offset, and a clone
 * with a duplicated descriptor reads independently. MemorySource clones share one immutable vector
 * through shared_ptr, each with its own position. Both factories return nullptr on bad arguments
 * or failure.
 */
#include "audio/lib/ByteSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace audio::lib {
namespace {

class FileSource final : public ByteSource {
public:
    FileSource(int fd, int64_t offset, int64_t size) : fd_(fd), offset_(offset), size_(size) {}
    ~FileSource() override { ::close(fd_); }

    int Read(uint8_t* buffer, int size) override {
        int64_t left = size_ - position_;
        if (left <= 0 || size <= 0) return 0;
        // Reads stop at size_: with size_ 100, position_ 90 and size 64, only 10 bytes are asked
        // for.
        size_t want = static_cast<size_t>(std::min<int64_t>(left, size));
        ssize_t got;
        // Retries only when a signal interrupts the call; any other error becomes -1.
        do {
            got = ::pread(fd_, buffer, want, offset_ + position_);
        } while (got < 0 && errno == EINTR);
        if (got < 0) return -1;
        position_ += got;
        return static_cast<int>(got);
    }
    bool SeekTo(int64_t position) override {
        // A position equal to size_ is accepted; Read then returns 0.
        if (position < 0 || position > size_) return false;
        position_ = position;
        return true;
    }
    int64_t Position() const override { return position_; }
    int64_t Size() const override { return size_; }
    std::unique_ptr<ByteSource> Clone() const override {
        // The clone closes only its own descriptor in its destructor, and pread keeps the two
        // positions apart.
        int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) return nullptr;
        return std::make_unique<FileSource>(fd, offset_, size_);
    }

private:
    int fd_;
    int64_t offset_;
    int64_t size_;
    int64_t position_ = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::shared_ptr<const std::vector<uint8_t>> bytes)
        : shared_(std::move(bytes)), bytes_(*shared_) {}

    int Read(uint8_t* buffer, int size) override {
        int64_t left = static_cast<int64_t>(bytes_.size()) - position_;
        if (left <= 0 || size <= 0) return 0;
        int n = static_cast<int>(std::min<int64_t>(left, size));
        std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
        position_ += n;
        return n;
    }
    bool SeekTo(int64_t position) override {
        if (position < 0 || position > static_cast<int64_t>(bytes_.size())) return false;
        position_ = position;
        return true;
    }
    int64_t Position() const override { return position_; }
    int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }
    std::unique_ptr<ByteSource> Clone() const override { return std::make_unique<MemorySource>(shared_); }

private:
    // Declared before bytes_, so it is initialised first and bytes_ can refer to the vector it
    // owns.
    std::shared_ptr<const std::vector<uint8_t>> shared_;
    const std::vector<uint8_t>& bytes_;
    int64_t position_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> OpenFileSource(const std::string& path, int64_t offset, int64_t length) {
    if (path.empty() || offset < 0 || length < 0) return nullptr;
    // Without O_NONBLOCK, opening a named pipe waits for a writer, maybe
    // forever; what is not a regular file is refused right after opening.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st {};
    // Clearing O_NONBLOCK once the file is known to be regular makes later reads block normally.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || offset > st.st_size ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    int64_t size = static_cast<int64_t>(st.st_size) - offset;
    // With a 1000-byte file, offset 200 and length 5000, size becomes 800.
    if (length > 0) size = std::min(size, length);
    return std::make_unique<FileSource>(fd, offset, size);
}

std::unique_ptr<ByteSource> MakeMemorySource(const uint8_t* data, int64_t size, int64_t offset) {
    // The copy holds data[offset, size), so size is the block's end: size 10 with offset 4 copies
    // 6 bytes.
    if (data == nullptr || size <= 0 || offset < 0 || offset >= size) return nullptr;
    return std::make_unique<MemorySource>(std::make_shared<const std::vector<uint8_t>>(data + offset, data + size));
}

}  // namespace audio::lib
