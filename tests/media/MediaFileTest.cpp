/*
 * Tests InputFile's bounded reads and the range-replacing save. ReadAt cuts reads at the file's
 * end, ReadTail returns at most the whole file, and Open refuses a folder or a missing path.
 * ReplaceFileRanges is checked against a table of edits for the bytes it leaves, the permission
 * bits it keeps and the folder holding nothing else afterwards. FailWritesAfterForTesting makes
 * writes fail partway, to show that a failed save leaves the file byte for byte as it was.
 * Overlapping ranges are refused with a logged reason, and a symbolic link stays a link while its
 * target is rewritten.
 */
#include "media/MediaFile.h"

#include "base/AtomicFile.h"
#include "base/Log.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace media;
using media::test::ReadFile;
using media::test::TempDir;
using media::test::WriteFile;

TEST(MediaFileTest, ReadsHeadAndTail) {
    TempDir dir;
    const std::string path = dir.File("f");
    WriteFile(path, "0123456789");
    InputFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.Size(), 10u);
    EXPECT_EQ(file.ReadAt(2, 3), "234");
    EXPECT_EQ(file.ReadAt(8, 100), "89");
    EXPECT_EQ(file.ReadAt(10, 1), "");
    // An offset far past the end gives an empty string instead of a failure.
    EXPECT_EQ(file.ReadAt(~0ull, 1), "");
    // A length as large as size_t holds is cut to the bytes that remain, ten here.
    EXPECT_EQ(file.ReadAt(0, ~size_t{0}), "0123456789");
    EXPECT_EQ(file.ReadTail(3), "789");
    EXPECT_EQ(file.ReadTail(30), "0123456789");
    EXPECT_FALSE(InputFile().Open(dir.path()));  // a folder is not a file
    EXPECT_FALSE(InputFile().Open(dir.File("missing")));
}

TEST(MediaFileTest, ReplacesRanges) {
    struct Case {
        const char* name;
        std::vector<FileRangeEdit> edits;
        std::string expected;
    };
    // In "several" the edits come out of offset order: 0 becomes "ab", 9 goes, and 45 becomes "x",
    // so 0123456789 turns into ab+123+x+678.
    const Case cases[] = {
        {"same length in place", {{2, 3, "abc"}}, "01abc56789"},
        {"grow", {{0, 2, "abcd"}}, "abcd23456789"},
        {"shrink", {{5, 5, "x"}}, "01234x"},
        {"append", {{10, 0, "TAG"}}, "0123456789TAG"},
        {"delete", {{0, 10, ""}}, ""},
        {"several", {{0, 1, "ab"}, {9, 1, ""}, {4, 2, "x"}}, "ab123x678"},
        // An insertion at the offset where a replaced range begins goes
        // before the new bytes, in whichever order the two are given.
        {"insertion, then a replacement at its offset", {{0, 0, "ab"}, {0, 3, "XY"}}, "abXY3456789"},
        {"replacement, then an insertion at its offset", {{0, 3, "XY"}, {0, 0, "ab"}}, "abXY3456789"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.File("f");
        WriteFile(path, "0123456789");
        ::chmod(path.c_str(), 0640);
        ASSERT_TRUE(ReplaceFileRanges(path, c.edits)) << c.name;
        EXPECT_EQ(ReadFile(path), c.expected) << c.name;
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << c.name;
        // Nothing left beside the file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
                  1)
            << c.name;
    }
}

TEST(MediaFileTest, FailureLeavesFileIdentical) {
    TempDir dir;
    const std::string path = dir.File("f");
    const std::string original(3 << 20, 'q');  // several copy chunks
    // The failure points are the first write, one or two bytes in, midway, and two bytes before
    // the end. The hook is reset to -1 before any assertion so later writes go through.
    for (int64_t failAfter : {0, 1, 2, 1 << 20, (3 << 20) - 2}) {
        WriteFile(path, original);
        base::FailWritesAfterForTesting(failAfter);
        const bool ok = ReplaceFileRange(path, 1, 3, std::string(100, 'z'));
        base::FailWritesAfterForTesting(-1);
        EXPECT_FALSE(ok) << failAfter;
        EXPECT_EQ(ReadFile(path), original) << failAfter;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
                  1)
            << failAfter;
    }
    WriteFile(path, "0123");
    EXPECT_FALSE(ReplaceFileRange(path, 3, 2, "x"));  // range past the end
    // An offset past the end is refused even when nothing would be removed.
    EXPECT_FALSE(ReplaceFileRange(path, 5, 0, "x"));
    EXPECT_FALSE(ReplaceFileRange(dir.File("missing"), 0, 0, "x"));
    EXPECT_EQ(ReadFile(path), "0123");
    // Ranges that overlap, at one offset or one inside another, are
    // refused and the log says why.
    ::setenv("ZARVO_LOG", "warning", 1);
    base::log::ReadEnvironment();
    // In the third pair the insertion at 2 falls inside the range covering bytes 1 and 2, so it
    // counts as an overlap, unlike an insertion at a range's start.
    const std::vector<FileRangeEdit> overlapping[] = {
        {{0, 2, "x"}, {1, 1, "y"}}, {{0, 2, "x"}, {0, 1, "y"}}, {{1, 2, "x"}, {2, 0, "y"}}};
    for (const std::vector<FileRangeEdit>& edits : overlapping) {
        testing::internal::CaptureStderr();
        // The second edit's offset labels a failure with the pair that was refused.
        EXPECT_FALSE(ReplaceFileRanges(path, edits)) << edits[1].offset;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("not saving " + path + ": two of the ranges"),
                  std::string::npos)
            << edits[1].offset;
        EXPECT_EQ(ReadFile(path), "0123");
    }
    ::unsetenv("ZARVO_LOG");
    base::log::ReadEnvironment();
}

TEST(MediaFileTest, KeepsSymbolicLink) {
    TempDir dir;
    const std::string target = dir.File("real.mp3");
    const std::string link = dir.File("link.mp3");
    WriteFile(target, "0123");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    // Writing through the link replaces byte 0 of the target with "ab", so "0123" becomes "ab123".
    ASSERT_TRUE(ReplaceFileRange(link, 0, 1, "ab"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(target), "ab123");
}

}  // namespace
