#include "player/PlayOrder.h"

#include <gtest/gtest.h>

#include <set>

namespace player {
namespace {

// The "random" entry is always the last one, so shuffle picks are visible.
const RandomEntry kLast = [](int count) { return count; };

struct MoveCase {
    Move move;
    PlayMode mode;
    int current;
    int count;
    int first;  // 0 = goes nowhere
    bool wrap;
};

TEST(PlayOrder, FirstEntryOfEveryMoveAtBothEnds) {
    const MoveCase cases[] = {
        // Next and previous do not wrap outside shuffle, even in list loop.
        {Move::kNext, PlayMode::kNone, 2, 5, 3, false},
        {Move::kNext, PlayMode::kListLoop, 5, 5, 6, false},
        {Move::kNext, PlayMode::kSingleRepeat, 5, 5, 6, false},
        {Move::kNext, PlayMode::kShuffle, 5, 5, 5, true},
        {Move::kPrevious, PlayMode::kListLoop, 1, 5, 0, false},
        {Move::kPrevious, PlayMode::kNone, 3, 5, 2, false},
        {Move::kPrevious, PlayMode::kShuffle, 1, 5, 5, true},
        // The end of a song.
        {Move::kAdvance, PlayMode::kSingleRepeat, 3, 5, 3, true},
        {Move::kAdvance, PlayMode::kSingleRepeat, 0, 5, 0, false},
        {Move::kAdvance, PlayMode::kSingleRepeat, 6, 5, 0, false},
        {Move::kAdvance, PlayMode::kListLoop, 5, 5, 1, true},
        {Move::kAdvance, PlayMode::kListLoop, 9, 5, 1, true},
        {Move::kAdvance, PlayMode::kListLoop, 0, 5, 1, true},
        {Move::kAdvance, PlayMode::kListLoop, 2, 5, 3, true},
        {Move::kAdvance, PlayMode::kListLoop, 1, 1, 1, true},  // one entry replays itself
        {Move::kAdvance, PlayMode::kShuffle, 2, 5, 5, true},
        {Move::kAdvance, PlayMode::kNone, 2, 5, 0, false},
        // An empty list goes nowhere in any mode.
        {Move::kAdvance, PlayMode::kListLoop, 0, 0, 0, false},
        {Move::kNext, PlayMode::kShuffle, 0, 0, 0, false},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << int(c.move) << " mode " << int(c.mode) << " at " << c.current
                                        << "/" << c.count);
        Scan scan = ScanFor(c.move, c.mode, c.current, c.count, kLast);
        EXPECT_EQ(scan.first, c.first);
        if (c.first != 0) {
            EXPECT_EQ(scan.wrap, c.wrap);
        }
    }
}

TEST(PlayOrder, ModeSettingRoundTrip) {
    for (PlayMode mode : {PlayMode::kSingleRepeat, PlayMode::kListLoop, PlayMode::kShuffle})
        EXPECT_EQ(PlayModeFromSetting(PlayModeSetting(mode)), mode);
    for (const char* other : {"", "0", "4", "2 ", "T"}) EXPECT_EQ(PlayModeFromSetting(other), std::nullopt) << other;
}

TEST(PlayOrder, UnplayableEntriesAreSkippedInTheDirectionOfTravel) {
    const std::set<int> missing = {3, 4};
    auto playable = [&](int entry) { return !missing.count(entry); };
    EXPECT_EQ(FindPlayable({3, 1, false}, 6, playable).entry, 5);
    EXPECT_EQ(FindPlayable({4, -1, false}, 6, playable).entry, 2);
    // Without wrap the end of the list is the end of the search.
    const std::set<int> tail = {5, 6};
    auto tailMissing = [&](int entry) { return !tail.count(entry); };
    ScanResult atEnd = FindPlayable({5, 1, false}, 6, tailMissing);
    EXPECT_EQ(atEnd.entry, 0);
    EXPECT_FALSE(atEnd.nothingPlayable);
    // With wrap it goes round to the start.
    EXPECT_EQ(FindPlayable({5, 1, true}, 6, tailMissing).entry, 1);
    EXPECT_EQ(FindPlayable({2, -1, true}, 6, [](int e) { return e == 4; }).entry, 4);
}

TEST(PlayOrder, AWholePassWithoutAPlayableEntryEndsTheSearch) {
    int tries = 0;
    auto none = [&](int) {
        ++tries;
        return false;
    };
    ScanResult result = FindPlayable({2, 1, true}, 4, none);
    EXPECT_EQ(result.entry, 0);
    EXPECT_TRUE(result.nothingPlayable);
    EXPECT_EQ(tries, 4);  // each entry once, then stop
    tries = 0;
    EXPECT_TRUE(FindPlayable({1, 1, false}, 4, none).nothingPlayable);
    EXPECT_EQ(tries, 4);
    EXPECT_FALSE(FindPlayable({0, 1, true}, 4, none).nothingPlayable);  // going nowhere tries nothing
}

}  // namespace
}  // namespace player
