// Labels of the playing song, the progress and volume tracks and the
// spectrum frames.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "player/ProgressMath.h"
#include "player/SongLabels.h"
#include "player/SpectrumFrame.h"

namespace player {
namespace {

TEST(SongLabels, NameIsCutAtTheLastHyphen) {
    struct Case {
        const char* name;
        const char* title;
        const char* singer;
    } cases[] = {
        {"周杰伦 - 晴天", "周杰伦", "晴天"},
        {"A-B-C", "A-B", "C"},
        {"  a - b - c  ", "a - b", "c"},
        {"晴天", "晴天", "未和艺术家"},
        {"  晴天 ", "晴天", "未和艺术家"},
        {"-晴天", "-晴天", "未和艺术家"},
        {"  - 晴天", "- 晴天", "未和艺术家"},
        {"晴天-", "晴天", ""},
        {"", "", "未和艺术家"},
    };
    for (const Case& c : cases) {
        SongLabels labels = SplitDisplayName(c.name);
        EXPECT_EQ(labels.title, c.title) << c.name;
        EXPECT_EQ(labels.singer, c.singer) << c.name;
    }
}

TEST(SongLabels, TagsGiveTitleAndSingerOfConvertedRows) {
    // Converted rows are named artist-title; cutting them would swap the two.
    struct Case {
        const char* name;
        const char* tagTitle;
        const char* tagArtist;
        const char* title;
        const char* singer;
    } cases[] = {
        {"歌手甲-第一首", "第一首", "歌手甲", "第一首", "歌手甲"},
        {"未知歌手-第二首", " 第二首 ", "", "第二首", "未和艺术家"},
        {"歌手乙-未知歌名", "", "歌手乙", "歌手乙", "未知歌名"},  // no title: the name's cut
        {"晴天 - 周杰伦", "", "", "晴天", "周杰伦"},              // an online result, untagged
        {"晴天 - 周杰伦", "  ", "周杰伦", "晴天", "周杰伦"},
    };
    for (const Case& c : cases) {
        media::TagFields tags;
        tags.Title = c.tagTitle;
        tags.Artist = c.tagArtist;
        const SongLabels labels = SongLabelsFor(c.name, tags);
        EXPECT_EQ(labels.title, c.title) << c.name;
        EXPECT_EQ(labels.singer, c.singer) << c.name;
    }
}

TEST(ProgressMath, KnobFollowsWholeSeconds) {
    // 3 min 20 s: 4.5 pixels per second; after 100 s the knob is at 450.
    double pps = PixelsPerSecond(200);
    EXPECT_DOUBLE_EQ(pps, 4.5);
    EXPECT_EQ(ProgressKnobLeft(100, pps), 450);
    EXPECT_EQ(ProgressKnobLeft(200, pps), 900);
    EXPECT_EQ(ProgressKnobLeft(250, pps), 900);  // never past the track
    EXPECT_EQ(ProgressKnobLeft(1, PixelsPerSecond(7)), 128);
    EXPECT_DOUBLE_EQ(SecondsAtKnob(450, pps), 100.0);
    EXPECT_DOUBLE_EQ(SecondsAtKnob(451, pps), 451 / 4.5);  // seeks keep the fraction
}

TEST(ProgressMath, ShortOrUnknownLengthsNeverDivideByZero) {
    for (int64_t seconds : {int64_t{0}, int64_t{-1}}) {
        double pps = PixelsPerSecond(seconds);
        EXPECT_EQ(pps, 0.0);
        EXPECT_EQ(ProgressKnobLeft(0, pps), 0);
        EXPECT_EQ(ProgressKnobLeft(5, pps), 0);
        EXPECT_EQ(SecondsAtKnob(450, pps), 0.0);  // every seek goes to the start
    }
    EXPECT_EQ(SecondsAtKnob(-2, 4.5), 0.0);
}

TEST(ProgressMath, ElapsedTextKeepsMinutesPast59) {
    EXPECT_EQ(ElapsedText(65 * 60 + 7), "65:07");
    EXPECT_EQ(ElapsedText(0), "00:00");
    EXPECT_EQ(ElapsedText(59), "00:59");
    EXPECT_EQ(ElapsedText(100 * 60), "100:00");
}

TEST(ProgressMath, DraggedKnobStaysOnTheTrack) {
    const std::pair<int, int> cases[] = {{-40, -2}, {0, -2}, {1, 1}, {450, 450}, {887, 887}, {950, 887}};
    for (auto [x, left] : cases) EXPECT_EQ(DraggedProgressKnob(x), left) << x;
}

TEST(ProgressMath, LongStreamsFitTheTrackBarAndEndByTheEngine) {
    const int64_t threeGigabytes = int64_t{3} << 30;
    int shift = TrackBarShift(threeGigabytes);
    EXPECT_LE(threeGigabytes >> shift, INT_MAX);
    EXPECT_GT(threeGigabytes >> (shift - 1), INT_MAX);
    EXPECT_EQ(TrackBarShift(INT_MAX), 0);
    EXPECT_EQ(TrackBarShift(-1), 0);

    struct Case {
        int state;
        int64_t position, length;
        bool ended;
    } cases[] = {
        {1, threeGigabytes - (int64_t{1} << 31), threeGigabytes, false},  // low 32 bits would say "ended"
        {1, threeGigabytes, threeGigabytes, true},
        {0, 100, threeGigabytes, true},  // the stream stopped by itself
        {0, -1, -1, true},               // no stream at all
        {1, 500, -1, false},             // length not known yet
        {3, 500, 1000, false},           // paused
        {2, 500, 1000, false},           // stalled, waiting for data
    };
    for (const Case& c : cases)
        EXPECT_EQ(SongHasEnded(c.state, c.position, c.length), c.ended) << c.state << " " << c.position;
}

TEST(ProgressMath, VolumeKnobLimits) {
    struct Case {
        int x;
        int left, volume;
        bool ends;
    } cases[] = {
        {700, 759, 0, true},  // past the left end: volume 0 and the drag ends
        {758, 759, 0, true},    {759, 759, 0, false},   {809, 809, 50, false},
        {859, 859, 100, false}, {990, 859, 100, false},  // past the right end the drag goes on at 100
    };
    for (const Case& c : cases) {
        VolumeDrag drag = DragVolumeKnob(c.x);
        EXPECT_EQ(drag.knobLeft, c.left) << c.x;
        EXPECT_EQ(drag.volume, c.volume) << c.x;
        EXPECT_EQ(drag.dragEnds, c.ends) << c.x;
    }
    EXPECT_EQ(VolumeAtKnob(783), 24);
    EXPECT_EQ(VolumeAtKnob(10), 0);
    EXPECT_EQ(VolumeAtKnob(900), 100);
}

TEST(ProgressMath, FadeInRisesToTheTarget) {
    EXPECT_EQ(FadeInVolume(80, 0, 50), 0);
    EXPECT_EQ(FadeInVolume(80, 1, 50), 1);  // trunc(1.6)
    EXPECT_EQ(FadeInVolume(80, 25, 50), 40);
    EXPECT_EQ(FadeInVolume(80, 50, 50), 80);
    EXPECT_EQ(FadeInVolume(99, 49, 50), 97);
}

class SpectrumTest : public ::testing::Test {
protected:
    static constexpr int kHeight = 34;
    std::array<float, kSpectrumPoints> bins{}, peaks{};
    std::array<int, kSpectrumPoints> caps{};
    SpectrumState state{bins, peaks, caps};
    std::array<float, 256> silence{};

