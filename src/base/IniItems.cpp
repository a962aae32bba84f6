#include "base/IniItems.h"

#include "base/Files.h"
#include "base/IniFile.h"

#include <functional>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace base {
namespace {

// What tells one version of a file from another.
struct FileStamp {
    bool exists = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
    FileStamp stamp;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        stamp.exists = true;
        stamp.device = st.st_dev;
        stamp.inode = st.st_ino;
        stamp.size = static_cast<uint64_t>(st.st_size);
        stamp.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return stamp;
}

struct CachedFile {
    FileStamp stamp;
    IniFile ini;
    bool unreadable = false;  // exists but could not be read
};

std::mutex gMutex;
std::map<std::string, CachedFile> gCache;

// The parsed file, read again when it changed. Call with gMutex held.
CachedFile& Load(const std::string& path) {
    FileStamp stamp = StampOf(path);
    auto it = gCache.find(path);
    if (it != gCache.end() && it->second.stamp == stamp && !it->second.unreadable) return it->second;
    std::string bytes;
    bool unreadable = stamp.exists && !ReadWholeFile(path, bytes);
    CachedFile& entry = gCache[path];
    entry.stamp = stamp;
    entry.ini = IniFile::Parse(bytes);
    entry.unreadable = unreadable;
    return entry;
}

// Applies an edit to a copy of the file and saves it; the cache takes the
// copy only when the save succeeded.
bool Edit(const std::string& path, const std::function<bool(IniFile&)>& edit) {
    std::lock_guard lock(gMutex);
    CachedFile& current = Load(path);
    // A file we cannot read would be replaced by the one item we write.
    if (current.unreadable) return false;
    IniFile copy = current.ini;
    if (!edit(copy)) return false;
    std::string bytes = copy.Serialize();
    if (current.stamp.exists && bytes == current.ini.Serialize()) return true;
    if (!WriteWholeFile(path, bytes)) {
        gCache.erase(path);
        return false;
    }
    gCache[path] = CachedFile{StampOf(path), std::move(copy), false};
    return true;
}

}  // namespace

std::optional<std::string> FindIniItem(const std::string& path, std::string_view section, std::string_view key) {
    std::lock_guard lock(gMutex);
    return Load(path).ini.Find(section, key);
}

std::string ReadIniItem(const std::string& path, std::string_view section, std::string_view key) {
    return FindIniItem(path, section, key).value_or("");
}

bool WriteIniItem(const std::string& path, std::string_view section, std::string_view key, std::string_view value) {
    return Edit(path, [&](IniFile& ini) { return ini.Set(section, key, value); });
}

bool DeleteIniKey(const std::string& path, std::string_view section, std::string_view key) {
    return Edit(path, [&](IniFile& ini) { return ini.DeleteKey(section, key); });
}

bool DeleteIniSection(const std::string& path, std::string_view section) {
    return Edit(path, [&](IniFile& ini) { return ini.DeleteSection(section); });
}

void ClearIniCache() {
    std::lock_guard lock(gMutex);
    gCache.clear();
}

}  // namespace base
