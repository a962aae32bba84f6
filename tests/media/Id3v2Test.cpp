#include "media/Id3v2.h"
#include "media/Id3v2Frames.h"
#include "media/Id3v2Genre.h"

#include "base/AtomicFile.h"
#include "Id3v2Bytes.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace std::string_literals;

namespace {

using namespace media;
using media::test::Frame22;
using media::test::Frame23;
using media::test::Frame24;
using media::test::ReadFile;
using media::test::Tag;
using media::test::TempDir;
using media::test::WriteFile;

std::string Be32(uint32_t v) { return id3v2::EncodeBigEndian32(v); }

TEST(Id3v2Test, NumbersAndLengths) {
    EXPECT_EQ(id3v2::EncodeSyncsafe(300), "\0\0\x02\x2C"s);
    EXPECT_EQ(id3v2::DecodeSyncsafe("\0\0\x02\x01"s), 257u);
    EXPECT_EQ(id3v2::TagLength(Tag(3, "", 0, 1000)), 1010u);
    EXPECT_EQ(id3v2::TagLength(Tag(4, "", 0x10, 1000)), 1020u);  // footer
    EXPECT_EQ(id3v2::TagLength("ID3"), 0u);
    EXPECT_EQ(id3v2::TagLength("XYZ\x03\0\0\0\0\0\0"s), 0u);
}

TEST(Id3v2Test, DecodesFrameText) {
    const std::pair<std::string, std::string> cases[] = {
        {"\0abc"s, "abc"},
        {"\0english"s, "english"},                  // no language code in text frames
        {"\0\xD6\xD0\xCE\xC4"s, "中文"},            // encoding 0: GBK Chinese,
        {"\0Mot\xF6rhead"s, "Motörhead"},           // Latin-1 (ö + r is a GBK pair),
        {"\0\xE5\x91\xA8"s, "周"},                  // UTF-8
        {"\x01\xFF\xFE\x2D\x4E\xFF\x4E"s, "中仿"},  // low byte 0xFF kept
        {"\x01\xFE\xFF\x4E\x2D"s, "中"},
        {"\x01\x2D\x4E"s, "中"},                     // no BOM: little-endian
        {"\x01\xFF\xFE\x3D\xD8\x00\xDE\0\0"s, "😀"},  // surrogate pair, terminator
        {"\x02\x4E\x2D\0a"s, "中a"},
        {"\x03\xE4\xB8\xAD\0"s, "中"},
        {"\x03\xEF\xBB\xBFx"s, "x"},
        {"\x03"
         "A\0B\0"s,
         "A/B"},  // 2.4 list of values
        {"\x01\xFF\xFE"
         "A\0\0\0\xFF\xFE"
         "B\0"s,
         "A/B"},
        {"\x04xyz"s, ""},
        // Bytes not valid in their encoding: empty, not replacement
        // characters; but 8-bit text always reads (Windows-1252 at last).
        {"\0\xFE\xFF"s, "þÿ"},
        {"\x01\xFF\xFE\x00\xD8"
         "A\0"s,
         ""},  // lone surrogate
        {"\x03"
         "A\0\xC3"s,
         ""},                                   // one value of a list cut short
        {"\x01\xFF\xFE\xFD\xFF"s, "\uFFFD"},    // the replacement character itself
        {"\x01\xFF\xFE\xFD\xFF\x00\xD8"s, ""},  // ... beside a lone surrogate
        {"\x02\xFF\xFD\xDC\x00"s, ""},
        {"\0\x81\x84\x31\xA4\x37"s, "\u0081„1¤7"},  // GB18030's U+FFFD shifted by a character
        {"\0\x84\x31\xA4\x37"s, "„1¤7"},            // GB18030's U+FFFD itself: no text, so Windows-1252
        {""s, ""},
        {"\x03"s, ""},
    };
    for (const auto& [body, text] : cases) EXPECT_EQ(DecodeId3v2FrameText(body), text);
}

TEST(Id3v2Test, ReadsFieldsByStructure) {
    const std::string png = "\x89PNG\r\n\x1a\nDATA"s;
    const std::string frames = Frame23("TIT2", "\x01\xFF\xFE\x07\x68\x98\x98"s) +  // 标题
                               Frame23("TPE1", "\0Artist"s) +
                               Frame23("TRCK",
                                       "\0"
                                       "3/12"s) +
                               Frame23("TYER",
                                       "\0"
                                       "1999"s) +
                               Frame23("TCON", "\0(13)"s) +
                               Frame23("COMM",
                                       "\0eng"
                                       "iTunNORM\0 0000 1111"s) +
                               Frame23("COMM",
                                       "\x01"
                                       "chi\xFF\xFE\0\0\xFF\xFE"
                                       "c\0"s) +                    // empty descriptor
                               Frame23("USLT", "\0XXX\0lyrics"s) +  // no real language
                               Frame23("WXXX", "\0desc\0http://a"s) +
                               Frame23("WXXX", "\0\0http://b"s) +
                               Frame23("APIC",
                                       "\0image/jpeg\0\x04\0"
                                       "back"s) +
                               Frame23("APIC",
                                       "\x01image/png\0\x03\xFF\xFE"
                                       "d\0\0\0"s +
                                           png) +
                               Frame23("PRIV", "owner\0data"s);
    TagFields record;
    record.Performer = "kept";
    ASSERT_TRUE(ParseId3v2Tags(Tag(3, frames, 0, 100), record));
    EXPECT_EQ(record.Title, "标题");
    EXPECT_EQ(record.Artist, "Artist");
    EXPECT_EQ(record.Track, "3/12");
    EXPECT_EQ(record.Year, "1999");
    EXPECT_EQ(record.Genre, "Pop");  // genre 13 by number
    EXPECT_EQ(record.Comment, "c");
    EXPECT_EQ(record.Lyrics, "lyrics");
    EXPECT_EQ(record.Url, "http://b");
    EXPECT_EQ(record.Picture, png);
    EXPECT_EQ(record.Performer, "kept");

    // Only machine data in comments: no comment.
    TagFields itunes;
    ASSERT_TRUE(ParseId3v2Tags(Tag(3, Frame23("COMM",
                                              "\0eng"
                                              "iTunNORM\0 00"s)),
                               itunes));
    EXPECT_EQ(itunes.Comment, "");
    // A comment without language and descriptor is the text alone.
    for (const std::string& body : {"\0hello"s, "\x01\xFF\xFEh\0i\0"s}) {
        TagFields bare;
        ASSERT_TRUE(ParseId3v2Tags(Tag(3, Frame23("COMM", body)), bare));
        EXPECT_EQ(bare.Comment, body[0] ? "hi" : "hello");
    }
    // A described comment is shown when there is nothing better.
    TagFields described;
    ASSERT_TRUE(ParseId3v2Tags(Tag(3, Frame23("COMM", "\0engnote\0text"s)), described));
    EXPECT_EQ(described.Comment, "text");
}

TEST(Id3v2Test, ReadsVersionVariants) {
    struct Case {
        const char* name;
        std::string tag;
    };
    const std::string title = "\0Title"s;
    // A 200-byte body: syncsafe and plain sizes differ.
    const std::string longBody = "\0"s + std::string(199, 'x');
    const Case cases[] = {
        {"2.2", Tag(2, Frame22("TT2", title) + Frame22("TP1", "\0Artist"s) + Frame22("XYZ", "junk"s))},
        {"2.3", Tag(3, Frame23("TIT2", title) + Frame23("TPE1", "\0Artist"s))},
        {"2.4 syncsafe", Tag(4, Frame24("TCOM", longBody) + Frame24("TIT2", title) + Frame24("TPE1", "\0Artist"s))},
        {"2.4 plain sizes", Tag(4, Frame23("TCOM", longBody) + Frame23("TIT2", title) + Frame23("TPE1", "\0Artist"s))},
        {"2.3 extended header",
         Tag(3, "\0\0\0\x06"s + std::string(6, '\0') + Frame23("TIT2", title) + Frame23("TPE1", "\0Artist"s), 0x40)},
        {"2.3 extended header flag without the header",
         Tag(3, Frame23("TIT2", title) + Frame23("TPE1", "\0Artist"s), 0x40)},
        {"2.4 extended header flag without the header",
         Tag(4, Frame24("TIT2", title) + Frame24("TPE1", "\0Artist"s), 0x40)},
        {"2.4 extended header",
         Tag(4, "\0\0\0\x06\x01\0"s + Frame24("TIT2", title) + Frame24("TPE1", "\0Artist"s), 0x40)},
        {"2.4 data length and unsynchronised frame",
         Tag(4, Frame24("TIT2", "\0\0\0\x06"s + title, 0x03) + Frame24("TPE1", "\0Artist"s))},
    };
    for (const auto& c : cases) {
        TagFields record;
        ASSERT_TRUE(ParseId3v2Tags(c.tag, record)) << c.name;
        EXPECT_EQ(record.Title, "Title") << c.name;
        EXPECT_EQ(record.Artist, "Artist") << c.name;
    }
    // Tag-wide unsynchronisation of 2.3: FF 00 FE is FF FE.
    std::string stuffed = "TIT2"s + Be32(5) + "\0\0"s +
                          "\x01\xFF\x00\xFE"
                          "T\0"s;
    TagFields resynced;
    ASSERT_TRUE(ParseId3v2Tags(Tag(3, stuffed, static_cast<char>(0x80)), resynced));
    EXPECT_EQ(resynced.Title, "T");
    // 2.4 TDRC gives the year; 2.2 PIC the picture.
    TagFields dated;
    ASSERT_TRUE(ParseId3v2Tags(Tag(4, Frame24("TDRC",
                                              "\x03"
                                              "2020-05-01"s)),
                               dated));
    EXPECT_EQ(dated.Year, "2020-05-01");
    TagFields pic;
    ASSERT_TRUE(ParseId3v2Tags(Tag(2, Frame22("PIC", "\0PNG\x03\0\x89PNGxyz"s)), pic));
    EXPECT_EQ(pic.Picture, "\x89PNGxyz");
}

TEST(Id3v2Test, HostileTagsGivePartialRecords) {
    const std::string good = Frame23("TIT2", "\0Title"s);
    const std::string cases[] = {
        Tag(3, good + "TPE1" + Be32(0xFFFFFFF0u) + "\0\0abc"s),           // size past the end
        Tag(3, good + "TPE1" + Be32(3) + "\0\0"s),                        // body cut off
        Tag(3, good).substr(0, 15) + good,                                // declared size past the bytes
        Tag(3, good + Frame23("APIC", "\0"s) + Frame23("COMM", "\0e"s)),  // short bodies
        Tag(2, good),                                                     // wrong layout for the version
        Tag(9, good),                                                     // unknown version
        Tag(3, "", 0x40),                                                 // extended header without bytes
    };
    for (const auto& tag : cases) {
        TagFields record;
        EXPECT_TRUE(ParseId3v2Tags(tag, record));
    }
    TagFields record;
    EXPECT_FALSE(ParseId3v2Tags("ID3\x03", record));
    EXPECT_FALSE(ParseId3v2Tags("", record));
}

TEST(Id3v2Test, WritesNewTag) {
    TempDir dir;
    const std::string path = dir.File("a.mp3");
    const std::string audio = "\xFF\xFB\x90\x64"s + std::string(500, 'a');
    WriteFile(path, audio);
    // A record that changes nothing leaves the file as it is.
    ASSERT_TRUE(WriteId3v2Tags(path, TagFields{}));
    EXPECT_EQ(ReadFile(path), audio);
    EXPECT_EQ(GetId3v2TagSize(path), 0u);

    TagFields record;
    record.Title = "abc";
    record.Artist = "歌手";
    record.Comment = "注释";
    record.Url = "http://x/歌";
    record.Picture = "\x89PNG\r\n\x1a\nIMG"s;
    ASSERT_TRUE(WriteId3v2Tags(path, record));
    const std::string bytes = ReadFile(path);
    EXPECT_NE(bytes.find("TIT2\0\0\0\x04\0\0\0abc"s), std::string::npos);
    EXPECT_NE(bytes.find("TPE1\0\0\0\x07\0\0\x01\xFF\xFE\x4C\x6B\x4B\x62"s), std::string::npos);
    EXPECT_NE(bytes.find("COMM\0\0\0\x0E\0\0\x01"
                         "eng\xFF\xFE\0\0\xFF\xFE"s),
              std::string::npos);
    EXPECT_NE(bytes.find("\0\0http://x/%E6%AD%8C"s), std::string::npos);
    EXPECT_NE(bytes.find("APIC"s), std::string::npos);
    EXPECT_NE(bytes.find("\0image/png\0\x03\0\x89PNG"s), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - audio.size()), audio);
    TagFields back;
    ASSERT_TRUE(ReadId3v2Tags(path, back));
    EXPECT_EQ(back.Title, "abc");
    EXPECT_EQ(back.Artist, "歌手");
    EXPECT_EQ(back.Comment, "注释");
    EXPECT_EQ(back.Url, "http://x/%E6%AD%8C");
    EXPECT_EQ(back.Picture, record.Picture);
}

