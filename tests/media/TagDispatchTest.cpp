#include "media/TagDispatch.h"

#include "base/AtomicFile.h"
#include "media/ApeTags.h"
#include "media/Id3v1.h"
#include "media/Id3v2.h"
#include "media/Id3v2Frames.h"
#include "media/MediaFile.h"

#include "Id3v2Bytes.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

using namespace media;
using media::test::TempDir;

TEST(TagDispatchTest, HandledExtensions) {
    const std::pair<const char*, bool> cases[] = {
        {"a.mp3", true},  {"a.Mp3", true},  {"a.MP3", true},  {"song.mp3.wma", true},
        {"a.ape", true},  {"a.aac", true},  {"a.wav", true},  {"a.ogg", true},
        {"a.oga", true},  {"a.flac", true}, {"a.fla", true},  {"a.m4a", false},
        {"a.mp4", false}, {"a.wv", false},  {"noext", false}, {"dir.mp3/noext", false},
    };
    TempDir dir;
    for (const auto& [name, handled] : cases) {
        TagFields record;
        record.Title = "kept";
        EXPECT_EQ(ReadTagsByExtension(dir.File(name), record), handled) << name;
        if (!handled) {
            EXPECT_EQ(record.Title, "kept") << name;
        }
    }
}

TEST(TagDispatchTest, WritesNothingWithoutRecord) {
    TempDir dir;
    EXPECT_FALSE(WriteTagsFirstGiven(dir.File("a.mp3")));
    EXPECT_TRUE(WriteTagsAllGiven(dir.File("a.mp3")));
}

TEST(TagDispatchTest, Mp3ReadersInTheirOrder) {
    TempDir dir;
    const std::string path = dir.File("a.MP3");
    // An ID3v2 tag without a title, frames, and an ID3v1 tag with one.
    const std::string id3v2 = "ID3\x03\0\0\0\0\0\x14"s + "TPE1\0\0\0\x03\0\0\0V2"s + std::string(7, '\0');
    std::string frames;
    for (int i = 0; i < 10; ++i) frames += "\xFF\xFB\x90\x40"s + std::string(413, '\0');
    TagFields v1;
    v1.Title = "V1 Title";
    v1.Artist = "V1 Artist";
    v1.Encoding = "not kept";
    test::WriteFile(path, id3v2 + frames + BuildId3v1Tag(v1));
    TagFields record;
    record.Lyrics = "cleared first";
    ASSERT_TRUE(ReadTagsByExtension(path, record));
    // ID3v1 fills what the ID3v2 tag leaves empty; the ID3v2 tag leads
    // where it has a value, with or without a title.
    EXPECT_EQ(record.Title, "V1 Title");
    EXPECT_EQ(record.Artist, "V2");
    EXPECT_EQ(record.Track, "");  // ID3v1.1's track 0 is no track
    EXPECT_EQ(record.Lyrics, "");
    EXPECT_EQ(record.Encoding, "MPEG 1 Layer III");
    EXPECT_EQ(record.Bitrate, "128");

    // Only the first record given is written.
    TagFields id3;
    id3.Title = "Written";
    TagFields flac;
    ASSERT_TRUE(WriteTagsFirstGiven(path, nullptr, nullptr, &id3, &flac));
    TagFields back;
    ASSERT_TRUE(ReadTagsByExtension(path, back));
    EXPECT_EQ(back.Title, "Written");
    EXPECT_EQ(test::ReadFile(path).substr(0, 4), "ID3\x03");
}

