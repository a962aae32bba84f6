/*
 * Tests the INI layer at two levels. IniFile parses text into an editable form that serializes
 * back byte for byte and changes only the lines an edit touches. The path-based IniItems functions
 * read and write single items in files on disk, behind a cache that ClearIniCache empties so the
 * next read goes back to disk. The encoding cases cover GBK files, mixed-encoding lines, UTF-16
 * and CR-only line endings, expecting each save to write UTF-8 while every item still reads the
 * same. Further tests check that a failed save leaves the file and cache unchanged, and that
 * concurrent writers lose no item.
 */
#include "base/AtomicFile.h"
#include "base/Files.h"
#include "base/IniFile.h"
#include "base/IniItems.h"
#include "base/Text.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>
#include <vector>

namespace base {
namespace {

using test::TempFolder;

// The sample has an item before any section, padded names and values, and a line without "=". It
// also has keys that differ only in case, a repeated [Orther] section, an [Other] section one
// letter away, and no final line break.
const std::string kSettings =
    "; written by hand\r\n"
    "orphan=before any section\r\n"
    "[Theme]\r\n"
    "Default Color = 16777215 \r\n"
    "Picture=/home/u/背景.jpg\r\n"
    "odd line without equals\r\n"
    "\r\n"
    "[orther]\r\n"
    "Mode=2\r\n"
    "mode=3\r\n"
    "; comment=not an item\r\n"
    "\r\n"
    "[Orther]\r\n"
    "NextPlay=7\r\n"
    "[Other]\r\n"
    "Search=网易";

// Section and key names are trimmed and matched ignoring case. When a name repeats, only the first
// occurrence is searched.
TEST(IniFileTest, ReadsByCaseInsensitiveNamesFirstOneWins) {
    IniFile ini = IniFile::Parse(kSettings);
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"theme", "default color", "16777215"},
        {" THEME ", "Picture", "/home/u/背景.jpg"},
        {"Orther", "MODE", "2"},               // first of two keys
        {"Orther", "NextPlay", std::nullopt},  // lives in the second [Orther]
        {"Other", "Search", "网易"},           // last line without line ending
        {"Other", "Mode", std::nullopt},       // "Other" and "Orther" differ
        {"Orther", "; comment", std::nullopt},
        {"Theme", "odd line without equals", std::nullopt},
        {"", "orphan", std::nullopt},
        {"Missing", "Mode", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.Find(c.section, c.key), c.value);
    }
    // Where Find gives nullopt, Get gives an empty string.
    EXPECT_EQ(ini.Get("Missing", "Mode"), "");
    EXPECT_EQ(ini.Serialize(), kSettings) << "parsing alone must not change a byte";
}

