/*
 * Works on LRC text as bytes and keeps no state between calls. FindLrcLineAtTime cuts the text at
 * each "[" and uses TextAfterLast to take a line's words after its tag's "]". NextLyricTick builds
 * a tick from that line and the lastLine the caller carries from the previous tick.
 */
#include "desktop/LrcLookup.h"

#include <algorithm>

namespace desktop {

namespace {

// Only ASCII letters fold; UTF-8 multibyte sequences pass unchanged.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameBytes(std::string_view a, std::string_view b, bool ignoreCase) {
    if (!ignoreCase) return a == b;
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace

std::string TextAfterLast(std::string_view text, std::string_view marker, size_t start, bool ignoreCase) {
    if (marker.empty() || marker.size() > text.size()) return {};
    // Latest 0-based position an occurrence may begin at.
    size_t last = text.size() - marker.size();
    // For "a]b]c" with marker "]" and start 3, last becomes 2. The scan then finds the "]" at
    // index 1 and returns "b]c".
    if (start > 0) last = std::min(last, start - 1);
    // Counting down with p-- > 0 reaches index 0 without wrapping the unsigned value.
    for (size_t p = last + 1; p-- > 0;) {
        if (SameBytes(text.substr(p, marker.size()), marker, ignoreCase))
            return std::string(text.substr(p + marker.size()));
    }
    return {};
}

std::string FindLrcLineAtTime(std::string_view time, std::string_view lrc) {
    std::string result;
    if (time.empty()) return result;
    size_t begin = 0;
    // Using <= also handles the piece after the final "[". For "[01:05.10]A\n[01:05.90]B" and
    // "01:05", the pieces give "A\n" and then "B".
    while (begin <= lrc.size()) {
        size_t end = lrc.find('[', begin);
        if (end == std::string_view::npos) end = lrc.size();
        const std::string_view piece = lrc.substr(begin, end - begin);
        // Only a tag that starts with the time counts: "01:05" in the words of
        // a line, or in "[101:05]", is not this second's tag.
        if (piece.substr(0, time.size()) == time) result = TextAfterLast(piece.substr(time.size()), "]");
        begin = end + 1;
    }
    return result;
}

LyricTick NextLyricTick(std::string_view time, std::string_view lrc, std::string_view songName,
                        std::string_view lastLine) {
    LyricTick tick;
    tick.line = FindLrcLineAtTime(time, lrc);
    tick.lastLine = std::string(lastLine);
    // The empty-lyrics check comes first, so it wins over any lastLine. Without a found line,
    // lastLine passes through unchanged.
    if (lrc.empty())
        tick.shown = "暂无 " + std::string(songName) + "的歌词";
    else if (!tick.line.empty())
        tick.shown = tick.lastLine = tick.line;
    else if (!lastLine.empty())
        tick.shown = std::string(lastLine);
    else
        tick.shown = std::string(songName);
    return tick;
}

}  // namespace desktop
