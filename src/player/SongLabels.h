// The two labels of the playing song, taken from its tags or its display name.
#pragma once

#include "media/TagFields.h"

#include <string>
#include <string_view>

namespace player {

struct SongLabels {
    std::string title;   // 歌曲名标签1
    std::string singer;  // 歌手名标签
};

// The name is cut at its last "-": the part before it (blanks trimmed) is
// the title, the part after it (trimmed) the singer. A name without "-", or
// with nothing before it, shows the whole trimmed name and "未和艺术家".
SongLabels SplitDisplayName(std::string_view name);

// The labels of a song whose file was read into `tags`. Converted rows are
// named artist "-" title, so cutting their name would swap the two: where
// the tags give a title, the labels show the tags' title and artist (or
// "未和艺术家" without an artist); otherwise the name is cut as above.
SongLabels SongLabelsFor(std::string_view name, const media::TagFields& tags);

}  // namespace player
