/*
 * Implements the whole-file services on POSIX calls: type and size checks through stat or lstat,
 * reading with plain read loops, and whole-file writes and copies through AtomicFile, so a
 * destination is replaced only once it is complete. CopyInto is the shared path of CopyFile and
 * CopyFileSettingAside, with SameContents deciding whether a file already at the destination must
 * be set aside first.
 */
#include "base/Files.h"

#include "base/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {
namespace {

constexpr size_t kCopyChunk = 1 << 20;

// stat follows links, so a link to a file counts as a file; an empty path is never anything.
bool StatIs(const std::string& path, mode_t type) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

// Streams an open file into an AtomicFile.
bool CopyDescriptor(int fd, AtomicFile& out) {
    std::string buffer(kCopyChunk, '\0');
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!out.Write(std::string_view(buffer.data(), static_cast<size_t>(n)))) return false;
    }
}

}  // namespace

bool FileExists(const std::string& path) { return StatIs(path, S_IFREG); }
bool FolderExists(const std::string& path) { return StatIs(path, S_IFDIR); }

bool PathExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

int64_t FileSize(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    out.clear();
    if (path.empty()) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // The size from fstat only reserves memory; reading goes on until read returns 0, so a file
    // that grew meanwhile is still read whole.
    out.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // A read error discards the bytes read so far, so out is empty on every failure.
    if (!ok) out.clear();
    return ok;
}

std::string ReadWholeFile(const std::string& path) {
    std::string out;
    ReadWholeFile(path, out);
    return out;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    AtomicFile out;
    return out.Begin(path) && out.Write(bytes) && out.Commit();
}

namespace {

// Whether two regular files hold the same bytes (false when either cannot be read).
bool SameContents(const std::string& a, const std::string& b) {
    if (FileSize(a) < 0 || FileSize(a) != FileSize(b)) return false;
    std::FILE* one = std::fopen(a.c_str(), "rbe");
    std::FILE* two = one ? std::fopen(b.c_str(), "rbe") : nullptr;
    bool same = two != nullptr;
    std::string left(kCopyChunk, '\0'), right(kCopyChunk, '\0');
    while (same) {
        // Only a short read of a ends the loop; b must then be at its end too and neither stream
        // may have failed. Example: equal 1.5 MiB files take one full chunk, then a 0.5 MiB one.
        const size_t n = std::fread(left.data(), 1, left.size(), one);
        same = std::fread(right.data(), 1, n, two) == n && left.compare(0, n, right, 0, n) == 0;
        if (n < left.size()) {
            same = same && !std::ferror(one) && !std::ferror(two) && std::fgetc(two) == EOF;
            break;
        }
    }
    if (two) std::fclose(two);
    if (one) std::fclose(one);
    return same;
}

bool CopyInto(const std::string& from, const std::string& to, bool overwrite, const SetAside* setAside) {
    // Checked before the source is even opened.
    if (!overwrite && PathExists(to)) return false;
    int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    AtomicFile out;
    ok = ok && out.Begin(to);
    // A new copy takes the source's permission bits, as cp does; an
    // existing destination keeps its own.
    const mode_t sourceMode = st.st_mode & 0777 & ~CurrentUmask();
    // Only when nothing stands at the path the AtomicFile will replace does the copy take
    // sourceMode.
    if (ok && !PathExists(out.ResolvedTarget())) out.SetMode(sourceMode);
    ok = ok && CopyDescriptor(fd, out);
    ::close(fd);
    // Only once the whole copy is in hand does a different file at the
    // destination go; the same bytes again are simply replaced. Anything
    // but a regular file there (a folder) is never set aside.
    const std::string& existing = out.ResolvedTarget();
    if (ok && setAside && PathExists(existing) && !SameContents(from, existing)) {
        // Proceeds only for a regular file, a successful setAside and a path really empty
        // afterwards; the copy then lands as a new file and so takes the source's bits too.
        ok = FileExists(existing) && (*setAside)(existing) && !PathExists(existing);
        if (ok) out.SetMode(sourceMode);
    }
    return ok && out.Commit();
}

}  // namespace

bool CopyFile(const std::string& from, const std::string& to, bool overwrite) {
    return CopyInto(from, to, overwrite, nullptr);
}

bool CopyFileSettingAside(const std::string& from, const std::string& to, const SetAside& setAside) {
    return CopyInto(from, to, true, &setAside);
}

bool DeleteFile(const std::string& path) {
    struct stat st;
    // lstat, so a link is removed itself rather than its target; a folder is refused.
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(path.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return false;
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    // Only across file systems (EXDEV) and only for a regular file is the move done by a copy and
    // a delete; a folder there fails.
    if (errno != EXDEV || !FileExists(from)) return false;
    return CopyFile(from, to, true) && DeleteFile(from);
}

bool CreateFolder(const std::string& path) {
    if (path.empty()) return false;
    if (FolderExists(path)) return true;
    std::string partial;
    size_t start = 0;
    // Creates each prefix ending at a slash in turn: "a/b/c" makes "a", "a/b", then "a/b/c". An
    // existing one (EEXIST) is passed over, and the empty prefix before a leading slash is
    // skipped.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        size_t end = slash == std::string::npos ? path.size() : slash;
        partial = path.substr(0, end);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // Also false when the path names a file rather than a folder.
    return FolderExists(path);
}

bool SetFileAttributes(const std::string& path, unsigned attributes) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    // Keeps the setuid, setgid and sticky bits along with the permissions, so chmod leaves them as
    // they were.
    mode_t mode = st.st_mode & 07777;
    if (attributes & kAttributeReadOnly) {
        mode &= ~mode_t(0222);
    } else if ((mode & 0222) == 0) {
        // Making a file writable again restores the owner's write bit plus those the umask allows:
        // 0444 with umask 022 becomes 0644. A file that already has any write bit is left
        // unchanged.
        mode |= 0200 | (0222 & ~CurrentUmask());
    }
    return mode == (st.st_mode & 07777) || ::chmod(path.c_str(), mode) == 0;
}

std::vector<std::string> FindInFolder(const std::string& folder, std::string_view pattern, FindKind kind) {
    std::vector<std::string> names;
    const std::string dir = folder.empty() ? "." : folder;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return names;
    const std::string pat(pattern);
    while (dirent* entry = ::readdir(d)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (::fnmatch(pat.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
        std::string full = dir + "/" + name;
        // The kind is tested on the full path with links followed, so a link to a folder counts as
        // a folder.
        bool wanted = kind == FindKind::Files ? FileExists(full) : FolderExists(full);
        if (wanted) names.push_back(std::move(name));
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

std::string FolderOfPath(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "/x" gives "/", the root, rather than an empty string.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOfPath(const std::string& path) {
    auto slash = path.rfind('/');
    // A path ending in "/" gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace base
