/*
 * Checks the play-time text, how one conversion job turns a file into a display name and a
 * duration, and how a run of jobs hands its results back in batches.
 */
#include "player/Conversion.h"

#include "PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace player {
namespace {

TEST(Conversion, PlayTimeText) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{245.0, "04:05"}, {4503.9, "75:03"}, {0.4, "00:00"}, {59.99, "00:59"}, {-1.0, ""}};
    for (const auto& c : cases) EXPECT_EQ(FormatPlayTime(c.seconds), c.text) << c.seconds;
}

// Song files are made once for the whole suite; home_ is a static pointer because the static setup
// and teardown hooks must create and free it.
class ConversionFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        home_ = new test::TempHome;
        ASSERT_TRUE(test::MakeSong(*home_ / "tagged.mp3", 2.5, "周杰伦", "晴天"));
        ASSERT_TRUE(test::MakeSong(*home_ / "title.flac", 1.5, "", "晴天"));
        ASSERT_TRUE(test::MakeSong(*home_ / "artist.ogg", 1.5, "周杰伦", ""));
        ASSERT_TRUE(test::MakeSong(*home_ / "plain.wav", 3.5));
        ASSERT_TRUE(test::MakeSong(*home_ / "song.m4a", 1.5, "A", "T"));
        // 5000 repeats of one byte give an mp3 name with no decodable audio.
        test::WriteBytes(*home_ / "corrupt.mp3", std::string(5000, '\x5a'));
    }
    static void TearDownTestSuite() { delete home_; }
    static std::string File(const char* name) { return *home_ / name; }
    static test::TempHome* home_;
};
test::TempHome* ConversionFiles::home_ = nullptr;

TEST_F(ConversionFiles, NamesAndDurationsOfEachKindOfFile) {
    // A missing artist or title falls back to 未知歌手 or 未知歌名. Without tags, the current name loses
    // its spaces and dots ("plain .x" gives "plainx"). An unreadable or missing file keeps its
    // current name and gets no duration. Durations are truncated, so 2.5 s shows as 00:02.
    const struct {
        const char* file;
        const char* currentName;
        const char* name;
        const char* duration;
    } cases[] = {
        {"tagged.mp3", "tagged", "周杰伦-晴天", "00:02"},
        {"title.flac", "title", "未知歌手-晴天", "00:01"},
        {"artist.ogg", "artist", "周杰伦-未知歌名", "00:01"},
        {"plain.wav", "plain .x", "plainx", "00:03"},
        {"corrupt.mp3", "corrupt", "corrupt", ""},
        {"missing.mp3", "missing", "missing", ""},
    };
    // Each job gets a distinct id to show that rowId is carried into its result.
    uint64_t id = 1;
    for (const auto& c : cases) {
        ConversionResult r = ConvertEntry({id, File(c.file), c.currentName});
        EXPECT_EQ(r.rowId, id++);
        EXPECT_EQ(r.name, c.name) << c.file;
        EXPECT_EQ(r.duration, c.duration) << c.file;
    }
}

TEST_F(ConversionFiles, M4aGetsItsTagsAndDuration) {
    ConversionResult r = ConvertEntry({1, File("song.m4a"), "song"});
    EXPECT_EQ(r.name, "A-T");
    EXPECT_EQ(r.duration, "00:01");
}

TEST_F(ConversionFiles, ResultsComeInBatchesAndOnceFinished) {
    std::vector<ConversionJob> jobs;
    // Seven jobs with a batch size of three give batches of 3, 3 and 1; the finished flag is set
    // on the last call only.
    for (uint64_t i = 1; i <= 7; ++i) jobs.push_back({i, File("plain.wav"), "plain"});
    std::vector<size_t> sizes;
    std::vector<uint64_t> ids;
    int finishedCalls = 0;
    RunConversion(
        jobs,
        [&](std::vector<ConversionResult>&& batch, bool finished) {
            sizes.push_back(batch.size());
            for (auto& r : batch) ids.push_back(r.rowId);
            finishedCalls += finished;
        },
        {}, BatchPolicy{std::chrono::hours(1), 3});
    EXPECT_EQ(sizes, (std::vector<size_t>{3, 3, 1}));
    EXPECT_EQ(ids, (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(finishedCalls, 1);
}

TEST_F(ConversionFiles, StopEndsTheRunWithAFinalCall) {
    std::vector<ConversionJob> jobs(5, {1, File("plain.wav"), "plain"});
    int asked = 0;
    size_t delivered = 0;
    bool finished = false;
    RunConversion(
        jobs,
        [&](std::vector<ConversionResult>&& batch, bool last) {
            delivered += batch.size();
            finished = last;
        },
        [&] { return ++asked > 2; }, BatchPolicy{std::chrono::milliseconds(100), 256, 1});
    EXPECT_EQ(delivered, 2u);
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace player
