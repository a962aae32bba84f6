/*
 * Checks that ReadTagsByExtension picks its reader from the file name's extension, whatever its
 * letter case, and that WriteTagsFirstGiven and WriteTagsAllGiven differ only in how many of the
 * given writers they run. Fixtures come from the shared generated folder and are copied into a
 * TempDir under the name being tested, since dispatch goes by the name and not by the content.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "FormatFixtures.h"
#include "media/TagDispatch.h"

namespace media {
namespace {

using test::ReadFile;
using test::TempDir;

// Each type reaches its reader by extension, in any case, and its writer
// by argument position.
TEST(FormatDispatch, ExtensionsReachTheirReaders) {
    struct Case {
        const char *fixture, *name, *title, *channels;
    };
    // The .wav and .aac names hold the APE fixture, so those extensions are expected to reach the
    // APE reader, as .oga and .fla reach the Ogg and FLAC ones.
    const Case cases[] = {
        {"tagged.wma", "a.WMA", "标题", ""},
        {"tagged.ogg", "a.oga", "标题=带等号", "立体声"},
        {"tagged.ogg", "a.Ogg", "标题=带等号", "立体声"},
        {"tagged.flac", "a.fla", "标题=带等号", "立体声"},
        {"tagged.ape", "a.ape", "标题", "立体声"},
        {"tagged.ape", "a.wav", "标题", "立体声"},
        {"tagged.ape", "a.aac", "标题", "立体声"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::copy_file(test::FormatFixture(c.fixture), dir.File(c.name),
                                   std::filesystem::copy_options::overwrite_existing);
        TagFields f;
        ASSERT_TRUE(ReadTagsByExtension(dir.File(c.name), f));
        EXPECT_EQ(f.Title, c.title);
        EXPECT_EQ(f.Channels, c.channels);
    }
    TagFields f;
    // The M4A fixture, read through this entry point, is expected to fail.
    EXPECT_FALSE(ReadTagsByExtension(test::FormatFixture("tagged.m4a"), f));
}

TEST(FormatDispatch, FirstGivenWriterOnly) {
    TempDir dir;
    const std::string path = test::CopyFixture(dir, "small.ogg");
    TagFields ape, ogg;
    ape.Title = "ape";
    ogg.Title = "ogg";
    // The APE writer is the second argument and the Ogg one the fifth; only the APE tag should
    // land, which the two searches below check.
    ASSERT_TRUE(WriteTagsFirstGiven(path, nullptr, &ape, nullptr, nullptr, &ogg));
    const std::string bytes = ReadFile(path);
    EXPECT_NE(bytes.find("APETAGEX"), std::string::npos);
    EXPECT_EQ(bytes.find("title=ogg"), std::string::npos);
    // Every writer given runs; the title comment keeps its key as stored.
    ASSERT_TRUE(WriteTagsAllGiven(path, nullptr, &ape, nullptr, nullptr, &ogg));
    EXPECT_NE(ReadFile(path).find("title=ogg"), std::string::npos);
}

}  // namespace
}  // namespace media