TEST(IniFileTest, EditsChangeOnlyTheirLine) {
    struct Case {
        const char* name;
        std::string original;
        std::function<bool(IniFile&)> edit;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"replace keeps key spelling and other lines", "[A]\r\n; c\r\n Key = 1\r\nx=2\r\n",
         [](IniFile& i) { return i.Set("a", "KEY", "9"); }, "[A]\r\n; c\r\n Key =9\r\nx=2\r\n"},
        {"add key after last item, before blank lines", "[A]\nx=1\n\n[B]\ny=2\n",
         [](IniFile& i) { return i.Set("A", "z", "3"); }, "[A]\nx=1\nz=3\n\n[B]\ny=2\n"},
        {"add key to empty section", "[A]\n[B]\n", [](IniFile& i) { return i.Set("A", "k", ""); }, "[A]\nk=\n[B]\n"},
        {"add section to file without final line break (CRLF kept)", "[A]\r\nx=1",
         [](IniFile& i) { return i.Set("Lyric", "Font", "微软雅黑"); }, "[A]\r\nx=1\r\n[Lyric]\r\nFont=微软雅黑\r\n"},
        {"new file uses LF", "", [](IniFile& i) { return i.Set("Mini", "Left", "10"); }, "[Mini]\nLeft=10\n"},
        {"value cut at line break", "[A]\n", [](IniFile& i) { return i.Set("A", "k", "v\n[Theme]\nPicture=x"); },
         "[A]\nk=v\n"},
        {"invalid UTF-8 value replaced, so the file stays UTF-8", "[A]\n",
         [](IniFile& i) { return i.Set("A", "k", "a\xff"); }, "[A]\nk=a\xEF\xBF\xBD\n"},
        {"bad names refused", "[A]\n",
         [](IniFile& i) {
             // These names contain "]", "=", a leading ";", a line break or invalid UTF-8, or are
             // empty. Any Set that succeeded would change the serialized text, so the unchanged
             // "[A]\n" shows each one that ran wrote nothing.
             return i.Set("A]", "k", "v") || i.Set("A", "k=", "v") || i.Set("A", "", "v") || i.Set("A", ";k", "v") ||
                    i.Set("\n", "k", "v") || i.Set("A", "k\xff", "v");
         },
         "[A]\n"},
        {"delete key", "[A]\nk=1\nk=2\n", [](IniFile& i) { return i.DeleteKey("a", "K"); }, "[A]\nk=2\n"},
        {"delete section", "[A]\nk=1\n; c\n[B]\nj=2\n",
         [](IniFile& i) { return i.DeleteSection("A") && !i.DeleteSection("A"); }, "[B]\nj=2\n"},
        {"BOM kept", "\xEF\xBB\xBF[A]\nk=1\n", [](IniFile& i) { return i.Set("A", "k", "2"); },
         "\xEF\xBB\xBF[A]\nk=2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile ini = IniFile::Parse(c.original);
        // The edit's return value is ignored; only the serialized text is compared.
        c.edit(ini);
        EXPECT_EQ(ini.Serialize(), c.expected);
    }
}

