/*
 * Checks how play-list files are written and read: the fixed header, one row per entry, and the
 * loader's handling of GBK, UTF-8, UTF-16 and mixed files, CR-only line ends, loose hand-edited
 * lines and wrong headers. Tests that touch the disk run inside a TempHome, so PlaylistFilePath()
 * lands in a throwaway folder. Saving must keep every field, write the same bytes on a second
 * save, leave the old file whole when writing fails, and unloadable files are moved aside under
 * numbered .bad names.
 */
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

// Kept as std::string so the tests can append rows with +.
const std::string kHeader(kPlaylistFileHeader);

TEST(PlaylistFile, EmptyListIsTheHeaderAlone) {
    // The header alone has no trailing line break; parsing it gives a present but empty list,
    // which differs from a failed load.
    EXPECT_EQ(FormatPlaylistFile({}), kHeader);
    auto entries = ParsePlaylistFile(kHeader);
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries->empty());
}

// Each row is preceded by CR LF, so the text never ends in a line break; the number is the 1-based
// position padded to three characters, and empty fields still leave their separators, as in "b||".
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
    // The saved bytes are read back raw and parsed, so the comparison covers the whole write and
    // read path.
    ASSERT_TRUE(WritePlaylistFile(PlaylistFilePath(), rows));
    auto loaded = ParsePlaylistFile(ReadBytes(PlaylistFilePath()));
    ASSERT_TRUE(loaded);
    // A path holding "|" comes back whole, so the loader cannot treat the path as simply the text
    // before the first separator.
    EXPECT_EQ(*loaded, rows);
}

TEST(PlaylistFile, FieldsCannotSplitTheLine) {
    std::vector<PlaylistEntry> rows = {{"/m/a.mp3", "AC|DC-Back\r\nIn", "03:00", "真"},
                                       {"/m/bad\nname.mp3", "dropped", "", ""}};
    // A "|" in a name becomes a full-width bar and CR LF become two spaces, so no name adds a
    // field or a line; the path holding a newline has no such rewrite and its whole row is
    // dropped.
    const std::string text = FormatPlaylistFile(rows);
    EXPECT_EQ(text, kHeader + "\r\n/m/a.mp3|  1|AC｜DC-Back  In|03:00|真");
    auto loaded = ParsePlaylistFile(text);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1u);
    EXPECT_EQ((*loaded)[0].name, "AC｜DC-Back  In");
}

// Turns UTF-8 test text into GBK bytes so cases can build files as the other program writes them.
std::string Gbk(std::string_view utf8) { return base::Utf8ToGbk(utf8); }

// Play lists as the two programs leave them, both directions. The header
// tells the file's encoding; a row that is not valid in it is read in the
// other, and split after decoding ("東" is 96 7C in GBK); lines end at CR LF
// or a CR alone, and a UTF-16 file reads as the text it holds. Each reads right,
// and reads the same after a save, after a row is added and after a second
// save (which writes the same bytes).
TEST(PlaylistFile, GbkAndUtf8FilesReadRightThroughTwoSaves) {
    const struct {
        const char* name;
        std::string file;
        std::vector<PlaylistEntry> entries;
    } cases[] = {
        {"GBK file of the Windows program (hand-edited number, \"|\" in a name)",
         Gbk(kHeader + "\r\nC:\\音乐\\a.mp3| 77|周杰伦-東風破|04:29|真"
                       "\r\nC:\\東風破\\b.mp3|  2|A|B-C|03:00|真"
                       "\r\nC:\\音乐\\小说.mp3|  3|薛之谦-演员|04:21|真"
                       "\r\nC:\\音乐\\c.wma|  4|c||"),
         {{"C:\\音乐\\a.mp3", "周杰伦-東風破", "04:29", "真"},
          {"C:\\東風破\\b.mp3", "A｜B-C", "03:00", "真"},
          {"C:\\音乐\\小说.mp3", "薛之谦-演员", "04:21", "真"},
          {"C:\\音乐\\c.wma", "c", "", ""}}},
        {"GBK file with a row valid only as UTF-8",
         Gbk(kHeader + "\r\nC:\\音乐\\a.mp3|  1|周杰伦-東風破|04:29|真") + "\r\n/m/第一行.mp3|  2|第一行|01:00|真",
         {{"C:\\音乐\\a.mp3", "周杰伦-東風破", "04:29", "真"}, {"/m/第一行.mp3", "第一行", "01:00", "真"}}},
        {"our file with a row of another program in GBK (its path keeps its bytes)",
         kHeader + "\r\n/m/a.mp3|  1|薛之谦-演员|04:29|真\r\n" + Gbk("/m/東風破.mp3|  2|周杰伦-東風破|04:00|真") +
             "\r\n/m/c.mp3|  3|小说|03:00|真",
         {{"/m/a.mp3", "薛之谦-演员", "04:29", "真"},
          {"/m/" + Gbk("東風破") + ".mp3", "周杰伦-東風破", "04:00", "真"},
          {"/m/c.mp3", "小说", "03:00", "真"}}},
        {"our file: a path that is not UTF-8 keeps its bytes, fields of a mixed row are read alone",
         kHeader + "\r\n/m/" + Gbk("東風破") + ".mp3|  1|周杰伦-東風破|04:00|真" + "\r\n/m/" + Gbk("老歌") +
             ".mp3|  2|" + Gbk("陈奕迅-十年") + "|03:25|真" + "\r\n/m/x.mp3|  3|名字\xff|01:00|真",
         {{"/m/" + Gbk("東風破") + ".mp3", "周杰伦-東風破", "04:00", "真"},
          {"/m/" + Gbk("老歌") + ".mp3", "陈奕迅-十年", "03:25", "真"},
          {"/m/x.mp3", "名字\xEF\xBF\xBD", "01:00", "真"}}},
        {"our file with GBK rows where 東 stands before a separator",
         kHeader + "\r\n/m/a.mp3|  1|a|01:00|真\r\n" + Gbk("/m/b.mp3|  2|Love東|04:00|") + "\r\n" +
             Gbk("/m/東京/東.mp3|  3|東||"),
         {{"/m/a.mp3", "a", "01:00", "真"},
          {"/m/b.mp3", "Love東", "04:00", ""},
          {Gbk("/m/東京/東.mp3"), "東", "", ""}}},
        {"GBK file with a row certainly UTF-8 that is valid GBK too",
         Gbk(kHeader + "\r\nC:\\音乐\\a.mp3|  1|周杰伦-東風破|04:29|真") + "\r\n/m/微软.mp3|  2|微软雅黑||",
         {{"C:\\音乐\\a.mp3", "周杰伦-東風破", "04:29", "真"}, {"/m/微软.mp3", "微软雅黑", "", ""}}},
        {"lines ending in a CR alone",
         kHeader + "\r/m/a.mp3|  1|a|01:00|真\r/m/b.mp3|  2|b||\r",
         {{"/m/a.mp3", "a", "01:00", "真"}, {"/m/b.mp3", "b", "", ""}}},
        {"GBK file with lines ending in a CR alone",
         Gbk(kHeader + "\rC:\\音乐\\a.mp3|  1|周杰伦-東風破|04:29|真\rC:\\b.mp3|  2|小说||"),
         {{"C:\\音乐\\a.mp3", "周杰伦-東風破", "04:29", "真"}, {"C:\\b.mp3", "小说", "", ""}}},
        {"a UTF-16 file",
         "\xFF\xFE" + base::Utf8ToUtf16LeBytes(kHeader + "\r\n/m/東.mp3|  1|周杰伦-東風破|04:29|真"),
         {{"/m/東.mp3", "周杰伦-東風破", "04:29", "真"}}},
    };
    // One folder serves all cases; each case overwrites the same file.
    TempHome home;
    const std::string path = PlaylistFilePath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // First the raw file, then the same entries after a save, then with an added non-ASCII row
        // after a second save.
        EXPECT_EQ(ParsePlaylistFile(c.file), c.entries);
        ASSERT_TRUE(WritePlaylistFile(path, c.entries));
        EXPECT_EQ(ParsePlaylistFile(ReadBytes(path)), c.entries);
        std::vector<PlaylistEntry> more = c.entries;
        more.push_back({"/m/新歌.mp3", "小说-東風破", "01:00", "真"});
        ASSERT_TRUE(WritePlaylistFile(path, more));
        const std::string saved = ReadBytes(path);
        const auto loaded = ParsePlaylistFile(saved);
        EXPECT_EQ(loaded, more);
        // The check on loaded guards the dereference when the parse failed.
        ASSERT_TRUE(loaded && WritePlaylistFile(path, *loaded));
        // After one save the format is stable: saving what was loaded writes identical bytes.
        EXPECT_EQ(ReadBytes(path), saved);
    }
}

