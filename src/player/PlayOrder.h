// Which play-list entry a move goes to under each play mode, and the search
// for the first playable entry from there.
//
// Entries are 1-based (1..count); 0 means "none". The mode itself lives in
// the three checked items of the play-mode menu and in `[Orther] Mode`
// ("1", "2", "3").
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace player {

enum class PlayMode {
    kNone = 0,          // no item checked: nothing advances at the end of a song
    kSingleRepeat = 1,  // 单曲循环
    kListLoop = 2,      // 列表循环
    kShuffle = 3,       // 随机播放
};

// "1", "2" or "3"; anything else gives nothing (the stored mode stays).
std::optional<PlayMode> PlayModeFromSetting(std::string_view text);
// The digit stored for a mode; "" for kNone.
std::string PlayModeSetting(PlayMode mode);

enum class Move {
    kNext,      // the next button (and the skip of the taskbar and mini player)
    kPrevious,  // the previous button
    kAdvance,   // the end of a song
};

// Draws an entry in 1..count (count >= 1).
using RandomEntry = std::function<int(int count)>;

// Where a move starts looking and how it steps past entries that cannot be
// played. first = 0: the move goes nowhere.
struct Scan {
    int first = 0;
    int step = 1;       // +1 forward, -1 backward
    bool wrap = false;  // past an end the scan goes on from the other end
};

// current = the entry now loaded (0 = none), count = entries in the list.
//  - next:     shuffle: a random entry; else current + 1 (past the end: none)
//  - previous: shuffle: a random entry; else current - 1 (before the first: none)
//  - advance:  single repeat: current (none when out of range); list loop:
//              current + 1, the first after the last; shuffle: random; no
//              mode: none.
// Scans that may go round the list (single repeat, list loop, shuffle) wrap.
Scan ScanFor(Move move, PlayMode mode, int current, int count, const RandomEntry& random);

struct ScanResult {
    int entry = 0;                 // the first playable entry found, 0 = none
    bool nothingPlayable = false;  // every entry was tried and none was playable
};

// Tries entries along the scan, at most `count` of them, and returns the
// first for which `playable` holds. A scan without wrap ends at the list's
// end; one that tried the whole list without success says so.
ScanResult FindPlayable(const Scan& scan, int count, const std::function<bool(int entry)>& playable);

}  // namespace player