// Settings files as the two programs leave them, both directions. Each
// reads right; the first save writes the whole file in UTF-8 (a GBK file
// keeps its lines, comments and order, now in UTF-8; a line that is valid in
// neither encoding keeps its bytes), and after it and a second save, read
// again from disk, every item still reads right.
TEST(IniItemsTest, GbkAndUtf8FilesReadRightThroughTwoSaves) {
    using enum OwnFileEncoding;
    const std::string utf8Lines = "[Theme]\r\nPicture=/home/用户/背景.jpg\r\n[Other]\r\nSearch=网易\r\n";
    struct Case {
        const char* name;
        std::string file;
        OwnFileEncoding encoding;
        std::vector<std::pair<std::string, std::string>> reads;  // "Section/Key", value
        std::string saved;                                       // after Font is set to 薛之谦
    };
    const std::vector<Case> cases = {
        {"GBK file of the Windows program",
         Utf8ToGbk("; 薛之谦\r\n[Other]\r\nSearch=网易\r\n[Lyric]\r\nFont=小说\r\n[Theme]\r\n"
                   "Picture=/home/u/東風破.jpg\r\n"),
         Gbk,
         {{"Other/Search", "网易"}, {"Lyric/Font", "小说"}, {"Theme/Picture", "/home/u/東風破.jpg"}},
         "; 薛之谦\r\n[Other]\r\nSearch=网易\r\n[Lyric]\r\nFont=薛之谦\r\n[Theme]\r\nPicture=/home/u/東風破.jpg\r\n"},
        {"GBK file with a line valid only as UTF-8",
         Utf8ToGbk("[Other]\r\nSearch=酷狗音乐\r\n[Lyric]\r\nFont=小说\r\nName=演员\r\n") + "Skin=第一行\r\n",
         Gbk,
         {{"Other/Search", "酷狗音乐"}, {"Lyric/Font", "小说"}, {"Lyric/Name", "演员"}, {"Lyric/Skin", "第一行"}},
         "[Other]\r\nSearch=酷狗音乐\r\n[Lyric]\r\nFont=薛之谦\r\nName=演员\r\nSkin=第一行\r\n"},
        {"our file with one stray byte",
         utf8Lines + "[Lyric]\r\nFont=小说\r\nName=Sans\xff\r\n",
         Utf8,
         {{"Theme/Picture", "/home/用户/背景.jpg"}, {"Lyric/Font", "小说"}, {"Lyric/Name", "Sans\xEF\xBF\xBD"}},
         utf8Lines + "[Lyric]\r\nFont=薛之谦\r\nName=Sans\xff\r\n"},
        {"our file with one GBK line",
         utf8Lines + "[Lyric]\r\nFont=小说\r\n" + Utf8ToGbk("Name=周杰伦-東風破") + "\r\n",
         Utf8,
         {{"Other/Search", "网易"}, {"Lyric/Font", "小说"}, {"Lyric/Name", "周杰伦-東風破"}},
         utf8Lines + "[Lyric]\r\nFont=薛之谦\r\nName=周杰伦-東風破\r\n"},
    };
    TempFolder dir;
    const std::string path = dir / "Setting.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each file must hold bytes that are invalid as UTF-8, so there is something for encoding
        // detection to decide on.
        ASSERT_FALSE(IsValidUtf8(c.file));
        ASSERT_TRUE(WriteWholeFile(path, c.file));
        // Parse detects the encoding from the bytes alone.
        EXPECT_EQ(IniFile::Parse(c.file).Encoding(), c.encoding);
        // Checks every listed item, expecting Lyric/Font to equal the given font, which changes
        // across saves.
        auto expectReads = [&](const std::string& font) {
            for (const auto& [item, value] : c.reads) {
                const size_t slash = item.find('/');
                EXPECT_EQ(ReadIniItem(path, item.substr(0, slash), item.substr(slash + 1)),
                          item == "Lyric/Font" ? font : value)
                    << item;
            }
        };
        // Clearing the cache makes the first reads parse the file from disk.
        ClearIniCache();
        expectReads("小说");
        // The value it has already: nothing is written.
        ASSERT_TRUE(WriteIniItem(path, "Lyric", "Font", "小说"));
        // The file must be byte-identical afterwards, so a GBK file is not converted when nothing
        // changes.
        EXPECT_EQ(ReadWholeFile(path), c.file);

        ASSERT_TRUE(WriteIniItem(path, "Lyric", "Font", "薛之谦"));
        EXPECT_EQ(ReadWholeFile(path), c.saved);
        ClearIniCache();
        expectReads("薛之谦");
        // A second save appends the new section with the file's CRLF line ending and keeps
        // everything from the first save.
        ASSERT_TRUE(WriteIniItem(path, "Orther", "Mode", "2"));
        EXPECT_EQ(ReadWholeFile(path), c.saved + "[Orther]\r\nMode=2\r\n");
        ClearIniCache();
        expectReads("薛之谦");
        EXPECT_EQ(ReadIniItem(path, "Orther", "Mode"), "2");
    }
}

