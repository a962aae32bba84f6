// The keys of Setting.ini that playback writes: the play mode, the entry
// to select at the next start, and the spectrum switch.
#pragma once

#include <string_view>

namespace player {

void StorePlayModeSetting(std::string_view digit);  // [Orther] Mode
void StoreNextPlaySetting(int entry);               // [Orther] NextPlay
void StoreSpectrumSetting(bool on);                 // [Vision] Spectrum "T" / "F"

}  // namespace player
