/*
 * Wraps a POSIX descriptor with an advisory flock lock and a position of its own. Reads and writes
 * go through pread and pwrite at that position, so the descriptor's kernel offset is never moved.
 * Open takes the lock before the object keeps the descriptor, and Close releases both. Moves hand
 * the descriptor over and leave the source closed. OverwriteInPlace opens for writing, checks that
 * the range lies inside the current size, then writes and fsyncs.
 */
#include "base/File.h"

#include "base/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

File::~File() { Close(); }

// The source is left at -1 so its destructor does not close the descriptor now owned here.
File::File(File&& other) noexcept : fd_(other.fd_), position_(other.position_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
    // Without this check a self-move would close the descriptor and then keep it.
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        position_ = other.position_;
        other.fd_ = -1;
    }
    return *this;
}

bool File::Open(const std::string& path, Access access, Share share, bool create) {
    Close();
    if (path.empty()) return false;
    int flags = O_CLOEXEC;
    switch (access) {
        case Access::Read:
            flags |= O_RDONLY;
            break;
        case Access::Write:
            flags |= O_WRONLY;
            break;
        case Access::ReadWrite:
            flags |= O_RDWR;
            break;
    }
    // O_CREAT is added only for write access, so a read-only open never creates a file.
    if (create && access != Access::Read) flags |= O_CREAT;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (access != Access::Read && !IsWritable(path, st))) {
        ::close(fd);
        return false;
    }
    int lock = 0;
    // Any write access locks exclusively whatever the share. A read locks exclusively for DenyAll,
    // shared for DenyWrite, and not at all otherwise. LOCK_NB makes a held lock fail the open
    // instead of blocking.
    if (access != Access::Read || share == Share::DenyAll) {
        lock = LOCK_EX;
    } else if (share == Share::DenyWrite) {
        lock = LOCK_SH;
    }
    if (lock != 0 && ::flock(fd, lock | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    position_ = 0;
    return true;
}

void File::Close() {
    if (fd_ >= 0) {
        ::close(fd_);  // closing the descriptor also drops its lock
        fd_ = -1;
    }
    position_ = 0;
}

int64_t File::Size() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool File::Seek(int64_t offset, From from) {
    if (fd_ < 0) return false;
    int64_t base = 0;
    if (from == From::Current) {
        base = position_;
    } else if (from == From::End) {
        base = Size();
        if (base < 0) return false;
    }
    // The check rejects overflow and negative results: base 10 with offset -20 gives -10 and
    // fails.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) return false;
    position_ = base + offset;
    return true;
}

std::string File::Read(size_t n) {
    std::string out;
    if (fd_ < 0 || n == 0) return out;
    int64_t size = Size();
    if (size <= position_) return out;
    // Never allocate more than the file still holds.
    n = static_cast<size_t>(std::min<uint64_t>(n, static_cast<uint64_t>(size - position_)));
    out.resize(n);
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd_, out.data() + got, n - got, static_cast<off_t>(position_ + got));
        // EINTR retries, while zero (the file shrank) stops, and out is trimmed to what was read.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    out.resize(got);
    position_ += static_cast<int64_t>(got);
    return out;
}

bool File::Write(std::string_view bytes) {
    if (fd_ < 0) return false;
    while (!bytes.empty()) {
        ssize_t w = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(position_));
        if (w < 0 && errno == EINTR) continue;
        // A partial write advances the position, and the loop writes the rest.
        if (w <= 0) return false;
        position_ += w;
        bytes.remove_prefix(static_cast<size_t>(w));
    }
    return true;
}

bool File::Sync() { return fd_ >= 0 && ::fsync(fd_) == 0; }

bool OverwriteInPlace(const std::string& path, uint64_t offset, std::string_view bytes) {
    File f;
    if (!f.Open(path, File::Access::Write, File::Share::DenyWrite)) return false;
    int64_t size = f.Size();
    // Written as a subtraction so the check cannot overflow: size 100, offset 90 and 20 bytes
    // gives 20 > 10, which is rejected. The file is never extended.
    if (size < 0 || offset > static_cast<uint64_t>(size) || bytes.size() > static_cast<uint64_t>(size) - offset) {
        return false;
    }
    return f.Seek(static_cast<int64_t>(offset)) && f.Write(bytes) && f.Sync();
}

}  // namespace base
