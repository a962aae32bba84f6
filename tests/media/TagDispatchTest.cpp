#include "media/TagDispatch.h"

#include "base/AtomicFile.h"
#include "media/ApeTags.h"
#include "media/Id3v1.h"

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
    EXPECT_EQ(shown.Title, "V1 Title");
    EXPECT_EQ(shown.Comment, "APE comment");
    ASSERT_TRUE(WriteMp3Tags(path, shown, &shown));
    EXPECT_TRUE(test::ReadFile(path) == original);

    TagFields record = shown;
    record.Title = "New";
    record.Comment.clear();
    for (const int64_t failAfter : {0, 100, 4000}) {
        base::FailWritesAfterForTesting(failAfter);
        EXPECT_FALSE(WriteMp3Tags(path, record, &shown)) << failAfter;
        base::FailWritesAfterForTesting(-1);
        EXPECT_TRUE(test::ReadFile(path) == original) << failAfter;
    }
    ASSERT_TRUE(WriteMp3Tags(path, record, &shown));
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

}  // namespace
