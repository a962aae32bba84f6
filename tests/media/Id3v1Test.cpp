#include "media/Id3v1.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

using namespace media;
using media::test::ReadFile;
using media::test::TempDir;
using media::test::WriteFile;

// A 128-byte block from its parts (texts as raw bytes, padded with zeros).
std::string Block(std::string title, std::string comment30, int b125, int b126, int genre) {
    std::string block = "TAG";
    title.resize(30, '\0');
    block += title;
    block += std::string(30, '\0');  // artist
    block += std::string(30, '\0');  // album
    block += "1999";
    comment30.resize(28, '\0');
    block += comment30;
    block += static_cast<char>(b125);
    block += static_cast<char>(b126);
    block += static_cast<char>(genre);
    return block;
}

TEST(Id3v1Test, ParsesFields) {
    struct Case {
        const char* name;
        std::string block;
        std::string title, comment, track, genre;
    };
    const Case cases[] = {
        {"zero padded", Block("Abcd", "note", 0, 7, 13), "Abcd", "note", "7", "Pop"},
        {"space padded, no track", Block("  Abcd    ", "", 0, 0, 0), "Abcd", "", "", "Blues"},
        {"gbk text", Block("\xD6\xD0\xCE\xC4", "", 0, 1, 147), "中文", "", "1", "Synthpop"},
        // Bytes that are neither GBK nor UTF-8 read as Windows-1252, as
        // lame's Latin-1 fields: every byte shows.
        {"not gbk", Block("A\xFE\xFF", "", 0, 1, 147), "Aþÿ", "", "1", "Synthpop"},
        {"latin-1", Block("Beyonc\xE9", "Bj\xF6rk", 0, 1, 147), "Beyoncé", "Björk", "1", "Synthpop"},
        {"utf-8", Block("\xE4\xB9\x85\xE7\x9F\xB3\xE8\xAD\xB2", "", 0, 1, 147), "久石譲", "", "1", "Synthpop"},
        // 81 84 is a character; the bytes of U+FFFD after it lack their first.
        {"cut short", Block("\x81\x84\x31\xA4\x37", "", 0, 1, 147), "\u0081„1¤7", "", "1", "Synthpop"},
        // GB18030's U+FFFD itself: no text, so Windows-1252.
        {"U+FFFD itself", Block("\x84\x31\xA4\x37", "", 0, 1, 147), "„1¤7", "", "1", "Synthpop"},
        // Padded with spaces to its end, a field was not cut: its last
        // bytes are characters, not half of one.
        {"space padded after a sign", Block("Anna\xF0\x85" + std::string(24, ' '), "", 0, 1, 147), "Annað…", "", "1",
         "Synthpop"},
        // Byte 125 not zero: a 30-byte comment and no track.
        {"v1.0 comment", Block("T", std::string(28, 'c'), 'd', 'e', 255), "T", std::string(28, 'c') + "de", "keep",
         "keep"},
    };
    for (const auto& c : cases) {
        TagFields record;
        record.Track = "keep";
        record.Genre = "keep";
        record.Lyrics = "untouched";
        ASSERT_TRUE(ParseId3v1Tag(c.block, record)) << c.name;
        EXPECT_EQ(record.Title, c.title) << c.name;
        EXPECT_EQ(record.Comment, c.comment) << c.name;
        EXPECT_EQ(record.Track, c.track) << c.name;
        EXPECT_EQ(record.Genre, c.genre) << c.name;
        EXPECT_EQ(record.Year, "1999") << c.name;
        EXPECT_EQ(record.Lyrics, "untouched") << c.name;
    }
    TagFields record;
    EXPECT_FALSE(ParseId3v1Tag("TAX" + std::string(125, '\0'), record));
    EXPECT_FALSE(ParseId3v1Tag("TAG", record));
    EXPECT_EQ(record, TagFields{});
}

