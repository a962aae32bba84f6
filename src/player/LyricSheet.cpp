/*
 * Parses LRC lyric text into lines, each with the whole seconds of its time tags. It finds the
 * line whose latest tag is not after a given second. It then picks the range of rows a page shows
 * so that this line sits in the middle row.
 */
#include "player/LyricSheet.h"

#include <algorithm>

namespace player {

namespace {

bool Digits(std::string_view text) {
    // An empty run counts as no digits, so "01:" is refused.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whole seconds of a time tag's inside ("01:05.20", "01:05:20", "01:05"); -1
// for an information tag.
int TagSeconds(std::string_view tag) {
    const size_t colon = tag.find(':');
    if (colon == std::string_view::npos) return -1;
    std::string_view seconds = tag.substr(colon + 1);
    const size_t fraction = seconds.find_first_of(".:");
    if (fraction != std::string_view::npos) {
        // A fraction that is not all digits makes the whole tag invalid. "01:05.20" keeps "01:05"
        // and gives 65, while "ar:name" fails the digit test and gives -1.
        if (!Digits(seconds.substr(fraction + 1))) return -1;
        seconds = seconds.substr(0, fraction);
    }
    return SecondsOfTimeText(tag.substr(0, colon + 1 + seconds.size()));
}

}  // namespace

int SecondsOfTimeText(std::string_view time) {
    const size_t colon = time.find(':');
    if (colon == std::string_view::npos) return -1;
    const std::string_view minutes = time.substr(0, colon), seconds = time.substr(colon + 1);
    // Bounded lengths keep the sum far from overflow.
    if (!Digits(minutes) || !Digits(seconds) || minutes.size() > 5 || seconds.size() > 2) return -1;
    // Seconds are not checked against 59, so "01:75" gives 135.
    return std::stoi(std::string(minutes)) * 60 + std::stoi(std::string(seconds));
}

std::vector<LyricLine> ParseLyricSheet(std::string_view lrc) {
    std::vector<LyricLine> lines;
    size_t start = 0;
    // The test is <= so that a last line without a newline is still read; empty input makes one
    // pass that adds nothing.
    while (start <= lrc.size()) {
        size_t end = lrc.find('\n', start);
        if (end == std::string_view::npos) end = lrc.size();
        std::string_view line = lrc.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        LyricLine parsed;
        while (!line.empty() && line.front() == '[') {
            const size_t close = line.find(']');
            // An unclosed '[' ends tag reading, and the rest, bracket included, becomes text.
            if (close == std::string_view::npos) break;
            if (const int second = TagSeconds(line.substr(1, close - 1)); second >= 0) parsed.seconds.push_back(second);
            line.remove_prefix(close + 1);
        }
        // Lines that hold only tags are dropped together with their times.
        if (!line.empty()) {
            parsed.text = std::string(line);
            lines.push_back(std::move(parsed));
        }
        start = end + 1;
    }
    return lines;
}

int CurrentLyricLine(const std::vector<LyricLine>& lines, int second) {
    int current = -1;
    int currentSecond = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        for (const int tag : lines[i].seconds) {
            if (tag <= second && tag >= currentSecond) {
                current = static_cast<int>(i);
                currentSecond = tag;
            }
        }
    }
    return current;
}

LyricPageWindow LyricPageWindowAt(size_t lines, int current, size_t rows) {
    if (lines <= rows) return {0, lines};
    const size_t middle = rows / 2;
    const size_t at = current < 0 ? 0 : static_cast<size_t>(current);
    const size_t first = at > middle ? std::min(at - middle, lines - rows) : 0;
    return {first, rows};
}

}  // namespace player
