#include "media/TagSave.h"

#include <gtest/gtest.h>

#include "FormatFixtures.h"
#include "media/TagDispatch.h"

namespace media {
namespace {

using nlohmann::json;

// Saves the file the way the tag editor does: everything shown as read,
// with one field changed.
void SaveChanged(const std::string& path, std::string TagFields::*field, const std::string& value) {
    const TagSaveType* type = FindTagSaveType(path);
    ASSERT_NE(type, nullptr) << path;
    TagFields read;
    ASSERT_TRUE(ReadTagsByExtension(path, read)) << path;
    TagFields shown = read;
    shown.*field = value;
    ASSERT_TRUE(WriteSavedRecord(path, *type, SavedRecord(path, *type, read, shown))) << path;
}

// Packet checksums of the audio; for the hand-made APE files all but the
// last packet, which FFmpeg lets run to the end of the file, tag included.
std::string AudioSums(const std::string& path) {
    const std::string sums = test::AudioChecksums(path);
    if (!path.ends_with(".ape")) return sums;
    return sums.substr(0, sums.rfind('\n', sums.size() - 2));
}

// A field the editor hands back unchanged keeps every value of its list;
// a changed field replaces them. The audio is never touched.
TEST(TagSave, ListsOfValuesSurviveUnchangedFields) {
    struct Case {
        const char* file;
        const char* titleKey;  // as mutagen names them
        const char* key;
        json kept;  // mutagen's values after the title alone was edited
        std::string TagFields::*listField;
    };
    const Case cases[] = {
        {"multi.flac", "TITLE", "ARTIST", {"A1", "A2"}, &TagFields::Artist},
        {"multi.ogg", "TITLE", "ARTIST", {"A1", "A2"}, &TagFields::Artist},
        {"multi.ape", "Title", "Artist", {std::string("A1\0A2", 5)}, &TagFields::Artist},
        // 2.3 has no lists: a 2.4 list is written with the 2.3 separator,
        // a NUL-separated 2.3 list stays as it stands.
        {"multi4.mp3", "TIT2", "TPE1", {"A1/A2"}, &TagFields::Artist},
        {"multi3.mp3", "TIT2", "TPE1", {std::string("A1\0A2", 5)}, &TagFields::Artist},
        {"multi.wma", "Title", "WM/Genre", {"G1", "G2"}, &TagFields::Genre},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string path = test::CopyFixture(dir, c.file);
        const std::string audio = AudioSums(path);
        const std::string titleKey = c.titleKey;
        SaveChanged(path, &TagFields::Title, "新标题");
        json tags = test::MutagenTags(path)["tags"];
        EXPECT_EQ(tags[titleKey], json({"新标题"})) << c.file;
        EXPECT_EQ(tags[c.key], c.kept) << c.file;
        EXPECT_EQ(AudioSums(path), audio) << c.file;

        SaveChanged(path, c.listField, "B");
        tags = test::MutagenTags(path)["tags"];
        EXPECT_EQ(tags[c.key], json({"B"})) << c.file;
        EXPECT_EQ(tags[titleKey], json({"新标题"})) << c.file;
        EXPECT_EQ(AudioSums(path), audio) << c.file;
    }
}

// A 2.4 date with a time is written as the 2.3 year, day and time, which
// other readers join into the same date again.
TEST(TagSave, Id3DateKeepsDayAndTime) {
    for (const char* file : {"multi4.mp3", "multi3.mp3"}) {
        test::TempDir dir;
        const std::string path = test::CopyFixture(dir, file);
        SaveChanged(path, &TagFields::Title, "x");
        EXPECT_EQ(test::MutagenTags(path)["tags"]["TDRC"], json({"2021-05-06 07:08:00"})) << file;
        TagFields back;
        ASSERT_TRUE(ReadTagsByExtension(path, back));
        EXPECT_EQ(back.Year, "2021-05-06T07:08") << file;
        const std::string bytes = test::ReadFile(path);
        EXPECT_NE(bytes.find(std::string("TYER\0\0\0\x05\0\0\0"
                                         "2021",
                                         15)),
                  std::string::npos)
            << file;
    }
}

// tagdump --set saves through the same path and prints what it reads back.
TEST(TagSave, TagdumpSetsFields) {
    test::TempDir dir;
    const std::string path = test::CopyFixture(dir, "multi.flac");
    int status = -1;
    const std::string out = test::RunCommand(
        std::string(ZARVO_TAGDUMP) + " --set Title=新 --set Year=2020 " + test::ShellQuote(path), &status);
    EXPECT_EQ(status, 0);
    const json printed = json::parse(out);
    EXPECT_EQ(printed["Title"], "新");
    EXPECT_EQ(printed["Year"], "2020");
    EXPECT_EQ(test::MutagenTags(path)["tags"]["ARTIST"], json({"A1", "A2"}));

    const std::pair<std::string, int> refused[] = {
        {"--set Bitrate=1 " + test::ShellQuote(path), 1},  // not saved for any file
        {"--set Nope=1 " + test::ShellQuote(path), 2},    {"--set Title " + test::ShellQuote(path), 2},
        {"--bogus " + test::ShellQuote(path), 2},         {"--help", 0},
    };
    for (const auto& [args, expected] : refused) {
        test::RunCommand(std::string(ZARVO_TAGDUMP) + " " + args + " 2>/dev/null", &status);
        EXPECT_EQ(status, expected) << args;
    }
    EXPECT_EQ(test::MutagenTags(path)["tags"]["TITLE"], json({"新"}));
}

}  // namespace
}  // namespace media
