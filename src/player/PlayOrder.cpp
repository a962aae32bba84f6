/*
 * Chooses the next play-list entry in two steps. ScanFor turns a move and play mode into a start,
 * a step direction and a wrap flag. FindPlayable then walks the 1-based entries from there until
 * one passes the playable test.
 */
#include "player/PlayOrder.h"

namespace player {

std::optional<PlayMode> PlayModeFromSetting(std::string_view text) {
    if (text == "1") return PlayMode::kSingleRepeat;
    if (text == "2") return PlayMode::kListLoop;
    if (text == "3") return PlayMode::kShuffle;
    return std::nullopt;
}

std::string PlayModeSetting(PlayMode mode) {
    if (mode == PlayMode::kNone) return {};
    return std::to_string(static_cast<int>(mode));
}

Scan ScanFor(Move move, PlayMode mode, int current, int count, const RandomEntry& random) {
    if (count <= 0) return {};
    // Shuffle ignores the move: it starts at a random entry and steps forward with wrap, so
    // starting at 3 of 5 it tries 3, 4, 5, 1, 2.
    if (mode == PlayMode::kShuffle) return {random(count), 1, true};
    switch (move) {
        case Move::kNext:
            return {current + 1, 1, false};
        case Move::kPrevious:
            return {current - 1, -1, false};
        case Move::kAdvance:
            if (mode == PlayMode::kSingleRepeat)
                return (current >= 1 && current <= count) ? Scan{current, 1, true} : Scan{};
            if (mode == PlayMode::kListLoop) return {current >= count ? 1 : current + 1, 1, true};
            return {};
    }
    return {};
}

ScanResult FindPlayable(const Scan& scan, int count, const std::function<bool(int)>& playable) {
    if (count <= 0 || scan.first == 0) return {};
    int entry = scan.first;
    // The loop is bounded by count, so a wrapping scan tests each entry once; with none playable,
    // it returns entry 0 with the flag set.
    for (int tried = 0; tried < count; ++tried) {
        if (entry < 1 || entry > count) {
            if (!scan.wrap) return {};
            entry = entry < 1 ? count : 1;
        }
        if (playable(entry)) return {entry, false};
        entry += scan.step;
    }
    return {0, true};
}

}  // namespace player
