// Finding the lyric line for the play time in an LRC text, and choosing what
// the desktop lyrics show at each tick of the lyric clock.
#pragma once

#include <string>
#include <string_view>

namespace desktop {

// The part of `text` after the last occurrence of `marker` that begins at or
// before byte position `start` (1-based; 0 = from the end); "" when the
// marker does not occur there. Case is ignored for ASCII letters when asked.
std::string TextAfterLast(std::string_view text, std::string_view marker, size_t start = 0, bool ignoreCase = false);

// The line of `lrc` for the whole second `time` ("mm:ss" as the time label
// shows it). The text is cut at every "["; a piece whose time tag begins with
// `time` gives the text after its "]", up to the next "[" (its line break
// included; empty when another tag follows at once). The last such piece
// wins, so of "[01:05.10]A" and "[01:05.90]B" it is "B". Time texts inside the
// lyric words are not tags and never match. "" when no tag has that second.
std::string FindLrcLineAtTime(std::string_view time, std::string_view lrc);

// One tick of the lyric clock.
struct LyricTick {
    std::string line;      // the line found for the time (may be empty)
    std::string shown;     // the text the lyric window gets
    std::string lastLine;  // the last non-empty line shown, after this tick
};

// With lyrics, a found line is shown and remembered; without a line for this
// second the last one stays, and before any the song's name shows. A song
// without lyrics shows "暂无 <name>的歌词".
LyricTick NextLyricTick(std::string_view time, std::string_view lrc, std::string_view songName,
                        std::string_view lastLine);

}  // namespace desktop
