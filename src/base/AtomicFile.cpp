#include "base/AtomicFile.h"

#include "base/Files.h"
#include "base/Log.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {
namespace {

thread_local int64_t tWriteBudget = -1;

constexpr size_t kTempNameStem = 64;

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Tells the diagnostics log why a save failed, from errno.
void LogSaveFailure(std::string_view what, const std::string& path) {
    base::log::Warning("files") << what << ' ' << path << ": " << std::strerror(errno);
}

}  // namespace

void FailWritesAfterForTesting(int64_t bytes) { tWriteBudget = bytes; }

bool IsWritable(const std::string& path, const struct stat& st) {
    // No write bit at all is the read-only attribute: honour it even where
    // the process could write anyway (as root does).
    return (st.st_mode & 0222) != 0 && ::access(path.c_str(), W_OK) == 0;
}

mode_t CurrentUmask() {
    // /proc/self/status carries "Umask:\t0022"; umask() itself cannot be
    // read without being set, which races with other threads.
    static const mode_t mask = [] {
        mode_t value = 022;
        if (FILE* f = std::fopen("/proc/self/status", "re")) {
            char line[256];
            while (std::fgets(line, sizeof line, f)) {
                if (std::strncmp(line, "Umask:", 6) == 0) {
                    value = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
                    break;
                }
            }
            std::fclose(f);
        }
        return value;
    }();
    return mask;
}

std::string ResolveExistingPath(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Begin(const std::string& target) {
    Abandon();
    failed_ = false;
    offset_ = 0;
    if (target.empty()) return false;
    target_ = ResolveExistingPath(target);
    // The temporary name carries the start of the target's name, short
    // enough that a long target name still leaves room for the suffix.
    temp_ = FolderOfPath(target_) + "/." + NameOfPath(target_).substr(0, kTempNameStem) +
            ".zarvo-XXXXXX";
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        LogSaveFailure("cannot create a temporary file for", target_);
        temp_.clear();
        return false;
    }
    struct stat st;
    if (::stat(target_.c_str(), &st) == 0) {
        if (!IsWritable(target_, st)) {
            base::log::Warning("files") << "not saved, read-only: " << target_;
            Abandon();
            return false;
        }
        ::fchmod(fd_, st.st_mode & 07777);
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
            // Only a privileged process may give the file away; the
            // replacement then belongs to us, as any new file would.
        }
    } else {
        ::fchmod(fd_, 0666 & ~CurrentUmask());
    }
    return true;
}

bool AtomicFile::Write(std::string_view bytes) {
    if (fd_ < 0 || failed_) return false;
    while (!bytes.empty()) {
        size_t chunk = bytes.size();
        if (tWriteBudget >= 0) {
            if (tWriteBudget == 0) {
                errno = ENOSPC;
                LogSaveFailure("cannot write", target_);
                failed_ = true;
                return false;
            }
            chunk = std::min<size_t>(chunk, static_cast<size_t>(tWriteBudget));
        }
        ssize_t n = ::pwrite(fd_, bytes.data(), chunk, static_cast<off_t>(offset_));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            LogSaveFailure("cannot write", target_);
            failed_ = true;
            return false;
        }
        if (tWriteBudget >= 0) tWriteBudget -= n;
        offset_ += static_cast<uint64_t>(n);
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool AtomicFile::SetMode(mode_t mode) {
    return fd_ >= 0 && ::fchmod(fd_, mode & 07777) == 0;
}

bool AtomicFile::Skip(uint64_t count) {
    if (fd_ < 0 || failed_) return false;
    offset_ += count;
    return true;
}

bool AtomicFile::Commit() {
    if (fd_ < 0) return false;
    bool ok = !failed_;
    // A trailing hole is not written by anybody: give the file its length.
    if (ok) ok = ::ftruncate(fd_, static_cast<off_t>(offset_)) == 0;
    if (ok) ok = ::fsync(fd_) == 0;
    if (::close(fd_) != 0) ok = false;
    fd_ = -1;
    if (ok) ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        if (!failed_) LogSaveFailure("cannot replace", target_);
        ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    temp_.clear();
    SyncFolder(FolderOfPath(target_));
    return true;
}

void AtomicFile::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

}  // namespace base