TEST(Id3v2Test, RewriteKeepsForeignFramesAndIsStable) {
    TempDir dir;
    const std::string path = dir.File("a.mp3");
    const std::string audio = std::string(300, '\x77');
    const std::string foreign = Frame23("PRIV", "owner\0data"s) + Frame23("TXXX", "\0key\0value"s) +
                                Frame23("COMM", "\0engiTunNORM\0 0001"s) + Frame23("APIC", "\0image/jpeg\0\x04\0back"s);
    WriteFile(path, Tag(3,
                        Frame23("TIT2", "\0Old"s) + Frame23("APIC", "\0image/png\0\x03\0front"s) + foreign +
                            Frame23("COMM", "\0eng\0old comment"s),
                        0, 20) +
                        audio);
    TagFields record;
    record.Title = "New";
    record.Comment = "new comment";
    record.Picture = "\xFF\xD8\xFFnew"s;
    ASSERT_TRUE(WriteId3v2Tags(path, record));
    const std::string once = ReadFile(path);
    EXPECT_NE(once.find(foreign), std::string::npos);  // carried over in order, byte for byte
    EXPECT_EQ(once.find("old comment"), std::string::npos);
    EXPECT_EQ(once.find("Old"), std::string::npos);
    EXPECT_EQ(once.substr(once.size() - audio.size()), audio);
    ASSERT_TRUE(WriteId3v2Tags(path, record));
    EXPECT_EQ(ReadFile(path), once);
    TagFields back;
    ASSERT_TRUE(ReadId3v2Tags(path, back));
    EXPECT_EQ(back.Comment, "new comment");
    EXPECT_EQ(back.Picture, record.Picture);  // the new front cover replaced the old one

    // A smaller record fits the old space: the length stays. Without a
    // picture no picture is left to take the cover's place; an emptied
    // comment stays empty although a described comment is there.
    TagFields smaller;
    smaller.Title = "New";
    const std::string old = Tag(3,
                                Frame23("APIC", "\0image/jpeg\0\x04\0back"s) +
                                    Frame23("COMM", "\0engnote\0described"s) + Frame23("COMM", "\0eng\0plain"s),
                                0, 100) +
                            audio;
    WriteFile(path, old);
    ASSERT_TRUE(WriteId3v2Tags(path, smaller));
    const std::string shrunk = ReadFile(path);
    EXPECT_EQ(shrunk.size(), old.size());
    EXPECT_NE(shrunk.find("described"), std::string::npos);
    EXPECT_EQ(shrunk.find("APIC"), std::string::npos);
    TagFields emptied;
    ASSERT_TRUE(ReadId3v2Tags(path, emptied));
    EXPECT_EQ(emptied.Comment, "");
    EXPECT_EQ(emptied.Picture, "");
}

