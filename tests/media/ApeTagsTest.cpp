#include "media/ApeTags.h"

#include <gtest/gtest.h>

#include "FormatFixtures.h"
#include "TaglibView.h"
#include "base/AtomicFile.h"
#include "media/ByteOrder.h"

namespace media {
namespace {

using test::CopyFixture;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

std::string Item(const std::string& key, const std::string& value, uint32_t flags = 0) {
    std::string out;
    PutLe32(out, uint32_t(value.size()));
    PutLe32(out, flags);
    return out + key + '\0' + value;
}

std::string TagFrame(size_t itemBytes, uint32_t count, uint32_t flags) {
    std::string f = "APETAGEX";
    PutLe32(f, 2000);
    PutLe32(f, uint32_t(itemBytes + 32));
    PutLe32(f, count);
    PutLe32(f, flags);
    return f + std::string(8, '\0');
}

std::string ApeTag(const std::vector<std::string>& items, bool withHeader = true) {
    std::string body;
    for (const std::string& i : items) body += i;
    const uint32_t n = uint32_t(items.size());
    return (withHeader ? TagFrame(body.size(), n, 0xA0000000u) : "") + body +
           TagFrame(body.size(), n, withHeader ? 0x80000000u : 0);
}

std::string Id3v1(const std::string& title) {
    std::string t = "TAG" + title;
    t.resize(128, '\0');
    return t;
}

// "MAC " with the descriptor and header of version 3980 and later.
std::string NewMacHeader(uint16_t version, uint32_t frames, uint32_t blocksPerFrame, uint32_t finalBlocks,
                         uint32_t rate, uint16_t channels, uint16_t bits) {
    std::string h = "MAC ";
    PutLe16(h, version);
    PutLe16(h, 0);
    PutLe32(h, 52);
    h += std::string(40, '\0');
    PutLe16(h, 2000);
    PutLe16(h, 0);
    PutLe32(h, blocksPerFrame);
    PutLe32(h, finalBlocks);
    PutLe32(h, frames);
    PutLe16(h, bits);
    PutLe16(h, channels);
    PutLe32(h, rate);
    return h;
}

std::string OldMacHeader(uint16_t version, uint16_t compression, uint32_t frames, uint32_t finalBlocks, uint32_t rate,
                         uint16_t channels) {
    std::string h = "MAC ";
    PutLe16(h, version);
    PutLe16(h, compression);
    PutLe16(h, 0);
    PutLe16(h, channels);
    PutLe32(h, rate);
    h += std::string(8, '\0');
    PutLe32(h, frames);
    PutLe32(h, finalBlocks);
    return h;
}

TEST(ApeTags, ReadsTaggedFileLikeMutagen) {
    const std::string path = test::FormatFixture("tagged.ape");
    TagFields f;
    ASSERT_TRUE(ReadApeTags(path, f));
    const auto tags = test::MutagenTags(path)["tags"];
    EXPECT_EQ(f.Title, tags["Title"][0]);
    EXPECT_EQ(f.Artist, tags["ARTIST"][0]);  // keys match without regard to case
    EXPECT_EQ(f.Album, "专辑");
    EXPECT_EQ(f.Year, "2020");
    EXPECT_EQ(f.Track, "4");
    EXPECT_EQ(f.Genre, "Folk");
    EXPECT_EQ(f.Comment, "注释");
    EXPECT_EQ(f.Copyright, "版权");
    EXPECT_EQ(f.Lyrics, "歌词");
    EXPECT_TRUE(f.Picture == ReadFile(test::FormatFixture("cover.jpg")));
    // 9 frames of 73728 blocks and 10000 more at 44100 Hz: 15.3 s.
    EXPECT_EQ(f.Duration, "00:15");
    EXPECT_EQ(f.Encoding, "Monkey's Audio 3.99");
    EXPECT_EQ(f.Channels, "立体声");
    EXPECT_EQ(f.SampleRate, "44100");
    // 756 bytes of header, seek table and frames in 15.3 s: under 1 kbit/s.
    EXPECT_EQ(f.Bitrate, "0");

    test::ExpectSameAsTaglib(f, path);
}

TEST(ApeTags, StreamInformationCases) {
    struct Case {
        std::string header;
        const char *duration, *encoding, *channels, *rate = "44100";
    };
    const Case cases[] = {
        // 27:50 in 176 bytes, more than they could hold: unknown.
        {NewMacHeader(3990, 1000, 73728, 10000, 44100, 2, 16), "", "Monkey's Audio 3.99", "立体声"},
        {NewMacHeader(4000, 2, 73728, 44100, 44100, 1, 24), "00:02", "Monkey's Audio 4", "单声道"},
        {NewMacHeader(3990, 0, 73728, 0, 44100, 6, 16), "00:00", "Monkey's Audio 3.99", ""},
        {NewMacHeader(3990, 5, 73728, 0, 0, 2, 16), "", "Monkey's Audio 3.99", "立体声", ""},
        // A rate read from junk is unknown, and so is the length.
        {NewMacHeader(3990, 1, 73728, 1, 2734688001u, 2, 16), "", "Monkey's Audio 3.99", "立体声", ""},
        {NewMacHeader(3990, 1, 73728, 1, 768001, 2, 16), "", "Monkey's Audio 3.99", "立体声", ""},
        {NewMacHeader(3990, 1, 73728, 768000, 768000, 2, 16), "00:01", "Monkey's Audio 3.99", "立体声", "768000"},
        // Old headers: blocks per frame by version and compression.
        {OldMacHeader(3950, 2000, 2, 0, 294912, 2), "00:01", "Monkey's Audio 3.95", "立体声", "294912"},
        {OldMacHeader(3920, 2000, 2, 0, 73728, 2), "00:01", "Monkey's Audio 3.92", "立体声", "73728"},
        {OldMacHeader(3810, 4000, 2, 0, 73728, 2), "00:01", "Monkey's Audio 3.81", "立体声", "73728"},
        {OldMacHeader(3810, 3000, 2, 0, 9216, 2), "00:01", "Monkey's Audio 3.81", "立体声", "9216"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        const std::string path = dir.File("s.ape");
        WriteFile(path, c.header + std::string(100, 'a'));
        TagFields f;
        EXPECT_FALSE(ReadApeTags(path, f));  // no tag, yet the stream information
        EXPECT_EQ(f.Duration, c.duration);
        EXPECT_EQ(f.Encoding, c.encoding);
        EXPECT_EQ(f.Channels, c.channels);
        EXPECT_EQ(f.SampleRate, c.rate);
    }
}

TEST(ApeTags, TagBeforeId3v1AfterId3v2) {
    TempDir dir;
    const std::string path = dir.File("a.mp3");
    // "MAC" only counts right after the ID3v2 tag, not two bytes later.
    std::string id3v2 = std::string("ID3\x03\0\0\0\0\0\x0a", 10) + std::string(12, '\0');
    const std::string tag = ApeTag({Item("TITLE", "upper"), Item("Year", "二〇二〇"), Item("Artist", "one\0two", 0),
                                    Item("Cover Art (Front)", "x")});
    WriteFile(path, id3v2 + NewMacHeader(3990, 1, 1, 1, 1, 1, 1) + tag + Id3v1("v1"));
    TagFields f;
    ASSERT_TRUE(ReadApeTags(path, f));
    EXPECT_EQ(f.Title, "upper");
    EXPECT_EQ(f.Year, "二〇二〇");
    EXPECT_EQ(f.Artist, "one");
    EXPECT_EQ(f.Picture, "x");  // no file name, not flagged binary: the whole value
    EXPECT_EQ(f.Encoding, "");

    // A tag without header, and malformed ones: no fields, no crash.
    for (const std::string& bytes : {ApeTag({Item("Title", "t")}, false), TagFrame(1000, 1, 0),
                                     ApeTag({Item("Title", std::string(5, 'x')).substr(0, 12)})}) {
        WriteFile(path, "data" + bytes);
        TagFields g;
        ReadApeTags(path, g);
        EXPECT_TRUE(g.Title == "t" || g.Title.empty());
    }
}

// Several values of one item show joined by "/", as mutagen and TagLib
// show them; empty and undecodable ones are passed over.
TEST(ApeTags, SeveralValuesShowJoined) {
    using namespace std::string_literals;
    const struct {
        std::string value;
        const char* shown;
    } cases[] = {
        {"A1\0A2"s, "A1/A2"},
        {"A1\0\0A2\0"s, "A1/A2"},
        {"\0A2"s, "A2"},
        {"\xFF\0A2"s, "A2"},
        {"周杰伦\0费玉清"s, "周杰伦/费玉清"},
    };
    TempDir dir;
    const std::string path = dir.File("a.ape");
    for (const auto& c : cases) {
        WriteFile(path, NewMacHeader(3990, 1, 1, 1, 1, 1, 1) + ApeTag({Item("Artist", c.value)}));
        TagFields f;
        ASSERT_TRUE(ReadApeTags(path, f));
        EXPECT_EQ(f.Artist, c.shown);
    }
}

TEST(ApeTags, WriteKeepsUnmanagedItems) {
    TempDir dir;
    const std::string path = CopyFixture(dir, "tagged.ape");
    // FFmpeg's last APE packet runs to the end of the file, tag included:
    // compare the others.
    auto frames = [&] {
        std::string sums = test::AudioChecksums(path);
        return sums.substr(0, sums.rfind('\n', sums.size() - 2));
    };
    const std::string audio = frames();
    const auto before = test::MutagenTags(path);
    TagFields f;
    ASSERT_TRUE(ReadApeTags(path, f));
    f.Title = "新标题";
    f.Artist.clear();
    ASSERT_TRUE(WriteApeTags(path, f));
    const auto after = test::MutagenTags(path);
    EXPECT_EQ(after["tags"]["Title"][0], "新标题");
    EXPECT_FALSE(after["tags"].contains("Artist"));
    EXPECT_FALSE(after["tags"].contains("ARTIST"));
    for (const char* kept : {"Lyrics", "REPLAYGAIN_TRACK_GAIN"}) test::ExpectKept(before, after, {"tags", kept});
    test::ExpectKept(before, after, {"pictures"});
    EXPECT_EQ(frames(), audio);
    EXPECT_TRUE(test::FfprobeAccepts(path));
    EXPECT_EQ(test::ReadAnyWithTaglib(path).title, "新标题");
    TagFields back;
    ASSERT_TRUE(ReadApeTags(path, back));
    EXPECT_TRUE(back.Picture == f.Picture);

    const std::string once = ReadFile(path);
    ASSERT_TRUE(WriteApeTags(path, f));
    EXPECT_TRUE(ReadFile(path) == once);
}

TEST(ApeTags, WriteLayout) {
    TempDir dir;
    const std::string path = dir.File("a.mp3");
    const std::string audio(500, 'a');
    TagFields f;
    f.Title = "abc";
    // No tag: the new one goes right before the ID3v1 tag, which takes
    // the changed title too.
    WriteFile(path, audio + Id3v1("v1"));
    ASSERT_TRUE(WriteApeTags(path, f));
    const std::string expected = ApeTag({Item("Title", "abc")});
    EXPECT_EQ(expected.size(), 81u);
    EXPECT_TRUE(ReadFile(path) == audio + expected + Id3v1("abc"));
    EXPECT_EQ(Le32(expected, 12), 49u);

    // A footer-only tag at the end becomes one with header and footer;
    // an empty record leaves a tag of 64 bytes.
    WriteFile(path, audio + ApeTag({Item("Title", "old"), Item("Album", "x")}, false));
    ASSERT_TRUE(WriteApeTags(path, f));
    EXPECT_TRUE(ReadFile(path) == audio + expected);
    EXPECT_EQ(test::MutagenTags(path, "apev2")["tags"]["Title"][0], "abc");
    ASSERT_TRUE(WriteApeTags(path, TagFields{}));
    EXPECT_TRUE(ReadFile(path) == audio + ApeTag({}));

    // An edit keeps the items in their stored order, with their keys as
    // spelt and their flags; a changed field's first item takes the new
    // value in its place and its later ones go; a field without an item
    // gets one at the end. A save that changes nothing writes nothing.
    const std::string stored = audio +
                               ApeTag({Item("Year", "2001"), Item("TITLE", "old", 1), Item("Genre", "G1"),
                                       Item("Custom", "\x01\x02", 2), Item("GENRE", "G2")}) +
                               Id3v1("old");
    WriteFile(path, stored);
    TagFields shown;
    ASSERT_TRUE(ReadApeTags(path, shown));
    ASSERT_TRUE(WriteApeTags(path, shown));
    EXPECT_TRUE(ReadFile(path) == stored);
    TagFields edited = shown;
    edited.Title = "new";
    edited.Genre = "Pop";
    edited.Album = "al";
    ASSERT_TRUE(WriteApeTags(path, edited));
    // The ID3v1 tag after it takes the changed fields.
    std::string v1 = Id3v1("new");
    v1.replace(63, 2, "al");
    v1[127] = 13;  // Pop
    EXPECT_TRUE(ReadFile(path) == audio +
                                      ApeTag({Item("Year", "2001"), Item("TITLE", "new", 1), Item("Genre", "Pop"),
                                              Item("Custom", "\x01\x02", 2), Item("Album", "al")}) +
                                      v1);
}

TEST(ApeTags, FailedWriteLeavesFileIdentical) {
    TempDir dir;
    TagFields f;
    f.Title = "t";
    EXPECT_FALSE(WriteApeTags(dir.File("missing.ape"), f));
    const std::string audio(300, 'a');
    const std::string broken[] = {
        audio + TagFrame(5000, 1, 0),                                                  // size past the file
        audio + ApeTag({Item("Title", "abc").substr(0, 11)}),                          // item past the area
        audio + ApeTag({std::string("\0\0\0\0\0\0\0\0\0x", 10), Item("Album", "b")}),  // empty key
    };
    for (const std::string& bytes : broken) {
        const std::string path = dir.File("bad.ape");
        WriteFile(path, bytes);
        EXPECT_FALSE(WriteApeTags(path, f));
        EXPECT_TRUE(ReadFile(path) == bytes);
    }
    const std::string path = CopyFixture(dir, "tagged.ape");
    const std::string original = ReadFile(path);
    base::FailWritesAfterForTesting(1000);
    EXPECT_FALSE(WriteApeTags(path, f));
    base::FailWritesAfterForTesting(-1);
    EXPECT_TRUE(ReadFile(path) == original);
}

}  // namespace
}  // namespace media
