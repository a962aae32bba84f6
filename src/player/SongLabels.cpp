/*
 * Builds the title and singer labels from the tags or by cutting the display name, with a fixed
 * placeholder singer when none is found.
 */
#include "player/SongLabels.h"

#include "base/Strings.h"

namespace player {

namespace {

constexpr const char* kNoSinger = "未和艺术家";

}  // namespace

SongLabels SplitDisplayName(std::string_view name) {
    SongLabels labels;
    // The last dash is used: "A-B-C" gives title "A-B" and singer "C"; "-Intro" leaves an empty
    // title, so the whole name is shown.
    const size_t dash = name.rfind('-');
    if (dash != std::string_view::npos) {
        labels.title = base::Trim(name.substr(0, dash));
        labels.singer = base::Trim(name.substr(dash + 1));
    }
    if (labels.title.empty()) {
        labels.title = base::Trim(name);
        labels.singer = kNoSinger;
    }
    return labels;
}

SongLabels SongLabelsFor(std::string_view name, const media::TagFields& tags) {
    SongLabels labels{base::Trim(tags.Title), base::Trim(tags.Artist)};
    if (labels.title.empty()) return SplitDisplayName(name);
    if (labels.singer.empty()) labels.singer = kNoSinger;
    return labels;
}

}  // namespace player