TEST(Id3v2Test, RewriteConvertsOlderAndNewerTags) {
    TempDir dir;
    const std::string path = dir.File("a.mp3");
    const std::string audio = std::string(64, '\x11');
    WriteFile(path, Tag(4,
                        Frame24("TDRC",
                                "\x03"
                                "2021"s) +
                            Frame24("TXXX",
                                    "\x03"
                                    "键\0值1\0值2"s) +
                            Frame24("TPE2",
                                    "\x03"
                                    "A\0B"s) +
                            Frame24("PRIV", "o\0\xFF\0x"s, 0x02),
                        static_cast<char>(0x10)) +
                        "3DI\x04\0\x10\0\0\0\0"s + audio);
    TagFields record;
    record.Year = "2021";
    record.Title = "T";
    ASSERT_TRUE(WriteId3v2Tags(path, record));
    const std::string bytes = ReadFile(path);
    EXPECT_EQ(bytes.substr(0, 4), "ID3\x03");
    EXPECT_EQ(bytes.find("TDRC"), std::string::npos);
    EXPECT_EQ(bytes.find("3DI"), std::string::npos);  // the old footer went with the old tag
    EXPECT_NE(bytes.find("TYER\0\0\0\x05\0\0\0"
                         "2021"s),
              std::string::npos);
    EXPECT_NE(bytes.find(Frame23("TXXX",
                                 "\x01\xFF\xFE\x2E\x95\0\0\xFF\xFE\x3C\x50"
                                 "1\0/\0\x3C\x50"
                                 "2\0"s)),
              std::string::npos);
    EXPECT_NE(bytes.find(Frame23("TPE2", "\0A/B"s)), std::string::npos);
    EXPECT_NE(bytes.find(Frame23("PRIV", "o\0\xFFx"s)), std::string::npos);  // unsynchronisation undone
    EXPECT_EQ(bytes.substr(bytes.size() - audio.size()), audio);

    // 2.2 frames take their 2.3 names (a link names the linked frame by
    // its 2.3 name too), iTunes' own frames the names other taggers give
    // them. The picture is kept once, as it was.
    const std::string picture = "\0JPG\0\0jpegdata"s;
    const std::string tag22 = Frame22("TT2", "\0T"s) + Frame22("TP2", "\0Band"s) +
                              Frame22("TCP",
                                      "\0"
                                      "1"s) +
                              Frame22("TST", "\0St"s) + Frame22("TSA", "\0Sa"s) + Frame22("TSP", "\0Sp"s) +
                              Frame22("TS2", "\0S2"s) + Frame22("TSC", "\0Sc"s) + Frame22("WCM", "http://c"s) +
                              Frame22("LNK", "TP2http://l\0"s) + Frame22("PCS", "\0\0\0\x01"s) +
                              Frame22("TDR",
                                      "\0"
                                      "2009-01-02"s) +
                              Frame22("WFD", "\0http://feed\0"s) + Frame22("TID", "\0id"s) + Frame22("TDS", "\0Desc"s) +
                              Frame22("TCT", "\0Cat"s) + Frame22("GP1", "\0Grp"s) + Frame22("MVN", "\0Mv"s) +
                              Frame22("MVI",
                                      "\0"
                                      "2"s) +
                              Frame22("PIC", picture);
    WriteFile(path, Tag(2, tag22) + audio);
    TagFields retitled;
    ASSERT_TRUE(ReadId3v2Tags(path, retitled));
    retitled.Title = "New";
    ASSERT_TRUE(WriteId3v2Tags(path, retitled));
    const std::string renamed = ReadFile(path);
    for (const auto& [id, body] :
         std::initializer_list<std::pair<std::string, std::string>>{{"TPE2", "\0Band"s},
                                                                    {"TCMP",
                                                                     "\0"
                                                                     "1"s},
                                                                    {"TSOT", "\0St"s},
                                                                    {"TSOA", "\0Sa"s},
                                                                    {"TSOP", "\0Sp"s},
                                                                    {"TSO2", "\0S2"s},
                                                                    {"TSOC", "\0Sc"s},
                                                                    {"WCOM", "http://c"s},
                                                                    {"LINK", "TPE2http://l\0"s},
                                                                    {"PCST", "\0\0\0\x01"s},
                                                                    {"TDRL",
                                                                     "\0"
                                                                     "2009-01-02"s},
                                                                    {"WFED", "\0http://feed\0"s},
                                                                    {"TGID", "\0id"s},
                                                                    {"TDES", "\0Desc"s},
                                                                    {"TCAT", "\0Cat"s},
                                                                    {"GRP1", "\0Grp"s},
                                                                    {"MVNM", "\0Mv"s},
                                                                    {"MVIN",
                                                                     "\0"
                                                                     "2"s},
                                                                    {"APIC", "\0image/jpeg\0\0\0jpegdata"s}}) {
        EXPECT_NE(renamed.find(Frame23(id, body)), std::string::npos) << id;
    }
    EXPECT_EQ(renamed.find("APIC", renamed.find("APIC") + 1), std::string::npos);
    EXPECT_EQ(renamed.find("TT2"), std::string::npos);
    EXPECT_NE(renamed.find(Frame23("TIT2", "\0New"s)), std::string::npos);
    // A 2.2 frame no version after 2.2 names (the encrypted meta frame, or
    // one of no known kind, or a link to one) cannot be carried over: the
    // save is refused rather than lose it.
    for (const std::string& unnamed :
         {Frame22("CRM", "o\0x"s), Frame22("XYZ", "?"s), Frame22("LNK", "XYZhttp://l\0"s)}) {
        const std::string file = Tag(2, Frame22("TT2", "\0T"s) + unnamed) + audio;
        WriteFile(path, file);
        TagFields shown;
        ASSERT_TRUE(ReadId3v2Tags(path, shown));
        EXPECT_EQ(shown.Title, "T");
        shown.Title = "New";
        EXPECT_FALSE(WriteId3v2Tags(path, shown)) << unnamed.substr(0, 3);
        EXPECT_EQ(ReadFile(path), file);
    }
    WriteFile(path, Tag(2, tag22) + audio);
    ASSERT_TRUE(WriteId3v2Tags(path, retitled));
    // A new cover takes the place of the picture shown.
    retitled.Picture = "\x89PNGnew"s;
    ASSERT_TRUE(WriteId3v2Tags(path, retitled));
    const std::string recovered = ReadFile(path);
    EXPECT_EQ(recovered.find("jpegdata"), std::string::npos);
    EXPECT_EQ(recovered.find("APIC", recovered.find("APIC") + 1), std::string::npos);

    // A version we do not know is left alone.
    const std::string unknown = Tag(5, Frame23("TIT2", "\0T"s)) + audio;
    WriteFile(path, unknown);
    EXPECT_FALSE(WriteId3v2Tags(path, record));
    EXPECT_EQ(ReadFile(path), unknown);
}

