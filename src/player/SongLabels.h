// The two labels of the playing song, taken from its display name.
#pragma once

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

}  // namespace player
