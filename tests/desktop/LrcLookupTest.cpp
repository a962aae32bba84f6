// Finding the line for a second in an LRC text, and what each lyric clock
// tick shows.
#include "desktop/LrcLookup.h"

#include <gtest/gtest.h>

namespace {

using desktop::FindLrcLineAtTime;
using desktop::NextLyricTick;
using desktop::TextAfterLast;

// Each case reads the text after the last marker. A start of 0 searches the whole text. Any other
// start counts only markers that begin before it, so start 3 skips the "]" at index 3 and the one
// at index 1 gives "b]c". A marker that is missing, empty or longer than the text gives "". Case
// is ignored only when asked, and a multibyte text around the marker comes back whole.
TEST(TextAfterLast, TakesTheTextAfterTheLastOccurrenceBeforeStart) {
    struct Case {
        const char* text;
        const char* marker;
        size_t start;
        bool ignoreCase;
        const char* expected;
    } cases[] = {
        {"a]b]c", "]", 0, false, "c"},  {"a]b]c", "]", 3, false, "b]c"},  // the "]" at 4 begins after position 3
        {"a]b]c", "]", 4, false, "c"},  {"abc", "x", 0, false, ""},      {"abc", "", 0, false, ""},
        {"ab", "abc", 0, false, ""},    {"xTAGy", "tag", 0, false, ""},  {"xTAGy", "tag", 0, true, "y"},
        {"歌]词", "]", 0, false, "词"},
    };
    // The streamed text, marker and start name the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(TextAfterLast(c.text, c.marker, c.start, c.ignoreCase), c.expected)
            << c.text << " / " << c.marker << " @" << c.start;
}

TEST(FindLrcLineAtTime, FindsTheLineOfTheWholeSecond) {
    // The text holds metadata tags, a time inside the words, two tags on one line, two lines in
    // the same second and a three-digit minute. Each line keeps its "\r\n", which comes back with
    // the found line.
    const std::string lrc =
        "[ti:01:05 live]\r\n"
        "[ar:歌手]\r\n"
        "[00:00.50]开始\r\n"
        "[00:10.00]call at 01:05\r\n"
        "[00:12.00][00:40.00]合唱\r\n"
        "[01:05.10]A\r\n"
        "[01:05.90]B\r\n"
        "[101:05.00]late\r\n";
    // A time "mm:ss" matches a tag by its whole second, so "01:05" matches both [01:05.10] and
    // [01:05.90]. A time that no tag has, or an empty time, gives "".
    struct Case {
        const char* time;
        const char* expected;
    } cases[] = {
        {"00:00", "开始\r\n"},                          // also what a stop shows again
        {"00:10", "call at 01:05\r\n"}, {"00:12", ""},  // a tag followed at once by another tag
        {"00:40", "合唱\r\n"},          {"01:05", "B\r\n"},  // the later tag wins; "01:05" in words or in [ti:] does not match
        {"101:05", "late\r\n"},         {"00:11", ""},      {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FindLrcLineAtTime(c.time, lrc), c.expected) << c.time;
    // Empty lyrics give "" for any time.
    EXPECT_EQ(FindLrcLineAtTime("00:01", ""), "");
    // A tag without hundredths still matches, and a last line without a line break comes back as
    // it is.
    EXPECT_EQ(FindLrcLineAtTime("00:01", "[00:01]x"), "x");
}

TEST(NextLyricTick, ChoosesLineLastLineSongNameOrNoLyricsText) {
    const std::string lrc = "[00:01.00]第一行\n[00:05.00][00:09.00]第二行\n";
    struct Case {
        const char* name;
        const char* time;
        std::string lrc;
        const char* lastBefore;
        const char* line;
        const char* shown;
        const char* lastAfter;
    } cases[] = {
        {"line found", "00:01", lrc, "", "第一行\n", "第一行\n", "第一行\n"},
        {"no line keeps the last", "00:03", lrc, "第一行\n", "", "第一行\n", "第一行\n"},
        {"empty line keeps the last", "00:05", lrc, "旧的\n", "", "旧的\n", "旧的\n"},
        {"before the first line", "00:00", lrc, "", "", "歌手-歌名", ""},
        {"last song's line stays", "00:00", lrc, "上一首\n", "", "上一首\n", "上一首\n"},
        {"no lyrics", "00:01", "", "上一首\n", "", "暂无 歌手-歌名的歌词", "上一首\n"},
    };
    for (const Case& c : cases) {
        // lastBefore is the last line carried in from the previous tick. The tick gives the line
        // found, what is shown and the new last line. When no line is found, or the found line is
        // empty, the shown text is the last line. If there is no last line, it is the song name.
        // With no lyrics at all, the shown text is "暂无 <song>的歌词" and the last line is left
        // untouched.
        const desktop::LyricTick tick = NextLyricTick(c.time, c.lrc, "歌手-歌名", c.lastBefore);
        EXPECT_EQ(tick.line, c.line) << c.name;
        EXPECT_EQ(tick.shown, c.shown) << c.name;
        EXPECT_EQ(tick.lastLine, c.lastAfter) << c.name;
    }
}

}  // namespace
