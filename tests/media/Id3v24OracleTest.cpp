// 2.4 tags as mutagen writes them by default, saved through the tag
// editor's path as 2.3: mutagen, id3lib, eyeD3 and exiftool read our tag
// as they read mutagen's own 2.3 conversion of the same file, and the
// frames 2.4 alone knows stay as they were.
#include "media/TagDispatch.h"

#include "FormatFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

using namespace media;
using namespace media::test;
using nlohmann::json;

// The frames of 2.4 without a 2.3 counterpart that the fixtures hold and
// mutagen's conversion drops; ours keeps them. (RVA2, which ours keeps too,
// mutagen keeps as well: it drops frames by key, and RVA2's key holds its
// description.)
const std::set<std::string> kKept24 = {"TDRL", "TMOO"};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What eyeD3 shows of the tag (without the list of frames and their
// sizes), and what it reports on its error stream (kept in `dir`).
std::pair<std::string, std::string> EyeD3(const std::string& path, const TempDir& dir) {
    const std::string errors = dir.File("eyeD3-errors");
    const std::string out = RunCommand("eyeD3 --no-color -v " + ShellQuote(path) + " 2>" + ShellQuote(errors));
    std::string shown;
    bool inTag = false;
    for (const std::string& line : Lines(out)) {
        if (line.starts_with("ID3 v2")) inTag = true;
        if (inTag && line.starts_with("----")) break;
        if (inTag) shown += line + "\n";
    }
    return {shown, ReadFile(errors)};
}

// exiftool's tags and warnings, sorted, without those of the file system.
std::vector<std::string> Exiftool(const std::string& path) {
    std::vector<std::string> tags;
    for (const std::string& line : Lines(RunCommand("exiftool -a -G1 -s " + ShellQuote(path)))) {
        if (line.starts_with("[System]") || line.find("FileName") != std::string::npos ||
            line.find("ID3Size") != std::string::npos)
            continue;
        tags.push_back(line);
    }
    std::sort(tags.begin(), tags.end());
    return tags;
}

bool Have(const std::string& program) {
    int status = 0;
    RunCommand("command -v " + program + " >/dev/null", &status);
    return status == 0;
}

TEST(Id3v24Oracle, SavedAs23AsOtherWritersConvertIt) {
    for (const char* program : {"id3v2", "eyeD3", "exiftool", "/usr/bin/python3"}) {
        if (!Have(program)) GTEST_SKIP() << program << " is not installed";
    }
    for (const char* name : {"v24_latin1.mp3", "v24_utf16be.mp3", "v24_utf8.mp3"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string ours = CopyFixture(dir, name);
        const std::string theirs = dir.File(std::string("mutagen-") + name);
        std::filesystem::copy_file(ours, theirs);
        const std::string audio = AudioChecksums(ours);
        const json original = MutagenMp3(ours);
        ASSERT_EQ(original["version"], 4);
        ASSERT_FALSE(original["pictures"].empty()) << "the fixture holds a cover";
        TagFields read;
        ASSERT_TRUE(ReadTagsByExtension(ours, read));

        TagFields shown = read;
        shown.Title = "新标题";
        ASSERT_NO_FATAL_FAILURE(SaveAsEditor(ours, {{&TagFields::Title, shown.Title}}, read));
        const json converted = MutagenMp3(theirs, "--save-v23 " + ShellQuote(shown.Title));
        const json saved = MutagenMp3(ours);
        ASSERT_TRUE(saved.is_object() && converted.is_object());
        EXPECT_EQ(saved["version"], 3);
        // mutagen's own conversion, the yardstick below, reads back clean.
        EXPECT_FALSE(converted.contains("error")) << converted["error"];
        EXPECT_EQ(converted["version"], 3);

        // Our reader shows what it showed, with the new title.
        TagFields back;
        ASSERT_TRUE(ReadTagsByExtension(ours, back));
        EXPECT_EQ(back, shown);

        // mutagen: every frame as in its own conversion; the 2.4 frames
        // that conversion drops as they were.
        EXPECT_FALSE(saved.contains("error"));
        for (const auto& [key, value] : saved["values"].items()) {
            if (converted["values"].contains(key)) {
                EXPECT_EQ(value, converted["values"][key]) << key;
            } else {
                EXPECT_TRUE(kKept24.contains(key)) << "gained " << key;
                EXPECT_EQ(value, original["values"][key]) << key;
            }
        }
        for (const auto& [key, value] : converted["values"].items()) {
            EXPECT_TRUE(saved["values"].contains(key)) << "lost " << key;
        }
        EXPECT_EQ(saved["pictures"], original["pictures"]);

        // id3lib: the same frames, read the same way, and the kept ones.
        std::vector<std::string> id3lib = Id3libFrames(ours);
        const std::vector<std::string> id3libTheirs = Id3libFrames(theirs);
        EXPECT_EQ(id3lib.size(), id3libTheirs.size() + kKept24.size());
        std::erase_if(id3lib, [](const std::string& line) { return kKept24.contains(line.substr(0, 4)); });
        EXPECT_EQ(id3lib, id3libTheirs);

        // eyeD3: the same view, no complaint about either file.
        const auto [eyeD3, eyeD3Errors] = EyeD3(ours, dir);
        const auto [eyeD3Theirs, eyeD3TheirErrors] = EyeD3(theirs, dir);
        EXPECT_EQ(eyeD3, eyeD3Theirs);
        EXPECT_EQ(eyeD3TheirErrors, "") << "in mutagen's conversion";
        EXPECT_NE(eyeD3.find("ID3 v2.3"), std::string::npos);
        EXPECT_EQ(eyeD3Errors, "");

        // exiftool: the same tags and warnings, but for the kept frames,
        // which it shows and calls unknown to 2.3 (a minor warning).
        std::vector<std::string> exif = Exiftool(ours);
        std::vector<std::string> exifTheirs = Exiftool(theirs);
        EXPECT_EQ(exif.size(), exifTheirs.size() + 2 * kKept24.size());
        for (const std::string& id : kKept24) {
            std::erase(exif, "[ExifTool]      Warning                         : [minor] Frame '" + id +
                                 "' is not valid for this ID3 version");
        }
        std::vector<std::string> extra;
        std::set_difference(exif.begin(), exif.end(), exifTheirs.begin(), exifTheirs.end(), std::back_inserter(extra));
        EXPECT_EQ(extra.size(), kKept24.size()) << ::testing::PrintToString(extra);
        for (const std::string& line : extra) EXPECT_TRUE(line.starts_with("[]")) << line;

        EXPECT_EQ(AudioChecksums(ours), audio);
    }
}

}  // namespace