// Texts whose bytes are valid both as GBK and as UTF-8: a GBK file made of
// them alone reads as GBK, and a UTF-8 text of that shape the program
// writes reads back as written (the save marks the file UTF-8 with a BOM).
TEST(IniItemsTest, TextsValidInBothEncodingsReadBackAsWritten) {
    TempFolder dir;
    const std::string path = dir / "Setting.ini";
    const std::string gbk = Utf8ToGbk("[Lyric]\r\nFont=小说\r\n");
    // This GBK text is also valid UTF-8, so validity alone cannot tell the two encodings apart.
    ASSERT_TRUE(IsValidUtf8(gbk));
    ASSERT_TRUE(WriteWholeFile(path, gbk));
    ClearIniCache();
    EXPECT_EQ(ReadIniItem(path, "Lyric", "Font"), "小说");
    ASSERT_TRUE(WriteIniItem(path, "Lyric", "Font", "薛之谦"));
    // The save writes the whole file in UTF-8, with no BOM in this case.
    EXPECT_EQ(ReadWholeFile(path), "[Lyric]\r\nFont=薛之谦\r\n");

    // A fresh, pure-ASCII UTF-8 file to write the lookalike value into.
    ASSERT_TRUE(WriteWholeFile(path, "[Lyric]\r\nSize=9\r\n"));
    ClearIniCache();
    const std::string lookalike = "Ѧ֮ǫ";  // GBK's 薛之谦 read as UTF-8
    ASSERT_TRUE(WriteIniItem(path, "Lyric", "Font", lookalike));
    // Two more saves of another item, each followed by a fresh read from disk, check that the
    // lookalike value survives rewrites.
    for (const char* size : {"10", "11"}) {
        ClearIniCache();
        EXPECT_EQ(ReadIniItem(path, "Lyric", "Font"), lookalike);
        ASSERT_TRUE(WriteIniItem(path, "Lyric", "Size", size));
    }
    ClearIniCache();
    EXPECT_EQ(ReadIniItem(path, "Lyric", "Font"), lookalike);
    EXPECT_EQ(ReadIniItem(path, "Lyric", "Size"), "11");
}

// Settings files that used to read wrong: a UTF-8 line among GBK lines, a
// GBK file whose only Chinese is one short value that is valid UTF-8 too,
// a file in UTF-16 and one whose lines end in a CR alone. Each reads right,
// and still does after the program saves an item into it and after a second
// save, read again from disk each time.
TEST(IniItemsTest, OddSettingsFilesReadRightThroughTwoSaves) {
    // Builds UTF-16 bytes: a BOM, then each code unit as two bytes in the chosen order. For
    // example, "[" (unit 0x005B) becomes 00 5B big-endian and 5B 00 little-endian.
    const auto utf16 = [](std::string_view text, bool bigEndian) {
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t unit : Utf8ToUtf16(text)) {
            bytes += static_cast<char>(bigEndian ? unit >> 8 : unit & 0xFF);
            bytes += static_cast<char>(bigEndian ? unit & 0xFF : unit >> 8);
        }
        return bytes;
    };
    using Reads = std::vector<std::pair<std::string, std::string>>;  // "Section/Key", value
    struct Case {
        std::string name;
        std::string file;
        Reads reads;
    };
    std::vector<Case> cases = {
        {"a UTF-8 line among GBK lines",
         Utf8ToGbk("[Other]\r\nSearch=QQ音乐\r\n[Theme]\r\nPicture=/home/u/背景.jpg\r\n[Lyric]\r\n") +
             "Font=微软雅黑\r\n",
         {{"Other/Search", "QQ音乐"}, {"Theme/Picture", "/home/u/背景.jpg"}, {"Lyric/Font", "微软雅黑"}}},
        {"UTF-8 words of other alphabets among GBK lines",
         Utf8ToGbk("[Other]\r\nSearch=网易\r\nDummy=周杰伦\r\n") + "Artist=Björk\r\nCity=Москва\r\n",
         {{"Other/Search", "网易"}, {"Other/Dummy", "周杰伦"}, {"Other/Artist", "Björk"}, {"Other/City", "Москва"}}},
        {"a UTF-16 file",
         utf16("[Lyric]\r\nFont=楷体\r\n[Other]\r\nSearch=网易\r\n", false),
         {{"Lyric/Font", "楷体"}, {"Other/Search", "网易"}}},
        {"a UTF-16 big-endian file", utf16("[Other]\nA=小雪", true), {{"Other/A", "小雪"}}},
        {"lines ending in a CR alone",
         "[Lyric]\rFont=微软雅黑\r[Orther]\rNextPlay=3\r",
         {{"Lyric/Font", "微软雅黑"}, {"Orther/NextPlay", "3"}}},
        {"a GBK file with lines ending in a CR alone",
         Utf8ToGbk("[Lyric]\rFont=楷体\r[Other]\rSearch=网易"),
         {{"Lyric/Font", "楷体"}, {"Other/Search", "网易"}}},
    };
    // Short values whose GBK bytes are also valid UTF-8, so the whole file is valid in both
    // encodings.
    for (const char* value : {"小雪", "一夜", "学校", "一些", "窦靖童", "小说", "谢谢"}) {
        cases.push_back({std::string("a GBK file whose only Chinese is ") + value,
                         Utf8ToGbk("[Lyric]\r\nFont=" + std::string(value) + "\r\nSize=9\r\n"),
                         {{"Lyric/Font", value}, {"Lyric/Size", "9"}}});
    }
    TempFolder dir;
    const std::string path = dir / "Setting.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteWholeFile(path, c.file));
        // The first pass reads before any save, and Mode must read as empty because it does not
        // exist yet. Each later pass saves Mode, checks the file on disk is now valid UTF-8, and
        // rereads every item.
        for (const char* mode : {"", "2", "3"}) {
            if (*mode != '\0') {
                ASSERT_TRUE(WriteIniItem(path, "Orther", "Mode", mode));
                EXPECT_TRUE(IsValidUtf8(ReadWholeFile(path)));
            }
            ClearIniCache();
            for (const auto& [item, value] : c.reads) {
                const size_t slash = item.find('/');
                EXPECT_EQ(ReadIniItem(path, item.substr(0, slash), item.substr(slash + 1)), value) << item;
            }
            EXPECT_EQ(ReadIniItem(path, "Orther", "Mode"), mode);
        }
    }
}