TEST(Id3v2Test, FailedWriteLeavesFileIdentical) {
    TempDir dir;
    const std::string path = dir.File("a.mp3");
    const std::string original = Tag(3, Frame23("TIT2", "\0Old"s)) + std::string(100000, '\x33');
    TagFields record;
    record.Title = std::string(100, 'N');
    for (int64_t failAfter : {0, 10, 5000, 99000}) {
        WriteFile(path, original);
        base::FailWritesAfterForTesting(failAfter);
        EXPECT_FALSE(WriteId3v2Tags(path, record));
        base::FailWritesAfterForTesting(-1);
        EXPECT_EQ(ReadFile(path), original);
    }
    EXPECT_FALSE(WriteId3v2Tags(dir.File("missing.mp3"), record));

    // Tags whose frames cannot all be carried over, or after which the
    // audio cannot be found, are refused: the file stays as it was.
    const std::string mpeg = "\xFF\xFB\x90\x64"s + std::string(413, 'a');  // one frame
    const std::string frames = Frame23("TIT2", "\0Old"s) + Frame23("TPE1", "\0A"s);
    const std::pair<const char*, std::string> refused[] = {
        {"a frame running past the tag", Tag(3, frames + "TALB" + Be32(100) + "\0\0x"s) + mpeg + mpeg},
        {"a compressed frame without its extra bytes", Tag(3, frames + "TALB" + Be32(2) + "\0\x80x"s) + mpeg},
        {"bytes that are no frame after the frames", Tag(3, frames + "tpe2\0\0\0\x01\0\0x"s) + mpeg + mpeg},
        {"frame bytes, then audio inside the tag", Tag(3, frames + "?junk"s + mpeg + mpeg, 0, 1000) + mpeg},
        {"a declared size past the file's end, not padding after the frames",
         Tag(3, frames, 0, 5000).substr(0, 10 + frames.size() + 20) + "not audio, not padding"s},
    };
    for (const auto& [what, bytes] : refused) {
        WriteFile(path, bytes);
        EXPECT_FALSE(WriteId3v2Tags(path, record)) << what;
        EXPECT_TRUE(ReadFile(path) == bytes) << what;
    }

    // Where the tag declares more than stands before the audio, the audio
    // begins at the first MPEG frame after the frames: it is kept whole.
    for (const size_t declared : {size_t{300}, size_t{5000}}) {
        WriteFile(path, Tag(3, frames, 0, declared).substr(0, 10 + frames.size() + 20) + mpeg + mpeg + mpeg);
        ASSERT_TRUE(WriteId3v2Tags(path, record)) << declared;
        const std::string saved = ReadFile(path);
        EXPECT_TRUE(saved.ends_with(mpeg + mpeg + mpeg)) << declared;
        EXPECT_EQ(GetId3v2TagSize(path), saved.size() - 3 * mpeg.size()) << declared;
    }
    // Declared size beyond the file: the whole file is the old tag.
    WriteFile(path, Tag(3, Frame23("TIT2", "\0Old"s), 0, 100000).substr(0, 40));
    ASSERT_TRUE(WriteId3v2Tags(path, record));
    TagFields back;
    ASSERT_TRUE(ReadId3v2Tags(path, back));
    EXPECT_EQ(back.Title, record.Title);
}

}  // namespace