TEST(Id3v1Test, BuildsBlock) {
    TagFields empty;
    const std::string block = BuildId3v1Tag(empty);
    ASSERT_EQ(block.size(), 128u);
    EXPECT_EQ(block.substr(93, 4), std::string(4, '\0'));  // no placeholder year
    EXPECT_EQ(block[126], '\0');
    EXPECT_EQ(static_cast<unsigned char>(block[127]), 255);  // no genre

    TagFields record;
    record.Title = std::string(29, 'a') + "中";  // the character would straddle byte 30
    record.Track = "12/15";
    record.Genre = "Rock";
    record.Comment = std::string(40, 'x');
    const std::string full = BuildId3v1Tag(record);
    ASSERT_EQ(full.size(), 128u);
    EXPECT_EQ(full.substr(3, 30), std::string(29, 'a') + '\0');
    EXPECT_EQ(full[125], '\0');
    EXPECT_EQ(full[126], 12);
    EXPECT_EQ(full[127], 17);
    TagFields back;
    ASSERT_TRUE(ParseId3v1Tag(full, back));
    EXPECT_EQ(back.Title, std::string(29, 'a'));
    EXPECT_EQ(back.Comment, std::string(28, 'x'));
    EXPECT_EQ(back.Track, "12");
    EXPECT_EQ(back.Genre, "Rock");

    record.Track = "300";
    EXPECT_EQ(BuildId3v1Tag(record)[126], '\0');

    // Texts go in the code page that reads back as written: Latin-1 where
    // it holds them, GBK for Chinese, UTF-8 for what neither holds; cut to
    // the field by whole characters.
    const std::pair<std::string, std::string> texts[] = {
        {"Björk", "Bj\xF6rk"},
        {"¡Uno!", "\xA1Uno!"},
        {"25°C",
         "25\xB0"
         "C"},
        {"周杰伦", "\xD6\xDC\xBD\xDC\xC2\xD7"},
        {"방탄소년단", "\xEB\xB0\xA9\xED\x83\x84\xEC\x86\x8C\xEB\x85\x84\xEB\x8B\xA8"},
        {"Mötley Crüe " + std::string(20, 'x'),
         "M\xF6tley Cr\xFC"
         "e " +
             std::string(18, 'x')},
        {"방탄소년단 BTS 방탄소년단",
         "\xEB\xB0\xA9\xED\x83\x84\xEC\x86\x8C\xEB\x85\x84\xEB\x8B\xA8 BTS "
         "\xEB\xB0\xA9\xED\x83\x84\xEC\x86\x8C"},
    };
    for (const auto& [text, bytes] : texts) {
        TagFields one;
        one.Title = text;
        const std::string block = BuildId3v1Tag(one);
        EXPECT_EQ(block.substr(3, 30), bytes + std::string(30 - bytes.size(), '\0')) << text;
        ASSERT_TRUE(ParseId3v1Tag(block, back));
        EXPECT_TRUE(text.starts_with(back.Title)) << text;
        if (text.size() <= 30) {
            EXPECT_EQ(back.Title, text) << "a text that fits reads back as typed";
        }
    }

    // Over an old block, a field the record leaves as the block shows it
    // keeps its bytes: a 30-byte comment (ID3v1.0, no track), a genre
    // byte that names none, text that is not GBK.
    std::string old = "TAG"s + "\xFF\xFE bad" + std::string(23, '\0') + std::string(90, ' ');
    old.replace(97, 30, std::string(30, 'c'));
    old += '\xC8';
    ASSERT_EQ(old.size(), 128u);
    TagFields shown;
    ASSERT_TRUE(ParseId3v1Tag(old, shown));
    EXPECT_EQ(BuildId3v1Tag(shown, old), old);
    shown.Artist = "新";
    const std::string changed = BuildId3v1Tag(shown, old);
    EXPECT_EQ(changed.substr(33, 2), "\xD0\xC2");
    EXPECT_EQ(changed.substr(0, 33), old.substr(0, 33));
    EXPECT_EQ(changed.substr(63), old.substr(63));
    shown.Track = "4";  // a track makes it ID3v1.1: the comment keeps 28 bytes
    const std::string tracked = BuildId3v1Tag(shown, old);
    EXPECT_EQ(tracked.substr(97, 30), std::string(28, 'c') + "\0\x04"s);

    // A field the save changed is written whatever the old bytes were:
    // cleared where another tag showed it, the old title's bytes (which
    // need not decode) are gone even though the record's title may equal
    // what they read as.
    TagFields cleared;
    ASSERT_TRUE(ParseId3v1Tag(old, cleared));
    TagFields before = cleared;
    before.Title = "shown from ID3v2";
    cleared.Title.clear();
    const std::string rewritten = BuildId3v1Tag(cleared, TagChanges::Between(before, cleared), old);
    EXPECT_EQ(rewritten.substr(3, 30), std::string(30, '\0'));
    EXPECT_EQ(rewritten.substr(33), old.substr(33));
}

TEST(Id3v1Test, WritesAndReadsFiles) {
    TempDir dir;
    const std::string path = dir.File("a.mp3");
    const std::string audio(1000, '\x55');
    WriteFile(path, audio);
    EXPECT_EQ(GetId3v1TagSize(path), 0);
    TagFields none;
    EXPECT_FALSE(ReadId3v1Tag(path, none));

    TagFields record;
    record.Title = "标题";
    record.Artist = "Artist";
    record.Year = "2001";
    ASSERT_TRUE(WriteId3v1Tag(path, record));
    EXPECT_EQ(ReadFile(path).size(), 1128u);
    EXPECT_EQ(GetId3v1TagSize(path), 128);

    // A second write replaces the tag: same length, audio untouched.
    record.Title = "Other";
    ASSERT_TRUE(WriteId3v1Tag(path, record));
    const std::string bytes = ReadFile(path);
    ASSERT_EQ(bytes.size(), 1128u);
    EXPECT_EQ(bytes.substr(0, 1000), audio);
    TagFields back;
    ASSERT_TRUE(ReadId3v1Tag(path, back));
    EXPECT_EQ(back.Title, "Other");
    EXPECT_EQ(back.Artist, "Artist");
    EXPECT_EQ(back.Year, "2001");

    EXPECT_FALSE(WriteId3v1Tag(dir.File("missing.mp3"), record));
    EXPECT_EQ(GetId3v1TagSize(dir.File("missing.mp3")), 0);
}

}  // namespace