TEST(IniItemsTest, ReadWriteByPath) {
    TempFolder dir;
    const std::string path = dir / "Setting.ini";
    EXPECT_EQ(ReadIniItem(path, "Orther", "Mode"), "");
    EXPECT_EQ(FindIniItem(path, "Orther", "Mode"), std::nullopt);
    // A lookup on a missing file must find nothing and leave no file behind.
    EXPECT_FALSE(PathExists(path)) << "reading must not create the file";

    ASSERT_TRUE(WriteIniItem(path, "Orther", "Mode", "3"));
    ASSERT_TRUE(WriteIniItem(path, "Download", "Location", ""));
    EXPECT_EQ(ReadIniItem(path, "orther", "mode"), "3");
    EXPECT_EQ(FindIniItem(path, "Download", "Location"), std::optional<std::string>(""));
    // A new file uses LF, and sections appear in the order they were first written.
    EXPECT_EQ(ReadWholeFile(path), "[Orther]\nMode=3\n[Download]\nLocation=\n");

    // Someone else rewrites the file: the next read sees it.
    ASSERT_TRUE(WriteWholeFile(path, "[Orther]\r\nMode=1\r\n"));
    // There is no ClearIniCache here, so the cache itself must notice the change on disk.
    EXPECT_EQ(ReadIniItem(path, "Orther", "Mode"), "1");
    ASSERT_TRUE(WriteIniItem(path, "Orther", "NextPlay", "12"));
    // The new key takes the file's existing CRLF ending.
    EXPECT_EQ(ReadWholeFile(path), "[Orther]\r\nMode=1\r\nNextPlay=12\r\n");

    EXPECT_TRUE(DeleteIniKey(path, "Orther", "Mode"));
    EXPECT_FALSE(DeleteIniKey(path, "Orther", "Mode"));
    // The section name matches ignoring case. Removing the only section leaves an empty file.
    EXPECT_TRUE(DeleteIniSection(path, "orther"));
    EXPECT_EQ(ReadWholeFile(path), "");
}

