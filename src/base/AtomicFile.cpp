#include "base/AtomicFile.h"

#include "base/Files.h"
#include "base/Log.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <string_view>
#include <sys/file.h>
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
constexpr char kTempMarker[] = ".zarvo-";
constexpr size_t kTempRandomChars = 6;  // mkostemp's XXXXXX

#ifdef ZARVO_ATOMIC_SAVE_NO_FSYNC
constexpr bool kSync = false;
#else
constexpr bool kSync = true;
#endif

void SyncFolder(const std::string& folder) {
    if (!kSync) return;
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// ".NAME.zarvo-XXXXXX": a hidden name, the marker, six characters.
bool IsTempName(std::string_view name) {
    const size_t marker = std::char_traits<char>::length(kTempMarker);
    if (name.size() < 1 + marker + kTempRandomChars || name[0] != '.') return false;
    const std::string_view tail = name.substr(name.size() - kTempRandomChars - marker);
    return tail.substr(0, marker) == kTempMarker &&
           std::all_of(tail.begin() + static_cast<std::ptrdiff_t>(marker), tail.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

int RemoveStaleTempFiles(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return 0;
    int removed = 0;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTempName(entry->d_name)) continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st, named;
        // A writer at work holds the lock; the name must still be this
        // file when it goes, and only our own files are touched (a
        // privileged saver gives its temporary file the target's owner).
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_uid == ::geteuid() || ::geteuid() == 0) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == st.st_dev && named.st_ino == st.st_ino && ::unlinkat(dirFd, entry->d_name, 0) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

namespace {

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
    expected_.reset();
    targetChanged_ = false;
    if (target.empty()) return false;
    target_ = ResolveExistingPath(target);
    const std::string folder = FolderOfPath(target_);
    RemoveStaleTempFiles(folder);
    // The temporary name carries the start of the target's name, short
    // enough that a long target name still leaves room for the suffix.
    // The lock tells other savers that the file is at work; one removed by
    // a sweep before the lock was taken has no links left and is replaced.
    for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
        temp_ = folder + "/." + NameOfPath(target_).substr(0, kTempNameStem) + kTempMarker + "XXXXXX";
        fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
        if (fd_ < 0) {
            temp_.clear();
            return false;
        }
        struct stat own;
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd_, &own) != 0 || own.st_nlink == 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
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

bool AtomicFile::SetMode(mode_t mode) { return fd_ >= 0 && ::fchmod(fd_, mode & 07777) == 0; }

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
    if (ok && kSync) ok = ::fsync(fd_) == 0;
    targetChanged_ = ok && expected_ && IdentityOfPath(target_) != expected_;
    if (targetChanged_) {
        base::log::Warning("files") << "not replacing " << target_ << ": it changed while the new file was written";
        ok = false;
    }
    // Renamed while the lock is held, so that no sweep takes the finished
    // file for a stale one; the data is synced, so closing cannot lose it.
    if (ok) ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok && !failed_ && !targetChanged_) LogSaveFailure("cannot replace", target_);
    if (!ok) ::unlink(temp_.c_str());
    ::close(fd_);
    fd_ = -1;
    if (!ok) {
        temp_.clear();
        return false;
    }
    temp_.clear();
    SyncFolder(FolderOfPath(target_));
    return true;
}

void AtomicFile::Abandon() {
    // Unlinked before the lock goes with the descriptor.
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace base
