// The lines of an LRC text for the lyrics page: words and times, the line
// sung at a second, and the lines a page of a few rows shows.
#include <gtest/gtest.h>

#include "player/LyricSheet.h"

namespace player {
namespace {

TEST(LyricSheet, LinesKeepTheirWordsAndTheSecondsOfTheirTimeTags) {
    const std::vector<LyricLine> lines = ParseLyricSheet(
        "[ti:晴天]\r\n[ar:周杰伦]\r\n[00:01.20]故事的小黄花\r\n\r\n[00:12.00][01:40:50]从出生那年\n"
        "没有时间的一行\n[00:20]x]y\n[03:7.0]坏标签\n[5:00.xx]分数不是数字\n[00:21.00]\n[00:22.00]末行");
    const std::vector<LyricLine> expected = {
        {"故事的小黄花", {1}}, {"从出生那年", {12, 100}}, {"没有时间的一行", {}}, {"x]y", {20}},
        {"坏标签", {187}},     {"分数不是数字", {}},      {"末行", {22}},
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, expected[i].text) << i;
        EXPECT_EQ(lines[i].seconds, expected[i].seconds) << i;
    }
    EXPECT_TRUE(ParseLyricSheet("").empty());
    EXPECT_TRUE(ParseLyricSheet("[ti:x]\n[00:01.00]\n").empty());
}

TEST(LyricSheet, TimeTexts) {
    const std::pair<const char*, int> cases[] = {
        {"00:00", 0}, {"00:20", 20}, {"01:05", 65}, {"65:07", 3907}, {"3:7", 187},
        {"", -1},     {"0020", -1},  {"aa:bb", -1}, {"00:100", -1},  {"999999:00", -1},
    };
    for (auto [text, seconds] : cases) EXPECT_EQ(SecondsOfTimeText(text), seconds) << text;
}

TEST(LyricSheet, TheLineSungIsTheOneOfTheLatestTagSoFar) {
    // Written out of time order, one line sung twice, and two lines in one
    // second: the one written later wins, as on the desktop lyrics.
    const std::vector<LyricLine> lines =
        ParseLyricSheet("[00:05.00]A\n[00:10.00][00:30.00]B\n[00:20.00]C\n[01:05.10]D\n[01:05.90]E\n无时间");
    const std::pair<int, int> cases[] = {{0, -1}, {4, -1}, {5, 0},  {9, 0},  {10, 1}, {19, 1},
                                         {20, 2}, {29, 2}, {30, 1}, {64, 1}, {65, 4}, {999, 4}};
    for (auto [second, line] : cases) EXPECT_EQ(CurrentLyricLine(lines, second), line) << second;
    EXPECT_EQ(CurrentLyricLine(ParseLyricSheet("无时间\n的歌词"), 30), -1);
    EXPECT_EQ(CurrentLyricLine({}, 30), -1);
}

TEST(LyricSheet, PageKeepsTheSungLineInTheMiddleRow) {
    struct Case {
        size_t lines;
        int current;
        size_t rows;
        size_t first, count;
    } cases[] = {
        {60, 19, 11, 14, 11},                                             // line 20 in the middle row
        {60, -1, 11, 0, 11},                                              // nothing sung yet: the top
        {60, 3, 11, 0, 11},                                               // near the top: no room above
        {60, 5, 11, 0, 11},   {60, 6, 11, 1, 11},  {60, 59, 11, 49, 11},  // the end: no empty rows below
        {60, 54, 11, 49, 11}, {11, 10, 11, 0, 11}, {4, 2, 11, 0, 4},      // a short lyric whole
        {0, -1, 11, 0, 0},    {60, 30, 1, 30, 1},
    };
    for (const Case& c : cases) {
        const LyricPageWindow shown = LyricPageWindowAt(c.lines, c.current, c.rows);
        EXPECT_EQ(shown.first, c.first) << c.lines << " " << c.current;
        EXPECT_EQ(shown.count, c.count) << c.lines << " " << c.current;
    }
}

}  // namespace
}  // namespace player