// The settings file as another tool left it: one line that is not UTF-8.
// Saving another item keeps every other line byte for byte, writes that
// line in UTF-8, and the Chinese values still read right afterwards.
TEST(IniItemsTest, OneInvalidLineSpoilsNothingThroughASave) {
    TempFolder dir;
    const std::string path = dir / "Setting.ini";
    const std::string original =
        "[Theme]\r\nPicture=/home/用户/图片/背景.png\r\nSkin=粉色主题\r\n[Lyric]\r\nFont=" + Utf8ToGbk("楷体") +
        "\r\n[Download]\r\nLocation=/home/用户/音乐/\r\n";
    ASSERT_TRUE(WriteWholeFile(path, original));
    EXPECT_EQ(ReadIniItem(path, "Theme", "Skin"), "粉色主题");
    EXPECT_EQ(ReadIniItem(path, "Lyric", "Font"), "楷体");

    ASSERT_TRUE(WriteIniItem(path, "Orther", "NextPlay", "3"));
    std::string saved = original;
    // The expected file is the original with only the GBK bytes of the font replaced by its UTF-8
    // bytes, every other byte the same.
    saved.replace(saved.find(Utf8ToGbk("楷体")), Utf8ToGbk("楷体").size(), "楷体");
    EXPECT_EQ(ReadWholeFile(path), saved + "[Orther]\r\nNextPlay=3\r\n");
    ClearIniCache();
    EXPECT_EQ(ReadIniItem(path, "Theme", "Picture"), "/home/用户/图片/背景.png");
    EXPECT_EQ(ReadIniItem(path, "Download", "Location"), "/home/用户/音乐/");
    EXPECT_EQ(ReadIniItem(path, "Lyric", "Font"), "楷体");
}

TEST(IniItemsTest, FailedSaveLeavesFileAndCacheUnchanged) {
    TempFolder dir;
    const std::string path = dir / "Setting.ini";
    const std::string gbk = Utf8ToGbk("[Theme]\r\nPicture=背景图.png\r\n");
    ASSERT_FALSE(IsValidUtf8(gbk));
    ASSERT_TRUE(WriteWholeFile(path, gbk));
    // The mode is set to 0600 so the later successful save can be checked for keeping it.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);

    // Setting the value it already has writes nothing: the GBK file stays.
    ASSERT_TRUE(WriteIniItem(path, "theme", "picture", "背景图.png"));
    EXPECT_EQ(ReadWholeFile(path), gbk);

    // The save fails partway. The GBK bytes on disk, the cached value and the single folder entry
    // must all stay as they were.
    FailWritesAfterForTesting(5);
    EXPECT_FALSE(WriteIniItem(path, "Theme", "Picture", ""));
    FailWritesAfterForTesting(-1);
    EXPECT_EQ(ReadWholeFile(path), gbk);
    EXPECT_EQ(ReadIniItem(path, "Theme", "Picture"), "背景图.png");
    EXPECT_EQ(dir.EntryCount(), 1u);

    // With failures switched off, the same save succeeds and rewrites the file in UTF-8.
    ASSERT_TRUE(WriteIniItem(path, "Theme", "Picture", ""));
    EXPECT_EQ(ReadWholeFile(path), "[Theme]\r\nPicture=\r\n");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A save into a missing folder fails instead of creating the folder.
    EXPECT_FALSE(WriteIniItem(dir / "no/folder/Setting.ini", "A", "k", "v"));
}

// Four threads each write ten keys into their own section of the same file. If writers overlapped
// without coordination, one could drop another's item. The final reads, after clearing the cache,
// check all 40 items from disk.
TEST(IniItemsTest, ConcurrentWritersKeepEveryItem) {
    TempFolder dir;
    const std::string path = dir / "Setting.ini";
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                WriteIniItem(path, "S" + std::to_string(t), "k" + std::to_string(i), std::to_string(i));
            }
        });
    }
    for (auto& th : threads) th.join();
    ClearIniCache();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(ReadIniItem(path, "S" + std::to_string(t), "k" + std::to_string(i)), std::to_string(i));
        }
    }
}

}  // namespace
}  // namespace base
