/*
 * Tests the ASF tag reader and writer on fixture files and on headers built byte by byte here. The
 * builders nest: Descriptor lists feed Extended, Content takes five texts, Object prefixes a GUID
 * and 64-bit size, and Asf wraps the objects in a header followed by 64 trailing bytes. Results
 * are checked against Mutagen and TagLib views, against raw bytes of rewritten files, and, for
 * refused writes, against the unchanged original.
 */
#include "media/WmaTags.h"

#include <gtest/gtest.h>

#include "FormatFixtures.h"
#include "TaglibView.h"
#include "base/AtomicFile.h"
#include "media/ByteOrder.h"
#include "media/FormatTables.h"
#include "media/TagText.h"

namespace media {
namespace {

using test::CopyFixture;
using test::FormatFixture;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The GUID's bytes as stored, for both building and searching files.
std::string Guid(const AsfGuid& g) { return std::string(reinterpret_cast<const char*>(g.data()), g.size()); }

// Every object is its GUID, a little-endian 64-bit size counting the 24 bytes of GUID and size
// plus the body, then the body; a 10-byte body gives size 34.
std::string Object(const std::string& guid, const std::string& body) {
    std::string o = guid;
    PutLe64(o, 24 + body.size());
    return o + body;
}

// An ASF header of the given objects, followed by some data bytes.
std::string Asf(const std::vector<std::string>& objects) {
    // The header size counts its 30 fixed bytes (GUID, size, 32-bit object count, two more bytes)
    // and all objects, but not the 64 trailing bytes.
    std::string h = Guid(kAsfHeaderGuid);
    std::string body;
    for (const std::string& o : objects) body += o;
    PutLe64(h, 30 + body.size());
    PutLe32(h, uint32_t(objects.size()));
    h += "\x01\x02";
    return h + body + std::string(64, 'd');
}

// TextToWide appends a two-byte zero terminator, so every Wide length below includes it: "A"
// becomes 4 bytes.
std::string Wide(const std::string& text) { return TextToWide(text); }

// Layout is the 16-bit byte length of the wide name with terminator, the name, a 16-bit type, a
// 16-bit value length, then the value; the tests use type 0 for wide text, 1 for raw bytes and 3
// for a DWORD.
std::string Descriptor(const std::string& name, uint16_t type, const std::string& value) {
    std::string d;
    PutLe16(d, uint32_t(Wide(name).size()));
    d += Wide(name);
    PutLe16(d, type);
    PutLe16(d, uint32_t(value.size()));
    return d + value;
}

std::string Extended(const std::vector<std::string>& descriptors) {
    std::string body;
    // The body opens with the 16-bit descriptor count, so an empty list makes a 26-byte object.
    PutLe16(body, uint32_t(descriptors.size()));
    for (const std::string& d : descriptors) body += d;
    return Object(Guid(kAsfExtendedContentDescriptionGuid), body);
}

// Five 16-bit lengths come first, then the texts in the same order; an empty text gets length 0
// and no terminator, so five empty texts give a 34-byte object (24 + 10).
std::string Content(const std::vector<std::string>& texts) {
    std::string lengths, area;
    for (const std::string& t : texts) {
        const std::string w = t.empty() ? "" : Wide(t);
        PutLe16(lengths, uint32_t(w.size()));
        area += w;
    }
    return Object(Guid(kAsfContentDescriptionGuid), lengths + area);
}

// After 16 zero bytes: entry count 1, type 2, then name and description, each a 16-bit character
// count without terminator followed by that many UTF-16 units, and a zero-length info field. For
// "C" the count is 4 / 2 - 1 = 1 and two bytes follow.
std::string CodecList(const std::string& name, const std::string& description) {
    std::string body(16, '\0');
    PutLe32(body, 1);
    PutLe16(body, 2);
    PutLe16(body, uint32_t(Wide(name).size() / 2 - 1));
    body += Wide(name).substr(0, Wide(name).size() - 2);
    PutLe16(body, uint32_t(Wide(description).size() / 2 - 1));
    body += Wide(description).substr(0, Wide(description).size() - 2);
    PutLe16(body, 0);
    return Object(Guid(kAsfCodecListGuid), body);
}

std::string FileProperties(uint64_t duration, uint64_t preroll, uint32_t flags) {
    std::string body(16, '\0');
    PutLe64(body, 0);  // file size
    PutLe64(body, 0);
    PutLe64(body, 0);
    PutLe64(body, duration);
    PutLe64(body, 0);
    PutLe64(body, preroll);
    PutLe32(body, flags);
    body += std::string(12, '\0');
    return Object(Guid(kAsfFilePropertiesGuid), body);
}

std::string DwordValue(uint32_t v) {
    std::string s;
    PutLe32(s, v);
    return s;
}

// The file size recorded in the file properties object.
uint64_t RecordedFileSize(const std::string& file) {
    // Skips the 24-byte object header and the 16 bytes before the size field; a file without the
    // object gives 0.
    const size_t at = file.find(Guid(kAsfFilePropertiesGuid));
    return at == std::string::npos ? 0 : Le64(file, at + 24 + 16);
}

TEST(WmaTags, ReadsTaggedFileLikeMutagenAndTaglib) {
    const std::string path = FormatFixture("tagged.wma");
    TagFields f;
    ASSERT_TRUE(ReadWmaTags(path, f));
    // Mutagen names these values Title, Author and WM/AlbumTitle; the other fields are checked
    // against the fixture's known values.
    const auto tags = test::MutagenTags(path)["tags"];
    EXPECT_EQ(f.Title, tags["Title"][0]);
    EXPECT_EQ(f.Artist, tags["Author"][0]);
    EXPECT_EQ(f.Copyright, "版权");
    EXPECT_EQ(f.Comment, "注释");
    EXPECT_EQ(f.Album, tags["WM/AlbumTitle"][0]);
    EXPECT_EQ(f.Genre, "Pop");
    EXPECT_EQ(f.Year, "2022");
    EXPECT_EQ(f.Lyrics, "歌词");
    EXPECT_EQ(f.Track, "300");
    EXPECT_EQ(f.WmTrack, "299");
    EXPECT_EQ(f.Url, "http://example.com/w");
    EXPECT_EQ(f.Composer, "作曲");
    // The 200 KB cover stands in the metadata library.
    EXPECT_TRUE(f.Picture == ReadFile(FormatFixture("cover.jpg")));
    EXPECT_EQ(f.Duration, "00:02");

    test::ExpectSameAsTaglib(f, path);
}

TEST(WmaTags, HeaderObjectCases) {
    // The picture value is type byte 3, a 32-bit data length of 900, 90 bytes, then the data; the
    // reader must return exactly the last 900 bytes.
    std::string picture(1, '\3');
    PutLe32(picture, 900);
    picture += std::string(90, 'm') + std::string(900, 'P');  // MIME type and description: 95 bytes
    // Play duration 2405000000 in 100 ns units is 240.5 s, and less the 5000 ms preroll this
    // leaves 235.5 s. Track comes from the DWORD WM/TrackNumber and WmTrack from the text
    // WM/Track.
    const std::string file = Asf({
        Content({"标题", "歌手", "", "注释", "rating"}),
        Extended({Descriptor("WM/TrackNumber", 3, DwordValue(300)), Descriptor("WM/Track", 0, Wide("7")),
                  Descriptor("WM/Picture", 1, picture), Descriptor("Other", 0, Wide("x")),
                  Descriptor("WM/Genre", 0, "")}),
        CodecList("Windows Media Audio 9", "64 kbps, 22 kHz, mono 1-pass CBR"),
        FileProperties(2405000000ull, 5000, 0),
    });
    TempDir dir;
    // The audio that 235.5 s need at the lowest rate follows the header.
    WriteFile(dir.File("a.wma"), file + std::string(30000, '\0'));
    TagFields f;
    ASSERT_TRUE(ReadWmaTags(dir.File("a.wma"), f));
    EXPECT_EQ(f.Title, "标题");
    EXPECT_EQ(f.Artist, "歌手");
    EXPECT_EQ(f.Comment, "注释");
    EXPECT_EQ(f.Track, "300");
    EXPECT_EQ(f.WmTrack, "7");
    EXPECT_EQ(f.Picture, std::string(900, 'P'));
    EXPECT_EQ(f.Encoding, "Windows Media Audio 9");
    EXPECT_EQ(f.Bitrate, "64 kbps");
    EXPECT_EQ(f.SampleRate, "22 kHz");
    EXPECT_EQ(f.Channels, "单声道");
    EXPECT_EQ(f.Duration, "03:55");  // 235.5 s

    struct Codec {
        const char *description, *bitrate, *rate, *channels;
    };
    const Codec codecs[] = {
        {"128 kbps, 44 kHz, stereo 1-pass CBR", "128 kbps", "44 kHz", "立体声"},
        {"1 kbps, 8 kHz, 5.1 channel", "1 kbps", "8 kHz", "未知"},
        {"no commas at all", "", "", ""},
        {"64 kbps, 22 kHz", "", "", ""},
        // Figures beyond any stream are junk; texts without a number stay.
        {"900000 kbps, 2734688 kHz, stereo", "", "", "立体声"},
        {"VBR Quality 90, 768 kHz, stereo", "VBR Quality 90", "768 kHz", "立体声"},
        {"200000 kbps, 0 Hz, mono", "200000 kbps", "", "单声道"},
        {"", "", "", ""},
    };
    // Each description is split at its commas into bitrate, sample rate and channels, and fewer
    // than three parts yields none. Flags 1 makes the file broadcast, so no duration is shown.
    for (const Codec& c : codecs) {
        WriteFile(dir.File("c.wma"), Asf({CodecList("C", c.description), FileProperties(1, 0, 1)}));
        ASSERT_TRUE(ReadWmaTags(dir.File("c.wma"), f));
        EXPECT_EQ(f.Bitrate, c.bitrate);
        EXPECT_EQ(f.SampleRate, c.rate);
        EXPECT_EQ(f.Channels, c.channels);
        EXPECT_EQ(f.Duration, "");  // broadcast
    }
}

// A codec name or description of lone surrogates shows empty; a save that
// hands the empty encoder text back keeps the file's WM/EncodedBy.
TEST(WmaTags, UndecodableCodecTexts) {
    // Overwrites the first two bytes of text's wide form (its first character) with the lone
    // surrogate D800 in little-endian order. For "6" that is the start of "64 kbps", so the whole
    // description yields nothing.
    auto spoil = [](std::string codec, const std::string& text) {
        const size_t at = codec.find(Wide(text).substr(0, 2));
        codec.replace(at, 2, "\0\xD8", 2);
        return codec;
    };
    const std::string encodedBy = Descriptor("WM/EncodedBy", 0, Wide("Enc"));
    TempDir dir;
    const std::string path = dir.File("a.wma");
    WriteFile(path, Asf({Extended({encodedBy}), spoil(CodecList("N", "64 kbps, 22 kHz, mono"), "N")}));
    TagFields f;
    ASSERT_TRUE(ReadWmaTags(path, f));
    EXPECT_EQ(f.Encoding, "");
    EXPECT_EQ(f.Bitrate, "64 kbps");
    f.Title = "t";
    ASSERT_TRUE(WriteWmaTags(path, f));
    EXPECT_NE(ReadFile(path).find(encodedBy), std::string::npos);

    WriteFile(path, Asf({spoil(CodecList("N", "64 kbps, 22 kHz, mono"), "6")}));
    ASSERT_TRUE(ReadWmaTags(path, f));
    EXPECT_EQ(f.Encoding, "N");
    EXPECT_EQ(f.Bitrate + f.SampleRate + f.Channels, "");
}

TEST(WmaTags, ReadRefusesWhatIsNotAsf) {
    TempDir dir;
    TagFields f;
    f.Title = "untouched";
    // A failed read leaves f with the values it already held.
    EXPECT_FALSE(ReadWmaTags(dir.File("missing.wma"), f));
    EXPECT_EQ(f.Title, "untouched");
    WriteFile(dir.File("x.wma"), std::string(100, 'x'));
    EXPECT_FALSE(ReadWmaTags(dir.File("x.wma"), f));
    // Objects running past the header or the file end the walk.
    std::string cut = Asf({Content({"t", "a", "", "", ""}), Content({"second", "", "", "", ""})});
    // Dropping 70 bytes removes the 64 trailing bytes and the last 6 of the second 48-byte Content
    // object (24 + 10 + 14). That object then runs past the file end, and only the first title is
    // read.
    cut = cut.substr(0, cut.size() - 70);
    WriteFile(dir.File("cut.wma"), cut);
    ASSERT_TRUE(ReadWmaTags(dir.File("cut.wma"), f));
    EXPECT_EQ(f.Title, "t");
}

TEST(WmaTags, WriteKeepsWhatItDoesNotManage) {
    TempDir dir;
    const std::string path = CopyFixture(dir, "tagged.wma");
    const std::string audio = test::AudioChecksums(path);
    const auto before = test::MutagenTags(path);
    TagFields f;
    ASSERT_TRUE(ReadWmaTags(path, f));
    f.Title = "新标题";
    f.Artist.clear();
    // The lyrics take over 80000 bytes as UTF-16, beyond the 65535 a 16-bit descriptor length can
    // hold.
    f.Lyrics = std::string(40000, 'L') + "歌词";  // over 64 KB as UTF-16
    ASSERT_TRUE(WriteWmaTags(path, f));

    const auto after = test::MutagenTags(path);
    EXPECT_EQ(after["tags"]["Title"][0], "新标题");
    EXPECT_FALSE(after["tags"].contains("Author"));
    EXPECT_EQ(after["tags"]["WM/Lyrics"][0], f.Lyrics);
    // The encoder text read from the codec list leaves WM/EncodedBy alone.
    for (const char* kept : {"ReplayGain/Track", "Foreign/Bytes", "WM/AlbumTitle", "Copyright", "WM/EncodedBy"})
        test::ExpectKept(before, after, {"tags", kept});
    test::ExpectKept(before, after, {"pictures"});
    EXPECT_EQ(test::AudioChecksums(path), audio);
    EXPECT_TRUE(test::FfprobeAccepts(path));
    const std::string bytes = ReadFile(path);
    // The writer must set the file size field to the new length.
    EXPECT_EQ(RecordedFileSize(bytes), bytes.size());

    TagFields back;
    ASSERT_TRUE(ReadWmaTags(path, back));
    EXPECT_TRUE(back == f);
    const test::TaglibView taglib = test::ReadAnyWithTaglib(path);
    EXPECT_EQ(taglib.title, "新标题");
    EXPECT_EQ(taglib.lyrics, f.Lyrics);

    // Writing the same fields a second time must reproduce the file byte for byte.
    ASSERT_TRUE(WriteWmaTags(path, f));
    EXPECT_TRUE(ReadFile(path) == bytes);
}

TEST(WmaTags, WriteLayout) {
    TempDir dir;
    const std::string path = dir.File("a.wma");
    // Without description objects: they are added.
    WriteFile(path, Asf({FileProperties(10000000, 0, 0)}));
    TagFields f;
    f.Title = "t";
    f.Album = "专辑";
    ASSERT_TRUE(WriteWmaTags(path, f));
    TagFields back;
    ASSERT_TRUE(ReadWmaTags(path, back));
    EXPECT_EQ(back.Title, "t");
    EXPECT_EQ(back.Album, "专辑");
    // The picture is labelled with the type its bytes show.
    f.Picture = "\x89PNG\r\n\x1a\n" + std::string(100, 'p');
    ASSERT_TRUE(WriteWmaTags(path, f));
    ASSERT_TRUE(ReadWmaTags(path, back));
    EXPECT_EQ(back.Picture, f.Picture);
    std::string bytes = ReadFile(path);
    EXPECT_NE(bytes.find(Wide("image/png")), std::string::npos);
    // After the write, the header holds three objects and its size covers every byte but the 64
    // trailing ones.
    EXPECT_EQ(Le32(bytes, 24), 3u);
    EXPECT_EQ(Le64(bytes, 16), bytes.size() - 64);
    EXPECT_EQ(RecordedFileSize(bytes), bytes.size());

    // Attributes of the record in the metadata object of the header
    // extension go too, so that no old value shadows the new one.
    std::string record;
    // The record has two leading 16-bit fields (the second is the stream number), a 16-bit name
    // length, 16-bit type 0 and a 32-bit value length, then the wide name and value.
    PutLe16(record, 0);
    PutLe16(record, 1);  // stream 1
    PutLe16(record, uint32_t(Wide("WM/AlbumTitle").size()));
    PutLe16(record, 0);
    PutLe32(record, uint32_t(Wide("old").size()));
    record += Wide("WM/AlbumTitle") + Wide("old");
    // The 18 fixed bytes open the outer object's body, followed by the 32-bit size of the metadata
    // object inside it.
    std::string extension("\x11\xD2\xD3\xAB\xBA\xA9\xCF\x11\x8E\xE6\x00\xC0\x0C\x20\x53\x65\x06\x00", 18);
    const std::string metadata =
        Object(std::string("\xEA\xCB\xF8\xC5\xAF\x5B\x77\x48\x84\x67\xAA\x8C\x44\xFA\x4C\xCA", 16),
               std::string("\x01\x00", 2) + record);
    PutLe32(extension, uint32_t(metadata.size()));
    WriteFile(path, Asf({Extended({}),
                         Object(std::string("\xB5\x03\xBF\x5F\x2E\xA9\xCF\x11\x8E\xE3\x00\xC0\x0C\x20\x53\x65", 16),
                                extension + metadata)}));
    ASSERT_TRUE(ReadWmaTags(path, back));
    EXPECT_EQ(back.Album, "old");
    ASSERT_TRUE(WriteWmaTags(path, f));
    ASSERT_TRUE(ReadWmaTags(path, back));
    EXPECT_EQ(back.Album, "专辑");

    // An empty record leaves a 34-byte content description and the foreign
    // descriptors only.
    WriteFile(path, Asf({Content({"a", "b", "c", "d", ""}),
                         Extended({Descriptor("WM/Genre", 0, Wide("g")), Descriptor("Mine", 0, Wide("m"))})}));
    // Comparing whole files also checks that the header size, object count and object order match
    // a freshly built header.
    ASSERT_TRUE(WriteWmaTags(path, TagFields{}));
    EXPECT_TRUE(ReadFile(path) == Asf({Content({"", "", "", "", ""}), Extended({Descriptor("Mine", 0, Wide("m"))})}));
}

TEST(WmaTags, FailedWriteLeavesFileIdentical) {
    TempDir dir;
    TagFields f;
    f.Title = "t";
    EXPECT_FALSE(WriteWmaTags(dir.File("missing.wma"), f));
    std::string pastEnd = Asf({Content({"t", "", "", "", ""})});
    // A header size of 1 MiB claims more bytes than the file holds.
    SetLe64(pastEnd, 16, 1 << 20);
    std::string badCount = Asf({Content({"t", "", "", "", ""})});
    // The object count claims 5 while one object follows.
    SetLe32(badCount, 24, 5);
    const std::string broken[] = {std::string(200, 'x'), pastEnd, badCount,
                                  Asf({Extended({Descriptor("A", 0, "x").substr(0, 7)})})};
    for (const std::string& bytes : broken) {
        WriteFile(dir.File("bad.wma"), bytes);
        EXPECT_FALSE(WriteWmaTags(dir.File("bad.wma"), f));
        EXPECT_TRUE(ReadFile(dir.File("bad.wma")) == bytes);
    }
    const std::string path = CopyFixture(dir, "small.wma");
    const std::string original = ReadFile(path);
    TagFields huge;
    // 40000 characters take 80002 bytes as UTF-16 with the terminator, beyond a 16-bit length, so
    // the write is refused.
    huge.Title = std::string(40000, 'T');  // the content description has WORD lengths
    EXPECT_FALSE(WriteWmaTags(path, huge));
    // FailWritesAfterForTesting(1000) makes the save fail partway and -1 turns that off; neither
    // refused save may change the copied fixture.
    base::FailWritesAfterForTesting(1000);
    EXPECT_FALSE(WriteWmaTags(path, f));
    base::FailWritesAfterForTesting(-1);
    EXPECT_TRUE(ReadFile(path) == original);
}

}  // namespace
}  // namespace media