// An MP3 save writes the ID3v2 tag at the start and the ID3v1 and APEv2
// tags at the end in one rewrite: a failure anywhere leaves the file as it
// was, a save that changes nothing leaves it untouched.
TEST(TagDispatchTest, Mp3SaveIsOneRewrite) {
    TempDir dir;
    const std::string path = dir.File("a.mp3");
    std::string frames;
    for (int i = 0; i < 10; ++i) frames += "\xFF\xFB\x90\x40"s + std::string(413, '\0');
    test::WriteFile(path, frames);
    TagFields ape;
    ape.Title = "APE Title";
    ape.Comment = "APE comment";
    ASSERT_TRUE(WriteApeTags(path, ape));
    TagFields v1;
    v1.Title = "V1 Title";
    v1.Artist = "V1 Artist";
    const std::string original = test::ReadFile(path) + BuildId3v1Tag(v1);
    test::WriteFile(path, original);

    TagFields shown;
    ASSERT_TRUE(ReadTagsByExtension(path, shown));
    EXPECT_EQ(shown.Title, "APE Title");  // APEv2 over ID3v1, as TagLib shows them
    EXPECT_EQ(shown.Artist, "V1 Artist");
    EXPECT_EQ(shown.Comment, "APE comment");
    ASSERT_TRUE(WriteMp3Tags(path, shown));
    EXPECT_TRUE(test::ReadFile(path) == original);

    TagFields record = shown;
    record.Title = "New";
    record.Comment.clear();
    for (const int64_t failAfter : {0, 100, 4000}) {
        base::FailWritesAfterForTesting(failAfter);
        EXPECT_FALSE(WriteMp3Tags(path, record)) << failAfter;
        base::FailWritesAfterForTesting(-1);
        EXPECT_TRUE(test::ReadFile(path) == original) << failAfter;
    }
    ASSERT_TRUE(WriteMp3Tags(path, record));
    const std::string saved = test::ReadFile(path);
    EXPECT_NE(saved.find(frames), std::string::npos);
    TagFields back, apeBack, v1Back;
    ASSERT_TRUE(ReadTagsByExtension(path, back));
    EXPECT_EQ(back.Title, "New");
    EXPECT_EQ(back.Artist, "V1 Artist");
    EXPECT_EQ(back.Comment, "");
    ASSERT_TRUE(ReadApeTags(path, apeBack));
    EXPECT_EQ(apeBack.Title, "New");
    EXPECT_EQ(apeBack.Comment, "");
    ASSERT_TRUE(ReadId3v1Tag(path, v1Back));
    EXPECT_EQ(v1Back.Title, "New");
}