    // Bar k covers bins 3k-2..3k.
    static const SpectrumBar& BarOfBin(const std::vector<SpectrumBar>& bars, int bin) {
        return bars.at(static_cast<size_t>((bin - 1) / 3));
    }
};

TEST_F(SpectrumTest, BarsCoverTheBoardThreeBinsApart) {
    auto bars = StepSpectrum(state, silence.data(), 256, kHeight);
    ASSERT_EQ(bars.size(), 170u);  // i = 3, 6, ..., 510
    EXPECT_EQ(bars.front().left, 0);
    EXPECT_EQ(bars.front().right, 2);
    EXPECT_EQ(bars.back().left, 507);
    EXPECT_EQ(bars.back().right, 509);
    // Silence: empty bars, caps resting one pixel above the bottom line.
    EXPECT_EQ(bars.front().top, kHeight);
    EXPECT_EQ(bars.front().capTop, kHeight - 2);
}

TEST_F(SpectrumTest, SinePeakRisesAtOnceAndFallsTwoPixelsPerFrame) {
    // A sine on bin 11 (1-based) with magnitude 0.05: v = 10 * 0.05 * (204 - 11) = 96.5, clamped to 34.
    std::array<float, 256> sine{};
    sine[10] = 0.05f;
    auto bars = StepSpectrum(state, sine.data(), 256, kHeight);
    EXPECT_FLOAT_EQ(bins[10], 0.05f);
    EXPECT_FLOAT_EQ(peaks[10], 34.0f);
    const SpectrumBar& bar = BarOfBin(bars, 11);  // bins 10..12
    EXPECT_EQ(bar.left, 9);
    EXPECT_EQ(bar.top, 22);  // trunc(34 - 34 / 3)
    EXPECT_EQ(caps[11], 11);
    EXPECT_EQ(bar.capTop, kHeight - 11 - 1);
    // Next frame: a weak bin below the clamp keeps its weighted value, bin
    // 11 falls by 2.
    sine.fill(0.0f);
    sine[99] = 0.01f;  // bin 100: 10 * 0.01 * 104 = 10.4
    StepSpectrum(state, sine.data(), 256, kHeight);
    EXPECT_NEAR(peaks[99], 10.4f, 1e-4);
    EXPECT_FLOAT_EQ(peaks[10], 32.0f);

    // Silence afterwards: bars fall by 2 per frame down to a stub of at most
    // 2 pixels; caps fall 1 per frame and rest at 1.
    for (int frame = 1; frame <= 40; ++frame) {
        bars = StepSpectrum(state, silence.data(), 256, kHeight);
        float expected = std::max(32.0f - 2.0f * frame, 2.0f);
        EXPECT_FLOAT_EQ(peaks[10], expected) << frame;
    }
    EXPECT_EQ(caps[11], 1);
    EXPECT_EQ(BarOfBin(bars, 11).top, kHeight - 1);  // a stub: (2 + 0 + 0) / 3 of a pixel
    EXPECT_EQ(BarOfBin(bars, 11).capTop, kHeight - 2);
}

TEST_F(SpectrumTest, FullHeightBarPutsItsCapJustAboveTheBoard) {
    std::array<float, 256> loud{};
    loud.fill(1.0f);
    auto bars = StepSpectrum(state, loud.data(), 256, kHeight);
    EXPECT_EQ(bars.front().top, 0);
    EXPECT_EQ(bars.front().capTop, -1);
    // Bins from 204 up weigh nothing: their bars stay empty.
    EXPECT_EQ(BarOfBin(bars, 210).top, kHeight);
    // Bins past the 256 magnitudes read as 0.
    EXPECT_EQ(bins[300], 0.0f);
}

TEST_F(SpectrumTest, NoFrameLeavesTheStateAndDrawsNoBars) {
    peaks[5] = 20.0f;
    caps[5] = 7;
    EXPECT_TRUE(StepSpectrum(state, nullptr, 0, kHeight).empty());
    EXPECT_EQ(peaks[5], 20.0f);
    EXPECT_EQ(caps[5], 7);
}

TEST(SpectrumChange, AreaCoversTheMovedBarsOldAndNew) {
    const std::vector<SpectrumBar> before{{0, 30, 2, 34, 28}, {3, 20, 5, 34, 18}, {6, 34, 8, 34, 32}};
    auto with = [&](size_t i, SpectrumBar bar) {
        auto after = before;
        after[i] = bar;
        return after;
    };
    struct Case {
        const char* what;
        std::vector<SpectrumBar> after;
        SpectrumBar area;
    } cases[] = {
        {"nothing moved", before, {0, 0, 0, 0, 0}},
        {"a bar rose: its new top", with(1, {3, 10, 5, 34, 18}), {3, 10, 5, 34, 0}},
        {"a bar fell: its old top", with(1, {3, 25, 5, 34, 18}), {3, 18, 5, 34, 0}},
        {"only a cap fell", with(2, {6, 34, 8, 34, 33}), {6, 32, 8, 34, 0}},
        {"a cap above the board", with(0, {0, 0, 2, 34, -1}), {0, -1, 2, 34, 0}},
    };
    for (const Case& c : cases) {
        const std::optional<SpectrumBar> area = ChangedArea(before, c.after);
        ASSERT_TRUE(area) << c.what;
        EXPECT_EQ(area->left, c.area.left) << c.what;
        EXPECT_EQ(area->top, c.area.top) << c.what;
        EXPECT_EQ(area->right, c.area.right) << c.what;
        EXPECT_EQ(area->bottom, c.area.bottom) << c.what;
    }
    // Two bars far apart: one rectangle spanning both.
    auto both = with(0, {0, 29, 2, 34, 28});
    both[2] = {6, 33, 8, 34, 32};
    const std::optional<SpectrumBar> area = ChangedArea(before, both);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->left, 0);
    EXPECT_EQ(area->right, 8);
    EXPECT_EQ(area->top, 28);
    // Bars appearing or going: the whole board.
    EXPECT_FALSE(ChangedArea({}, before));
    EXPECT_FALSE(ChangedArea(before, {}));
}

}  // namespace
}  // namespace player
