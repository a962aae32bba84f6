#include "media/MediaFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace media {

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool InputFile::Open(const std::string& path) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
    return true;
}

std::string InputFile::ReadAt(std::uint64_t offset, size_t length) const {
    std::string data;
    if (fd_ < 0 || offset >= size_) return data;
    if (length > size_ - offset) length = static_cast<size_t>(size_ - offset);
    data.resize(length);
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd_, data.data() + done, length - done,
                                  static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    data.resize(done);
    return data;
}

std::string InputFile::ReadTail(size_t length) const {
    if (length > size_) length = static_cast<size_t>(size_);
    return ReadAt(size_ - length, length);
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

std::atomic<int> gFailStep{0};

// Counts one write step; false when the test hook says it fails.
bool StepAllowed() {
    int step = gFailStep.load();
    while (step > 0) {
        if (gFailStep.compare_exchange_weak(step, step - 1)) return step != 1;
    }
    return true;
}

bool WriteAll(int fd, std::string_view data, std::uint64_t offset) {
    if (!StepAllowed()) return false;
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done,
                                   static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Copies [from, from + length) of `in` to `out` at `to`.
bool CopyRange(int in, std::uint64_t from, std::uint64_t length, int out, std::uint64_t to) {
    std::string buffer(1 << 20, '\0');
    while (length > 0) {
        const size_t chunk = length < buffer.size() ? static_cast<size_t>(length) : buffer.size();
        const ssize_t n = ::pread(in, buffer.data(), chunk, static_cast<off_t>(from));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (!WriteAll(out, std::string_view(buffer.data(), static_cast<size_t>(n)), to)) return false;
        from += static_cast<std::uint64_t>(n);
        to += static_cast<std::uint64_t>(n);
        length -= static_cast<std::uint64_t>(n);
    }
    return true;
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool RewriteInPlace(int fd, std::uint64_t offset, std::string_view newBytes) {
    std::string old(newBytes.size(), '\0');
    if (::pread(fd, old.data(), old.size(), static_cast<off_t>(offset)) !=
        static_cast<ssize_t>(old.size())) {
        return false;
    }
    if (old == newBytes) return true;
    if (WriteAll(fd, newBytes, offset) && StepAllowed() && ::fsync(fd) == 0) return true;
    // Put the old bytes back; the hook does not apply to the undo.
    const int saved = gFailStep.exchange(0);
    size_t done = 0;
    while (done < old.size()) {
        const ssize_t n = ::pwrite(fd, old.data() + done, old.size() - done,
                                   static_cast<off_t>(offset + done));
        if (n <= 0 && errno != EINTR) break;
        if (n > 0) done += static_cast<size_t>(n);
    }
    gFailStep.store(saved);
    return false;
}

bool RewriteBeside(const std::string& target, int in, const struct stat& st, std::uint64_t offset,
                   std::uint64_t oldLength, std::string_view newBytes) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = folder + (folder == "." ? "/." : ".") + name + ".zarvo-XXXXXX";
    const int rawFd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (rawFd < 0) return false;
    Fd out(rawFd);
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t tail = offset + oldLength;
    bool ok = CopyRange(in, 0, offset, out.get(), 0) &&
              WriteAll(out.get(), newBytes, offset) &&
              CopyRange(in, tail, size - tail, out.get(), offset + newBytes.size());
    if (ok) {
        // Keep the old file's permissions (and its owner where we may).
        ok = ::fchmod(out.get(), st.st_mode & 07777) == 0;
        if (::fchown(out.get(), st.st_uid, st.st_gid) != 0) {
            // Not permitted for other users' files; the mode is kept anyway.
        }
    }
    ok = ok && StepAllowed() && ::fsync(out.get()) == 0;
    ok = out.Close() && ok;
    ok = ok && StepAllowed() && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace

void FailFileWriteStepForTest(int step) { gFailStep.store(step); }

bool ReplaceFileRange(const std::string& path, std::uint64_t offset, std::uint64_t oldLength,
                      std::string_view newBytes) {
    // Rename over the link's target, not over the link itself.
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return false;
    const std::string target = resolved;
    const Fd fd(::open(target.c_str(), O_RDWR | O_CLOEXEC));
    if (fd.get() < 0) return false;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (offset > size || oldLength > size - offset) return false;
    if (newBytes.size() == oldLength) return RewriteInPlace(fd.get(), offset, newBytes);
    return RewriteBeside(target, fd.get(), st, offset, oldLength, newBytes);
}

}  // namespace media
