#include "player/SongLabels.h"

#include "base/Strings.h"

namespace player {

SongLabels SplitDisplayName(std::string_view name) {
    SongLabels labels;
    const size_t dash = name.rfind('-');
    if (dash != std::string_view::npos) {
        labels.title = base::Trim(name.substr(0, dash));
        labels.singer = base::Trim(name.substr(dash + 1));
    }
    if (labels.title.empty()) {
        labels.title = base::Trim(name);
        labels.singer = "未和艺术家";
    }
    return labels;
}

}  // namespace player
