#include "player/PlaybackSettings.h"

#include <string>

#include "base/IniItems.h"
#include "base/ProgramFolder.h"

namespace player {

namespace {

void Store(std::string_view section, std::string_view key, std::string_view value) {
    base::WriteIniItem(base::ProgramFolder() + "/Setting.ini", section, key, value);
}

}  // namespace

void StorePlayModeSetting(std::string_view digit) { Store("Orther", "Mode", digit); }
void StoreNextPlaySetting(int entry) { Store("Orther", "NextPlay", std::to_string(entry)); }
void StoreSpectrumSetting(bool on) { Store("Vision", "Spectrum", on ? "T" : "F"); }

}  // namespace player
