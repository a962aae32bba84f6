/*
 * Moves a path into the freedesktop trash under TrashFolder(). MoveToTrash makes the trash with
 * its files and info folders, then walks NumberedName candidates until it can create that name's
 * .trashinfo exclusively while no entry in files holds the name. It writes the Path= line (the
 * percent-encoded absolute source) and the DeletionDate= line, syncs them, and only then renames
 * the source, copying and removing when the rename crosses file systems. After a name is reserved,
 * every failure unlinks the reserved info file again.
 */
#include "base/Trash.h"

#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace base {
namespace {

// MoveToTrash gives up once names up to ".10000" are all taken.
constexpr int kMaxNameTries = 10000;

std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    // When the working folder cannot be read, the relative path is kept as given, so Path= would
    // hold it relative.
    if (::getcwd(cwd, sizeof cwd) == nullptr) return path;
    return std::string(cwd) + "/" + path;
}

// "song.mp3" -> "song.2.mp3"; names without an extension (or starting with
// their only dot) get the number at the end. The stem is shortened (never
// inside a character) so that the name plus ".trashinfo" fits in a folder
// entry.
std::string NumberedName(const std::string& name, int n) {
    size_t dot = name.rfind('.');
    // A leading dot is no extension: ".bashrc" becomes ".bashrc.2".
    if (dot == std::string::npos || dot == 0) dot = name.size();
    std::string stem = name.substr(0, dot);
    std::string extension = name.substr(dot);
    std::string number;
    // The first try (n = 1) is the plain name.
    if (n > 1) number.append(".").append(std::to_string(n));
    // With NAME_MAX at 255, room is 245. For a 250-byte stem, ".mp3" and n = 2, fixed is 6, so the
    // stem is cut to at most 239 bytes.
    const size_t room = NAME_MAX - std::string_view(".trashinfo").size();
    size_t fixed = number.size() + extension.size();
    if (stem.size() + fixed > room) {
        // An empty name makes MoveToTrash fail.
        if (fixed >= room) return {};
        stem.resize(Utf8PrefixLength(stem, room - fixed));
    }
    return stem + number + extension;
}

std::string DeletionDate() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char buffer[32];
    // Local time to the second, without a zone.
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &local);
    return buffer;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // An interrupted write is retried; a write of 0 bytes or any other error fails.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Moves across file systems: copy everything, then remove the original.
bool CopyThenRemove(const std::string& from, const std::string& to) {
    std::error_code error;
    // copy_symlinks copies links as links, not what they point to.
    std::filesystem::copy(
        from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks, error);
    if (error) {
        // A partial copy is removed so that files keeps nothing under the reserved name.
        std::filesystem::remove_all(to, error);
        return false;
    }
    std::filesystem::remove_all(from, error);
    return !error;
}

}  // namespace

std::string TrashFolder() { return UserDataFolder() + "/Trash"; }

std::string EncodeTrashPath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        // The unreserved characters plus '/': a space becomes "%20", and byte 0xC3 becomes "%C3".
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.' || c == '~' || c == '/';
        if (keep) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

bool MoveToTrash(const std::string& path, std::string* trashedName) {
    std::string given = path;
    while (given.size() > 1 && given.back() == '/') given.pop_back();
    if (!PathExists(given)) return false;
    const std::string source = AbsolutePath(given);
    const std::string name = NameOfPath(source);
    if (name.empty() || name == "." || name == "..") return false;

    const std::string trash = TrashFolder();
    const std::string files = trash + "/files";
    const std::string info = trash + "/info";
    // A new trash is private to its user.
    if (!FolderExists(trash) &&
        (!CreateFolder(FolderOfPath(trash)) || (::mkdir(trash.c_str(), 0700) != 0 && errno != EEXIST))) {
        return false;
    }
    if (!CreateFolder(files) || !CreateFolder(info)) return false;

    // Reserving the .trashinfo name with O_EXCL is what makes the name ours,
    // even against another program trashing a file of the same name.
    for (int n = 1; n <= kMaxNameTries; ++n) {
        std::string candidate = NumberedName(name, n);
        if (candidate.empty()) return false;
        std::string infoPath = info + "/" + candidate + ".trashinfo";
        int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Any error other than a taken name ends the move.
            if (errno == EEXIST) continue;
            return false;
        }
        std::string target = files + "/" + candidate;
        if (PathExists(target)) {
            // A stray file without info holds this name: try the next one.
            ::close(fd);
            ::unlink(infoPath.c_str());
            continue;
        }
        std::string text = "[Trash Info]\nPath=" + EncodeTrashPath(source) + "\nDeletionDate=" + DeletionDate() + "\n";
        // The info is on disk before the file moves.
        bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
        // close runs even when the write failed.
        ok = ::close(fd) == 0 && ok;
        if (ok) {
            ok = ::rename(source.c_str(), target.c_str()) == 0 || (errno == EXDEV && CopyThenRemove(source, target));
        }
        if (!ok) {
            ::unlink(infoPath.c_str());
            return false;
        }
        if (trashedName != nullptr) *trashedName = candidate;
        return true;
    }
    return false;
}

}  // namespace base
