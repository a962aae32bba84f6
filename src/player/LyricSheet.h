// The lines of an LRC text as the lyrics page shows them: each line's words
// without its tags, the whole seconds of its time tags, which line is sung
// at a given second, and which lines a page of a few rows shows around it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace player {

struct LyricLine {
    std::string text;
    std::vector<int> seconds;  // whole seconds of its time tags, in the order written
};

// The lines of `lrc` that have words once their leading tags are taken off
// (time tags "[mm:ss]", "[mm:ss.xx]", "[mm:ss:xx]" and information tags such
// as "[ar:...]"), in the order of the text. A line break may be "\n" or
// "\r\n".
std::vector<LyricLine> ParseLyricSheet(std::string_view lrc);

// The whole seconds of a time text "mm:ss" (minutes may pass 59); -1 when it
// is not one.
int SecondsOfTimeText(std::string_view time);

// The line being sung at `second`: the line of the latest time tag at or
// before it (of equal times, the one written later); -1 before the first
// tag, and for a text without time tags.
int CurrentLyricLine(const std::vector<LyricLine>& lines, int second);

// The lines a page of `rows` rows shows: all of them when they fit;
// otherwise `rows` lines with the current one in the middle row, moved no
// further than the first or last line allows (the top of the text before
// the first line is sung).
struct LyricPageWindow {
    size_t first = 0;
    size_t count = 0;
};
LyricPageWindow LyricPageWindowAt(size_t lines, int current, size_t rows);

}  // namespace player