TEST(PlaylistFile, LooseLinesOfHandEditedFiles) {
    // A bare path gives an entry with empty fields, a blank line is skipped, a row with too few
    // fields keeps only its path, a lone LF also ends a line, and an unpadded number is accepted.
    auto loaded = ParsePlaylistFile(kHeader + "\r\n/m/a.mp3\r\n\r\n/m/b.mp3|  2|b\n/m/c.mp3|3|c|01:00|真\r\n");
    ASSERT_TRUE(loaded);
    std::vector<PlaylistEntry> expected = {
        {"/m/a.mp3", "", "", ""}, {"/m/b.mp3", "", "", ""}, {"/m/c.mp3", "c", "01:00", "真"}};
    EXPECT_EQ(*loaded, expected);
}

TEST(PlaylistFile, WrongHeaderFailsToLoad) {
    // The header must start at the very first byte: an empty file, another header, or a leading CR
    // LF or space all fail.
    for (const std::string& bytes : {std::string(), std::string("[other]\r\n/m/a.mp3|1|a||"),
                                     std::string("\r\n") + kHeader, std::string(" ") + kHeader}) {
        EXPECT_FALSE(ParsePlaylistFile(bytes)) << bytes;
    }
}

TEST(PlaylistFile, UnloadableFileIsMovedAsideNotOverwritten) {
    TempHome home;
    const std::string path = PlaylistFilePath();
    WriteBytes(path, "garbage 1");
    // The returned name is where the file went; a second bad file takes .bad2 because .bad already
    // exists, so neither copy is overwritten.
    EXPECT_EQ(MoveUnloadableAside(path), path + ".bad");
    WriteBytes(path, "garbage 2");
    EXPECT_EQ(MoveUnloadableAside(path), path + ".bad2");
    EXPECT_EQ(ReadBytes(path + ".bad"), "garbage 1");
    EXPECT_EQ(ReadBytes(path + ".bad2"), "garbage 2");
    // The original path no longer exists after the move.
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
    // Makes writes fail partway through the new save; -1 turns the failure off again before the
    // file is checked.
    base::FailWritesAfterForTesting(10);
    EXPECT_FALSE(WritePlaylistFile(PlaylistFilePath(), {{"/m/b.mp3", "b", "", ""}, {"/m/c.mp3", "c", "", ""}}));
    base::FailWritesAfterForTesting(-1);
    // Getting the old entries back shows the failed save neither truncated nor replaced the file.
    EXPECT_EQ(ParsePlaylistFile(test::ReadBytes(PlaylistFilePath())), old);
}

}  // namespace
}  // namespace player
