#include "media/TagFields.h"
#include "media/TagText.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

using namespace media;

TEST(TagTextTest, FormatMinutesSeconds) {
    const std::pair<long long, const char*> cases[] = {
        {0, "00:00"}, {59, "00:59"}, {60, "01:00"}, {605, "10:05"}, {3600, "60:00"}, {6000, "100:00"}, {-5, "00:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatMinutesSeconds(seconds), text) << seconds;
}

TEST(TagTextTest, WideConversions) {
    EXPECT_EQ(TextToWide("A"), "A\0\0\0"s);
    EXPECT_EQ(TextToWide("中"), "\x2D\x4E\0\0"s);
    EXPECT_EQ(TextToWide(""), "\0\0"s);
    EXPECT_EQ(TextToWide("a\0b"s), "a\0\0\0"s);
    EXPECT_EQ(WideToText("\x2D\x4E\0\0"s), "中");
    EXPECT_EQ(WideToText("A\0\0\0B\0"s), "A");
    EXPECT_EQ(WideToText("A\0B"s), "A");  // odd final byte ignored
    // A surrogate pair is one character; a character ending in 0xFF stays.
    EXPECT_EQ(WideToText("\x3D\xD8\x00\xDE"s), "😀");
    EXPECT_EQ(WideToText("\xFF\x4E"s), "仿");  // U+4EFF
    EXPECT_EQ(WideToText(TextToWide("歌词 😀 ÿ")), "歌词 😀 ÿ");
}

// Text stored with a terminator, in the encoding its format declares: up to
// the terminator, nothing when the bytes are not valid in it.
TEST(TagTextTest, StrictTerminatedConversions) {
    const std::string lone = "\x00\xD8"s;  // a surrogate without its pair
    EXPECT_EQ(Utf8BytesToText("ok\0\xFFtail"s), "ok");
    EXPECT_EQ(Utf8BytesToText("中"), "中");
    EXPECT_EQ(Utf8BytesToText("ok\xFFz"s), std::nullopt);
    EXPECT_EQ(Utf8BytesToText("\xC3("s), std::nullopt);
    EXPECT_EQ(WideBytesToText("\x2D\x4E\0\0"s + lone), "中");
    EXPECT_EQ(WideBytesToText("\x3D\xD8\x00\xDE"s), "😀");
    EXPECT_EQ(WideBytesToText("\xFD\xFF"s), "\uFFFD");  // the character itself
    EXPECT_EQ(WideBytesToText("A\0B"s), "A");
    EXPECT_EQ(WideBytesToText(lone + "A\0"s), std::nullopt);
    EXPECT_EQ(WideBytesToText("A\0\x00\xDC"s), std::nullopt);
    EXPECT_EQ(WideBytesToText("\xFD\xFF"s + lone), std::nullopt);  // U+FFFD beside a lone surrogate
    // Text without a terminator: UTF-16 in either byte order.
    EXPECT_EQ(Utf16BytesToText("\xFF\xFD\xD8\x00"s, true), std::nullopt);
    EXPECT_EQ(Utf16BytesToText("\xFF\xFD\x4E\x2D"s, true), "\uFFFD中");
    EXPECT_EQ(Utf16BytesToText("\x2D\x4E\x41"s, false), "中");  // a trailing odd byte is ignored
    // Names are matched, not shown: there a lone surrogate is replaced.
    EXPECT_EQ(WideToText(lone + "A\0"s), "\uFFFDA");
}

TEST(TagTextTest, PathParts) {
    struct Case {
        const char* path;
        int kind;
        const char* part;
    };
    const Case cases[] = {
        {"D:\\Music\\song.name.mp3", 1, "song.name"},
        {"D:\\Music\\song.name.mp3", 2, "song.name.mp3"},
        {"D:\\Music\\song.name.mp3", 3, "mp3"},
        {"D:\\Music\\song.name.mp3", 4, "D:\\Music"},
        {"D:\\Music\\song.name.mp3", 5, "Music"},
        {"/home/u/音乐/歌.flac", 1, "歌"},
        {"/home/u/音乐/歌.flac", 3, "flac"},
        {"/home/u/音乐/歌.flac", 4, "/home/u/音乐"},
        {"/home/u/音乐/歌.flac", 5, "音乐"},
        {"song", 1, "song"},
        {"song", 3, ""},
        {"song", 4, "song"},
        {"/a.b/c", 3, ""},  // a dot in a folder name is no extension
        {"http://h/a/b.m4a?x=1", 6, "m4a"},
        {"http://h/a/b?x=1.2", 6, ""},
        {"http://h.com/a/b?x=1", 6, ""},
        {"http://h/a/b.mp3", 6, "mp3"},
        {"", 1, ""},
        {"a/b.c", 7, ""},
        {"a/b.c", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPathPart(c.path, c.kind), c.part) << c.path << " kind " << c.kind;
    }
}

TEST(TagTextTest, ClearKeepsWmTrack) {
    TagFields record;
    record.Title = "t";
    record.Reserved = "r";
    record.Picture = "\x89PNG";
    record.WmTrack = "4";
    ClearTagFields(record);
    TagFields expected;
    expected.WmTrack = "4";
    EXPECT_EQ(record, expected);
}

}  // namespace