namespace {

// A 2.4 date becomes the 2.3 year, day and time frames (a year of four
// characters, which strict readers insist on), and reads back as the date.
TEST(Id3v2Test, DatesSplitIntoYearDayAndTime) {
    struct Case {
        std::string year;
        std::string frames;  // the 2.3 frames written, in order
        std::string readBack;
    };
    const Case cases[] = {
        {"2021",
         Frame23("TYER",
                 "\0"
                 "2021"s),
         "2021"},
        {"2021-05-06",
         Frame23("TYER",
                 "\0"
                 "2021"s) +
             Frame23("TDAT",
                     "\0"
                     "0605"s),
         "2021-05-06"},
        {"2021-05-06T07:08:09",
         Frame23("TYER",
                 "\0"
                 "2021"s) +
             Frame23("TDAT",
                     "\0"
                     "0605"s) +
             Frame23("TIME",
                     "\0"
                     "0708"s),
         "2021-05-06T07:08"},
        {"2021-05",
         Frame23("TYER",
                 "\0"
                 "2021"s),
         "2021"},
        {"1990年",
         Frame23("TYER",
                 "\x01\xFF\xFE"
                 "1\0"
                 "9\0"
                 "9\0"
                 "0\0\x74\x5E"s),
         "1990年"},
    };
    for (const Case& c : cases) {
        // The old tag's TDRC and stray day and time frames go: the year field covers them.
        const std::string old = Tag(4, Frame24("TDRC",
                                               "\x03"
                                               "1999-01-01"s) +
                                           Frame24("TDAT",
                                                   "\x03"
                                                   "0101"s));
        TagFields record;
        record.Year = c.year;
        const std::string tag = BuildId3v2Tag(record, old, 0);
        id3v2::Tag parsed;
        ASSERT_TRUE(id3v2::ParseTag(tag, parsed)) << c.year;
        std::string frames;
        for (const id3v2::Frame& f : parsed.frames) frames += id3v2::SerializeFrame(f);
        EXPECT_EQ(frames, c.frames) << c.year;
        TagFields back;
        ASSERT_TRUE(ParseId3v2Tags(tag, back));
        EXPECT_EQ(back.Year, c.readBack) << c.year;
        // Saved again unchanged, the frames stay the same.
        EXPECT_EQ(BuildId3v2Tag(back, tag, tag.size()), tag) << c.year;
    }
}

}  // namespace

