/*
 * Turns song paths and tags into display names, and display names into file names that stay inside
 * one folder. LyricFilePath runs the name through SafeFileName before joining it to the program
 * folder's Lyrics folder.
 */
#include "player/SongNames.h"

#include "base/ProgramFolder.h"
#include "base/Strings.h"
#include "base/Text.h"

namespace player {

namespace {

// Room for a prefix and an extension within the 255 bytes of a file name.
constexpr size_t kMaxSafeNameBytes = 240;

}  // namespace

std::string FileDisplayName(std::string_view path) {
    size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    // The dot > 0 test keeps a name that starts with its only dot whole: ".mp3" stays ".mp3"
    // instead of becoming empty.
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string(name);
}

std::string ConvertedDisplayName(const media::TagFields& tags, std::string_view currentName) {
    const std::string& artist = tags.Artist;
    const std::string& title = tags.Title;
    if (artist.empty() && title.empty()) return base::ReplaceText(currentName, " .", "");
    if (artist.empty()) return "未知歌手-" + title;
    if (title.empty()) return artist + "-未知歌名";
    return artist + "-" + title;
}

std::string SafeFileName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name) {
        if (c == '/' || c == '\\' || c == '|' || c < 0x20 || c == 0x7f)
            out += '_';
        else
            out += static_cast<char>(c);
    }
    // This runs before shortening, on the already replaced text. "" and ".." both become names
    // starting with "_", so neither can stand for the folder itself or its parent.
    if (out.find_first_not_of('.') == std::string::npos) out.insert(out.begin(), '_');
    out.resize(base::Utf8PrefixLength(out, kMaxSafeNameBytes));
    return out;
}

std::string LyricFilePath(std::string_view displayName) {
    return base::ProgramFolder() + "/Lyrics/" + SafeFileName(displayName) + ".lrc";
}

}  // namespace player
