#include "player/PlaylistFile.h"

#include "PlayerTestSupport.h"
#include "base/AtomicFile.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <fstream>

namespace player {
namespace {

using test::ReadBytes;
using test::TempHome;
using test::WriteBytes;

const std::string kHeader(kPlaylistFileHeader);

TEST(PlaylistFile, EmptyListIsTheHeaderAlone) {
    EXPECT_EQ(FormatPlaylistFile({}), kHeader);
    auto entries = ParsePlaylistFile(kHeader);
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries->empty());
}

TEST(PlaylistFile, WritesRowsAfterCrLfWithNumbersFromPositions) {
    std::vector<PlaylistEntry> rows = {{"/m/a.mp3", "歌手-歌名", "04:05", "真"}, {"/m/b.flac", "b", "", ""}};
    EXPECT_EQ(FormatPlaylistFile(rows), kHeader +
                                            "\r\n/m/a.mp3|  1|歌手-歌名|04:05|真"
                                            "\r\n/m/b.flac|  2|b||");
}

TEST(PlaylistFile, RoundTripKeepsEveryFieldAndOddPaths) {
    TempHome home;
    std::vector<PlaylistEntry> rows = {
        {"/m/a.mp3", "A-T", "04:05", "真"},
        {"/m/pipe|in|path.mp3", "x", "75:03", "真"},       // "|" is legal in a Linux path
        {"/m/\xff\xfe-latin1.mp3", "raw", "00:01", "真"},  // not UTF-8: bytes kept
        {"/m/new.ogg", "new", "", ""},
    };
    ASSERT_TRUE(WritePlaylistFile(PlaylistFilePath(), rows));
    auto loaded = ParsePlaylistFile(ReadBytes(PlaylistFilePath()));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, rows);
}

TEST(PlaylistFile, FieldsCannotSplitTheLine) {
    std::vector<PlaylistEntry> rows = {{"/m/a.mp3", "AC|DC-Back\r\nIn", "03:00", "真"},
                                       {"/m/bad\nname.mp3", "dropped", "", ""}};
    const std::string text = FormatPlaylistFile(rows);
    EXPECT_EQ(text, kHeader + "\r\n/m/a.mp3|  1|AC｜DC-Back  In|03:00|真");
    auto loaded = ParsePlaylistFile(text);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1u);
    EXPECT_EQ((*loaded)[0].name, "AC｜DC-Back  In");
}

TEST(PlaylistFile, ReadsGbkFileOfTheWindowsProgram) {
    // As the Windows program writes it: GBK, CR LF, no trailing line break,
    // hand-edited numbers, and a "|" its worker let into a name.
    const std::string windows = base::Utf8ToGbk(kHeader +
                                                "\r\nC:\\音乐\\a.mp3| 77|周杰伦-晴天|04:29|真"
                                                "\r\nC:\\音乐\\b.mp3|  2|A|B-C|03:00|真"
                                                "\r\nC:\\音乐\\c.wma|  3|c||");
    auto loaded = ParsePlaylistFile(windows);
    ASSERT_TRUE(loaded);
    std::vector<PlaylistEntry> expected = {{"C:\\音乐\\a.mp3", "周杰伦-晴天", "04:29", "真"},
                                           {"C:\\音乐\\b.mp3", "A｜B-C", "03:00", "真"},
                                           {"C:\\音乐\\c.wma", "c", "", ""}};
    EXPECT_EQ(*loaded, expected);
}

// Our own file with lines another program added: a name in GBK reads as
// GBK, a path in GBK stays bytes, and the UTF-8 names around them are kept.
TEST(PlaylistFile, OwnFileReadsEachFieldAsUtf8OrGbk) {
    const std::string file = kHeader + "\r\n/m/a.mp3|  1|周杰伦-晴天|04:29|真" + "\r\n/m/b.mp3|  2|" +
                             base::Utf8ToGbk("陈奕迅-十年") + "|03:25|真" + "\r\n/m/" + base::Utf8ToGbk("老歌") +
                             ".mp3|  3|邓丽君-甜蜜蜜|03:30|真";
    auto loaded = ParsePlaylistFile(file);
    ASSERT_TRUE(loaded);
    std::vector<PlaylistEntry> expected = {{"/m/a.mp3", "周杰伦-晴天", "04:29", "真"},
                                           {"/m/b.mp3", "陈奕迅-十年", "03:25", "真"},
                                           {"/m/" + base::Utf8ToGbk("老歌") + ".mp3", "邓丽君-甜蜜蜜", "03:30", "真"}};
    EXPECT_EQ(*loaded, expected);
}

TEST(PlaylistFile, LooseLinesOfHandEditedFiles) {
    auto loaded = ParsePlaylistFile(kHeader + "\r\n/m/a.mp3\r\n\r\n/m/b.mp3|  2|b\n/m/c.mp3|3|c|01:00|真\r\n");
    ASSERT_TRUE(loaded);
    std::vector<PlaylistEntry> expected = {
        {"/m/a.mp3", "", "", ""}, {"/m/b.mp3", "", "", ""}, {"/m/c.mp3", "c", "01:00", "真"}};
    EXPECT_EQ(*loaded, expected);
}

TEST(PlaylistFile, WrongHeaderFailsToLoad) {
    for (const std::string& bytes : {std::string(), std::string("[other]\r\n/m/a.mp3|1|a||"),
                                     std::string("\r\n") + kHeader, std::string(" ") + kHeader}) {
        EXPECT_FALSE(ParsePlaylistFile(bytes)) << bytes;
    }
}

TEST(PlaylistFile, UnloadableFileIsMovedAsideNotOverwritten) {
    TempHome home;
    const std::string path = PlaylistFilePath();
    WriteBytes(path, "garbage 1");
    EXPECT_EQ(MoveUnloadableAside(path), path + ".bad");
    WriteBytes(path, "garbage 2");
    EXPECT_EQ(MoveUnloadableAside(path), path + ".bad2");
    EXPECT_EQ(ReadBytes(path + ".bad"), "garbage 1");
    EXPECT_EQ(ReadBytes(path + ".bad2"), "garbage 2");
    EXPECT_FALSE(std::ifstream(path).good());
}

}  // namespace
}  // namespace player

namespace player {
namespace {

TEST(PlaylistFile, FailedSaveLeavesTheOldFileWhole) {
    test::TempHome home;
    const std::vector<PlaylistEntry> old = {{"/m/a.mp3", "a", "01:00", "真"}};
    ASSERT_TRUE(WritePlaylistFile(PlaylistFilePath(), old));
    base::FailWritesAfterForTesting(10);
    EXPECT_FALSE(WritePlaylistFile(PlaylistFilePath(), {{"/m/b.mp3", "b", "", ""}, {"/m/c.mp3", "c", "", ""}}));
    base::FailWritesAfterForTesting(-1);
    EXPECT_EQ(ParsePlaylistFile(test::ReadBytes(PlaylistFilePath())), old);
}

}  // namespace
}  // namespace player