// The IDs of the frames of a tag, each as often as it stands there.
std::multiset<std::string> FrameIds(const std::string& tag) {
    id3v2::Tag parsed;
    id3v2::ParseTag(tag, parsed);
    std::multiset<std::string> ids;
    for (const id3v2::Frame& frame : parsed.frames) ids.insert(frame.id);
    return ids;
}

// Genres by ID3v1 number as 2.3 and 2.4 refer to them show their names; a
// refinement shows in their place; a save that leaves the genre keeps the
// frame's bytes.
TEST(Id3v2Test, GenreReferencesShowTheirNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"(17)Rock", "Rock"},
        {"(17)", "Rock"},
        {"(RX)", "Remix"},
        {"(CR)", "Cover"},
        {"(1)", "ClassicRock"},
        {"(17)(18)", "Rock/Techno"},
        {"(1)Classic", "Classic"},
        {"((Live)", "(Live)"},
        {"(17)((Live)", "(Live)"},
        {"17", "Rock"},
        {"147", "Synthpop"},
        {"148", "148"},
        {"(200)", "(200)"},
        {"(17", "(17"},
        {"(x)Rock", "(x)Rock"},
        {"Rock", "Rock"},
        {"", ""},
    };
    for (const auto& [stored, shown] : cases) EXPECT_EQ(ShownGenre(stored), shown) << stored;

    const std::string tag = Tag(3, Frame23("TCON", "\0(17)Rock"s) + Frame23("TPE1", "\0A"s));
    TagFields record;
    ASSERT_TRUE(ParseId3v2Tags(tag, record));
    EXPECT_EQ(record.Genre, "Rock");
    TagFields changed = record;
    changed.Artist = "B";
    const std::string saved = BuildId3v2Tag(changed, tag, 0, &record);
    EXPECT_NE(saved.find(Frame23("TCON", "\0(17)Rock"s)), std::string::npos);
}

