#include "player/SavedTags.h"

#include <algorithm>

#include "state/Globals.h"
#include "player/Conversion.h"
#include "player/Playback.h"
#include "player/Playlist.h"
#include "player/SongNames.h"

namespace player {

void ShowSavedTags(const std::string& path) {
    // Named as a newly added row of this file is once its tags are read.
    const std::string name = ConvertedDisplayName(ReadSongTags(path), FileDisplayName(path));
    const std::vector<int> renamed = RenameEntriesOfFile(path, name);
    if (renamed.empty()) return;
    SavePlaylistFile();
    if (std::find(renamed.begin(), renamed.end(), gPlayback.currentTrackIndex) != renamed.end()) ShowPlayingEntryName();
}

}  // namespace player
