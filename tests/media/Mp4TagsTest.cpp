/*
 * Tests ReadMp4Tags by building MP4 files byte by byte from nested size-prefixed atoms and
 * checking which fields it fills. The helpers build on one another: Data wraps a typed value,
 * TextItem and Freeform wrap a Data atom into an ilst item, and Mp4 nests the items under
 * moov/udta/meta after ftyp and mdat atoms. One test compares a fixture's reading with what
 * Mutagen and TagLib report. The others cover a leading byte-order mark, track numbers, freeform
 * items, multiple covers, invalid UTF-8, 64-bit atom sizes and broken or missing structure.
 */
#include "media/Mp4Tags.h"

#include <gtest/gtest.h>

#include "FormatFixtures.h"
#include "TaglibView.h"
#include "media/ByteOrder.h"

namespace media {
namespace {

using test::FormatFixture;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The 32-bit size counts the 8-byte header too, so a 2-byte body under "free" gets size 10.
std::string AtomOf(const std::string& type, const std::string& body) {
    std::string a;
    PutBe32(a, uint32_t(8 + body.size()));
    return a + type + body;
}

// The same with a 64-bit size.
std::string LargeAtom(const std::string& type, const std::string& body) {
    std::string a;
    // A size of 1 means a 64-bit size follows the type; it is written as a zero high half and a
    // low half of 16 plus the body length.
    PutBe32(a, 1);
    a += type;
    PutBe32(a, 0);
    PutBe32(a, uint32_t(16 + body.size()));
    return a + body;
}

// Type indicator 1 marks text here; the tests also use 0 for binary values and 13 for covers.
std::string Data(uint32_t typeIndicator, const std::string& value) {
    std::string body;
    PutBe32(body, typeIndicator);
    PutBe32(body, 0);  // locale
    return AtomOf("data", body + value);
}

std::string TextItem(const std::string& type, const std::string& text) { return AtomOf(type, Data(1, text)); }

std::string Freeform(const std::string& name, const std::string& data) {
    // The mean and name bodies each begin with 4 zero bytes before their string.
    return AtomOf("----", AtomOf("mean", std::string(4, '\0') + "com.apple.iTunes") +
                              AtomOf("name", std::string(4, '\0') + name) + data);
}

// ftyp, then moov/udta/meta(version, hdlr, ilst) with the given items.
std::string Mp4(const std::string& items, bool largeMoov = false) {
    const std::string meta =
        AtomOf("meta", std::string(4, '\0') + AtomOf("hdlr", std::string(25, '\0')) + AtomOf("ilst", items));
    const std::string moovBody = AtomOf("mvhd", std::string(100, '\0')) + AtomOf("udta", meta);
    // The mdat atom sits before moov, so the reader has to skip over it to find the tags.
    return AtomOf("ftyp", "M4A \0\0\0\0isom") + AtomOf("mdat", std::string(50, 'a')) +
           (largeMoov ? LargeAtom("moov", moovBody) : AtomOf("moov", moovBody));
}

TEST(Mp4Tags, ReadsTaggedFileLikeMutagenAndTaglib) {
    const std::string path = FormatFixture("tagged.m4a");
    TagFields f;
    // Genre set beforehand must survive, because the genre item goes to Mp4TagFields instead.
    f.Genre = "kept";
    Mp4TagFields m;
    std::vector<Mp4FreeformPair> freeform;
    ASSERT_TRUE(ReadMp4Tags(path, &f, &m, &freeform));
    const auto tags = test::MutagenTags(path)["tags"];
    EXPECT_EQ(f.Title, tags["©nam"][0]);
    EXPECT_EQ(f.Artist, tags["©ART"][0]);
    EXPECT_EQ(f.Album, "专辑");
    EXPECT_EQ(f.Year, "2021");
    EXPECT_EQ(f.Comment, "注释");
    EXPECT_EQ(f.Lyrics, "第一行\n第二行");
    EXPECT_EQ(f.Genre, "kept");
    // The first of the two covers.
    EXPECT_TRUE(f.Picture == ReadFile(FormatFixture("cover.jpg")));
    EXPECT_EQ(m.Genre, "Jazz");
    EXPECT_EQ(m.Track, "5");
    EXPECT_EQ(m.Composer, "作曲");
    EXPECT_EQ(m.AlbumArtist, "专辑歌手");
    ASSERT_EQ(freeform.size(), 2u);
    // The order of freeform pairs is not assumed.
    const Mp4FreeformPair& norm = freeform[0].Name == "iTunNORM" ? freeform[0] : freeform[1];
    EXPECT_EQ(norm.Name, "iTunNORM");
    EXPECT_EQ(norm.Value, " 0000 1111");

    const test::TaglibView taglib = test::ReadAnyWithTaglib(path);
    EXPECT_EQ(f.Title, taglib.title);
    EXPECT_EQ(f.Artist, taglib.artist);
    EXPECT_EQ(m.Genre, taglib.genre);
    EXPECT_EQ(m.Track, std::to_string(taglib.track));
}

TEST(Mp4Tags, AtomCases) {
    // The trkn value holds track 5 in bytes 2–3 and total 12 in bytes 4–5, and only "5" is
    // expected. The count value 00 00 01 00 reads big-endian as 256.
    const std::string items =
        TextItem("\xA9nam", "\xEF\xBB\xBFtitle") + AtomOf("trkn", Data(0, std::string("\0\0\0\x05\0\x0c\0\0", 8))) +
        Freeform("lyrics", Data(1, "words")) + Freeform("count", Data(0, std::string("\0\0\x01\0", 4))) +
        Freeform("blank", Data(1, "  ")) + std::string(4, '\0') +
        AtomOf("covr", Data(13, "JPEG1") + Data(13, "JPEG2")) +
        // Bytes that are not UTF-8: shown empty, or passed over where an
        // earlier item of the type has a value.
        TextItem(
            "\xA9"
            "alb",
            "\xFF\xFE") +
        TextItem(
            "\xA9"
            "ART",
            "A1") +
        TextItem(
            "\xA9"
            "ART",
            "\xC3(") +
        Freeform("\xC3(", Data(1, "nameless"));
    TempDir dir;
    // Every check runs twice: once with a 32-bit moov size and once with a 64-bit one.
    for (bool large : {false, true}) {
        WriteFile(dir.File("a.m4a"), Mp4(items, large));
        TagFields f;
        Mp4TagFields m;
        std::vector<Mp4FreeformPair> freeform{{"old", "pair"}};
        ASSERT_TRUE(ReadMp4Tags(dir.File("a.m4a"), &f, &m, &freeform));
        EXPECT_EQ(f.Title, "title");
        EXPECT_EQ(m.Track, "5");
        EXPECT_EQ(f.Lyrics, "words");
        EXPECT_EQ(f.Picture, "JPEG1");
        EXPECT_EQ(f.Album, "");
        EXPECT_EQ(f.Artist, "A1");
        ASSERT_EQ(freeform.size(), 2u);
        EXPECT_EQ(freeform[1].Value, "256");
    }
}

TEST(Mp4Tags, HostileAndMissingStructure) {
    TempDir dir;
    TagFields f;
    f.Title = "old";
    std::vector<Mp4FreeformPair> freeform{{"old", "pair"}};
    // A file that cannot be opened returns false and clears the freeform list, but leaves the
    // passed fields unchanged. A null Mp4TagFields is accepted.
    EXPECT_FALSE(ReadMp4Tags(dir.File("missing.m4a"), &f, nullptr, &freeform));
    EXPECT_TRUE(freeform.empty());
    EXPECT_EQ(f.Title, "old");

    const std::string good = Mp4(TextItem("\xA9nam", "t"));
    std::string pastEnd = good;
    pastEnd[good.size() - 40] = '\x7f';  // an item size beyond its list
    std::string huge = AtomOf("ftyp", "M4A ") + LargeAtom("moov", "");
    // Every byte is 0xFF, so the 64-bit moov size reads as the maximum in either byte order.
    SetLe64(huge, huge.size() - 8, ~uint64_t(0));
    const std::string cases[] = {
        AtomOf("mdat", "x") + good,       // does not start with ftyp
        good.substr(0, good.size() - 5),  // cut short
        pastEnd,
        huge,
        AtomOf("ftyp", "M4A ") + AtomOf("moov", AtomOf("udta", "") + AtomOf("udta", AtomOf("meta", ""))),
    };
    for (const std::string& bytes : cases) {
        WriteFile(dir.File("b.m4a"), bytes);
        f.Title = "old";
        // Malformed structure still yields true. The title may only be empty or the one real
        // value.
        EXPECT_TRUE(ReadMp4Tags(dir.File("b.m4a"), &f));
        EXPECT_TRUE(f.Title.empty() || f.Title == "t");
    }
}

}  // namespace
}  // namespace media