// A zero byte after every FF, as unsynchronisation writes it.
std::string Unsynchronised(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        out += c;
        if (c == '\xFF') out += '\0';
    }
    return out;
}

// Compressed frames read as any frame; a save keeps one it leaves
// compressed, its zlib stream as stored (a 2.4 frame laid out as 2.3
// lays out compression) unless 2.3 needs its text in another encoding.
// Encrypted ones, and compressed ones that are not exactly one zlib stream
// of their declared size, are kept as they stand, and a field they hold is
// never given a second frame.
TEST(Id3v2Test, CompressedFramesReadAndOpaqueOnesKeepTheirField) {
    const std::string utf8Txxx = "\x03key\0值"s;
    const std::string packed = "\0Packed"s;
    const std::string stream = test::ZlibStored(packed);
    const std::string rawDeflate = stream.substr(2, stream.size() - 6);  // no zlib header or checksum
    auto compressed23 = [](const std::string& extra) { return Frame23("TIT2", extra, static_cast<char>(0x80)); };
    const std::string encrypted = Frame23("TIT2", "\x81"s + "\0secret"s, 0x40);  // method 0x81
    const std::string brokenZlib = compressed23(Be32(6) + "\x78\x01garbage"s);
    const std::string wrongSize = compressed23(Be32(9) + stream);
    const std::string raw = compressed23(Be32(7) + rawDeflate);
    const std::string trailing = compressed23(Be32(7) + stream + "junk"s);
    struct Case {
        const char* name;
        std::string tag;
        std::string title;       // what the tag shows
        std::string savedFrame;  // the title frame in a tag saved with another artist
    };
    const Case cases[] = {
        {"2.3 compressed", Tag(3, test::Compressed23("TIT2", packed) + Frame23("TPE1", "\0A"s)), "Packed",
         test::Compressed23("TIT2", packed)},
        {"2.4 compressed, UTF-8", Tag(4, test::Compressed24("TIT2", "\x03Packed"s) + Frame24("TPE1", "\0A"s)), "Packed",
         Frame23("TIT2", packed)},
        {"2.4 compressed and unsynchronised",
         Tag(4, Frame24("TIT2", Unsynchronised("\0\0\0\x07"s + stream), 0x0B) + Frame24("TPE1", "\0A"s)), "Packed",
         test::Compressed23("TIT2", packed)},
        {"2.3 encrypted", Tag(3, encrypted + Frame23("TPE1", "\0A"s)), "", encrypted},
        {"2.3 compressed, not zlib", Tag(3, brokenZlib + Frame23("TPE1", "\0A"s)), "", brokenZlib},
        {"2.3 compressed, declared size wrong", Tag(3, wrongSize + Frame23("TPE1", "\0A"s)), "", wrongSize},
        {"2.3 compressed, raw deflate", Tag(3, raw + Frame23("TPE1", "\0A"s)), "", raw},
        {"2.3 compressed, bytes after the stream", Tag(3, trailing + Frame23("TPE1", "\0A"s)), "", trailing},
    };
    for (const Case& c : cases) {
        TagFields record;
        ASSERT_TRUE(ParseId3v2Tags(c.tag, record)) << c.name;
        EXPECT_EQ(record.Title, c.title) << c.name;
        EXPECT_EQ(record.Artist, "A") << c.name;
        // The readers showed a title from ID3v1 where the tag has none it
        // can read: an artist save copies it only where no frame holds it.
        TagFields shown = record;
        if (shown.Title.empty()) shown.Title = "From ID3v1";
        TagFields changed = shown;
        changed.Artist = "B";
        bool changes = false;
        const std::string saved = BuildId3v2Tag(changed, c.tag, 0, &shown, &changes);
        ASSERT_FALSE(saved.empty()) << c.name;
        EXPECT_TRUE(changes) << c.name;
        EXPECT_EQ(FrameIds(saved).count("TIT2"), 1u) << c.name;
        EXPECT_EQ(FrameIds(saved).count("TPE1"), 1u) << c.name;
        TagFields back;
        ASSERT_TRUE(ParseId3v2Tags(saved, back));
        EXPECT_EQ(back.Title, c.title) << c.name;
        EXPECT_EQ(back.Artist, "B") << c.name;
        EXPECT_NE(saved.find(c.savedFrame), std::string::npos) << c.name;
        // A changed title replaces the opaque frame: still one TIT2.
        changed.Title = "Mine";
        const std::string retitled = BuildId3v2Tag(changed, c.tag, 0, &shown);
        EXPECT_EQ(FrameIds(retitled).count("TIT2"), 1u) << c.name;
        ASSERT_TRUE(ParseId3v2Tags(retitled, back));
        EXPECT_EQ(back.Title, "Mine") << c.name;
    }
    // In 2.4 the data-length indicator declares the size: another size
    // leaves the frame unread (and a 2.3 save refused, as its text cannot
    // be converted).
    TagFields wrong24;
    ASSERT_TRUE(ParseId3v2Tags(Tag(4, Frame24("TIT2", id3v2::EncodeSyncsafe(5) + stream, '\x09')), wrong24));
    EXPECT_EQ(wrong24.Title, "");

    // A 2.4 compressed UTF-8 TXXX goes into 2.3 like any other frame.
    const std::string tag24 = Tag(4, test::Compressed24("TXXX", utf8Txxx) + Frame24("TIT2", "\0T"s));
    TagFields record;
    ASSERT_TRUE(ParseId3v2Tags(tag24, record));
    record.Title = "New";
    std::string why;
    const std::string converted = BuildId3v2Tag(record, tag24, 0, nullptr, nullptr, &why);
    ASSERT_FALSE(converted.empty()) << why;
    EXPECT_NE(converted.find(Frame23("TXXX", "\x01\xFF\xFEk\0e\0y\0\0\0\xFF\xFE\x3C\x50"s)), std::string::npos);
    // Where it would have to stay compressed (it does not inflate), its
    // text cannot be converted: the save is refused.
    const std::string stuck = Tag(4, Frame24("TXXX", "\0\0\0\x09\x78\x01junk"s, 0x09) + Frame24("TIT2", "\0T"s));
    EXPECT_EQ(BuildId3v2Tag(record, stuck, 0), "");
}

// A 2.4 date frame with several dates shows the first, and a save turns
// it into a 2.3 year that other readers can take as a year.
TEST(Id3v2Test, SeveralDatesGiveTheFirst) {
    const std::string tag = Tag(4, Frame24("TDRC",
                                           "\x03"
                                           "2004\0"
                                           "2005"s) +
                                       Frame24("TIT2", "\0T"s));
    TagFields record;
    ASSERT_TRUE(ParseId3v2Tags(tag, record));
    EXPECT_EQ(record.Year, "2004");
    record.Title = "New";
    const std::string saved = BuildId3v2Tag(record, tag, 0);
    EXPECT_NE(saved.find(Frame23("TYER",
                                 "\0"
                                 "2004"s)),
              std::string::npos);
    EXPECT_EQ(saved.find("2005"), std::string::npos);
    EXPECT_EQ(FrameIds(saved).count("TYER"), 1u);
}