std::string Le32(uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

// An APEv2 tag (footer only) of text items laid out by hand, so that a
// value may hold bytes our writer would never store.
std::string ApeTag(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string area;
    for (const auto& [key, value] : items)
        area += Le32(static_cast<uint32_t>(value.size())) + Le32(0) + key + '\0' + value;
    return area + "APETAGEX" + Le32(2000) + Le32(static_cast<uint32_t>(area.size() + 32)) +
           Le32(static_cast<uint32_t>(items.size())) + Le32(0) + std::string(8, '\0');
}

std::string MpegFrames() {
    std::string frames;
    for (int i = 0; i < 10; ++i) frames += "\xFF\xFB\x90\x40"s + std::string(413, '\0');
    return frames;
}

size_t Count(const std::string& bytes, const std::string& what) {
    size_t n = 0;
    for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++n;
    return n;
}

// A field the user changes or clears is rewritten in the ID3v1 and APEv2
// tags whatever they held for it, bytes that no reader of ours decodes
// included (other readers show them); the fields left keep their bytes.
TEST(TagDispatchTest, ChangedFieldsAreRewrittenInEveryTag) {
    const std::string undecodable = "\x81\x20\x81\x7F\x81";
    TagFields v1;
    v1.Title = "V1 Title";
    v1.Album = "V1 Album";
    std::string v1Block = BuildId3v1Tag(v1);
    v1Block.replace(33, undecodable.size(), undecodable);  // the artist
    const std::string id3v2 = test::Tag(3, test::Frame23("TIT2", "\0Title"s) + test::Frame23("TPE1", "\0Artist"s));
    const std::string original =
        id3v2 + MpegFrames() + ApeTag({{"Artist", "\xFF\xFE"s}, {"Album", "APE Album"}}) + v1Block;
    struct Case {
        const char* name;
        std::string artist;
    };
    for (const Case& c : {Case{"cleared", ""}, Case{"changed", "New"}}) {
        TempDir dir;
        const std::string path = dir.File("a.mp3");
        test::WriteFile(path, original);
        TagFields shown;
        ASSERT_TRUE(ReadTagsByExtension(path, shown));
        EXPECT_EQ(shown.Artist, "Artist");
        TagFields record = shown;
        record.Artist = c.artist;
        ASSERT_TRUE(WriteMp3Tags(path, record)) << c.name;
        const std::string saved = test::ReadFile(path);
        const std::string block = saved.substr(saved.size() - kId3v1TagSize);
        std::string artist = c.artist;
        artist.resize(30, '\0');
        EXPECT_EQ(block.substr(33, 30), artist) << c.name;
        EXPECT_EQ(block.substr(0, 33), v1Block.substr(0, 33)) << c.name;
        EXPECT_EQ(block.substr(63), v1Block.substr(63)) << c.name;
        EXPECT_EQ(saved.find("\xFF\xFE"s, saved.find("APETAGEX")), std::string::npos) << c.name;
        EXPECT_NE(saved.find("APE Album"), std::string::npos) << c.name;
        TagFields back, apeBack;
        ASSERT_TRUE(ReadTagsByExtension(path, back));
        EXPECT_EQ(back.Artist, c.artist) << c.name;
        ASSERT_TRUE(ReadApeTags(path, apeBack));
        EXPECT_EQ(apeBack.Artist, c.artist) << c.name;
        EXPECT_EQ(apeBack.Album, "APE Album") << c.name;
    }
}

// A compressed title is read, so an artist save neither copies the ID3v1
// title into a second TIT2 nor changes what any reader shows as the title;
// an encrypted one is kept, and the ID3v1 title is not copied beside it.
TEST(TagDispatchTest, ArtistSaveLeavesUnreadableTitleFramesAlone) {
    TagFields v1;
    v1.Title = "V1 Title";
    const std::string v1Block = BuildId3v1Tag(v1);
    struct Case {
        const char* name;
        std::string titleFrame;
        const char* shownTitle;
    };
    const Case cases[] = {
        {"compressed", test::Compressed23("TIT2", "\0Packed"s), "Packed"},
        {"encrypted", test::Frame23("TIT2", "\x81"s + "\0secret"s, 0x40), "V1 Title"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.File("a.mp3");
        test::WriteFile(path, test::Tag(3, c.titleFrame + test::Frame23("TPE1", "\0A"s)) + MpegFrames() + v1Block);
        TagFields shown;
        ASSERT_TRUE(ReadTagsByExtension(path, shown));
        EXPECT_EQ(shown.Title, c.shownTitle) << c.name;
        TagFields record = shown;
        record.Artist = "B";
        ASSERT_TRUE(WriteMp3Tags(path, record)) << c.name;
        const std::string saved = test::ReadFile(path);
        EXPECT_EQ(Count(saved, "TIT2"), 1u) << c.name;
        EXPECT_EQ(saved.substr(saved.size() - kId3v1TagSize, 33), v1Block.substr(0, 33)) << c.name;
        TagFields back;
        ASSERT_TRUE(ReadTagsByExtension(path, back));
        EXPECT_EQ(back.Title, c.shownTitle) << c.name;
        EXPECT_EQ(back.Artist, "B") << c.name;
    }
}

// A save planned over the file as it was is not written over a change
// another program made before the write: the file stays as that program
// left it.
TEST(TagDispatchTest, WriteRefusedWhenTheFileChangedAfterPlanning) {
    TempDir dir;
    const std::string path = dir.File("a.mp3");
    test::WriteFile(path, test::Tag(3, test::Frame23("TIT2", "\0Old"s)) + MpegFrames());
    TagFields record;
    record.Title = "New";
    FileRangeEdit edit;
    bool changes = false;
    std::string why;
    FileIdentity planned;
    {
        InputFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(PlanId3v2Tag(file, record, nullptr, nullptr, edit, changes, why)) << why;
        planned = file.Identity();
    }
    ASSERT_TRUE(changes);
    const std::string other = test::Tag(3, test::Frame23("TIT2", "\0Other writer"s)) + MpegFrames();
    test::WriteFile(path, other);
    EXPECT_FALSE(ReplaceFileRanges(path, {edit}, &planned));
    EXPECT_EQ(test::ReadFile(path), other);
    // Planned over the file as it stands, the same edit is written.
    InputFile again;
    ASSERT_TRUE(again.Open(path));
    planned = again.Identity();
    again.Close();
    EXPECT_TRUE(ReplaceFileRanges(path, {edit}, &planned));
}

}  // namespace
