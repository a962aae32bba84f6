#include "media/TagDispatch.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

using namespace media;
using media::test::TempDir;

TEST(TagDispatchTest, HandledExtensions) {
    const std::pair<const char*, bool> cases[] = {
        {"a.mp3", true}, {"a.Mp3", true}, {"a.MP3", true}, {"song.mp3.wma", true},
        {"a.ape", true}, {"a.aac", true}, {"a.wav", true}, {"a.ogg", true},
        {"a.oga", true}, {"a.flac", true}, {"a.fla", true},
        {"a.m4a", false}, {"a.mp4", false}, {"a.wv", false}, {"noext", false},
        {"dir.mp3/noext", false},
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

}  // namespace
