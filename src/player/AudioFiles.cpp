/*
 * Decides which files count as audio by their extension and collects them from a folder tree. Both
 * rest on the single pattern list built by AudioFilePatterns. ScanInto walks the folders
 * depth-first and carries a set of folder identities so that a loop through links comes to an end.
 */
#include "player/AudioFiles.h"

#include "base/Files.h"
#include "base/Strings.h"
#include "player/PlaylistFile.h"

#include <set>
#include <sys/stat.h>
#include <utility>

namespace player {

namespace {

using FolderId = std::pair<dev_t, ino_t>;

void ScanInto(const std::string& folder, std::set<FolderId>& seen, std::vector<std::string>& out) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    // Folders are told apart by device and inode number, which stat takes from a link's target. A
    // link back up the tree is therefore already in the set.
    if (!seen.insert({st.st_dev, st.st_ino}).second) return;
    // Without the slash, "/music" plus "a.mp3" would run together as "/musica.mp3".
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    for (const std::string& pattern : AudioFilePatterns()) {
        for (const std::string& name : base::FindInFolder(prefix, pattern, base::FindKind::Files)) {
            std::string path = prefix + name;
            if (IsStorablePath(path)) out.push_back(std::move(path));
        }
    }
    for (const std::string& name : base::FindInFolder(prefix, "*", base::FindKind::Folders))
        ScanInto(prefix + name, seen, out);
}

}  // namespace

const std::vector<std::string>& AudioFilePatterns() {
    static const std::vector<std::string> patterns = base::SplitText(
        "*.mp3,*.wma,*.ape,*.ogg,*.flac,*.wav,*.mp4,*.m4a,*.mid,*.mpc,*.wave,*.cd,*.rm,*.tta,*.aiff,*.au", ",");
    return patterns;
}

bool IsSupportedAudioFile(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view extension = name.substr(dot);
    for (const std::string& pattern : AudioFilePatterns()) {
        // The pattern's leading "*" is cut off, so "*.mp3" is compared as ".mp3". "song.MP3"
        // matches, and "song" (no dot) never does.
        if (base::EqualsIgnoreCase(std::string_view(pattern).substr(1), extension)) return true;
    }
    return false;
}

std::string UnsupportedFormatMessage(std::string_view path) {
    // The last four characters name the format: "song.txt" gives ".txt".
    return base::RightText(path, 4) + " 为Zarvo音乐不支持的文件格式！请拖入支持的文件！\n" +
           std::string(kAudioFileFilter);
}

std::vector<std::string> ScanFolderForAudio(const std::string& folder) {
    std::set<FolderId> seen;
    std::vector<std::string> out;
    ScanInto(folder, seen, out);
    return out;
}

}  // namespace player
