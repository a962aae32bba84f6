// Display names of play-list songs, and file names made from them.
#pragma once

#include "media/TagFields.h"

#include <string>
#include <string_view>

namespace player {

// The name a new row shows before its tags are read: the file name without
// its extension ("/m/a.b.mp3" gives "a.b", "/m/song.flac" "song").
std::string FileDisplayName(std::string_view path);

// The name of a converted row from its tags: artist "-" title, with
// "未知歌手" or "未知歌名" for the missing half; with neither, the row's
// current name with every " ." (blank, dot) taken out.
std::string ConvertedDisplayName(const media::TagFields& tags, std::string_view currentName);

// A display name made safe to use as one file name inside a folder: "/",
// "\", "|" and control characters become "_", a name that is empty or all
// dots gets a "_" in front, and a very long name is shortened (never inside
// a character), so it can never name a file outside its folder.
std::string SafeFileName(std::string_view name);

// <program folder>/Lyrics/<safe name>.lrc
std::string LyricFilePath(std::string_view displayName);

}  // namespace player
