/*
 * Reads and writes single keys of Setting.ini, forming the file path anew on each call. The typed
 * readers parse the raw text and give a neutral result when it does not fit: no value for a flag,
 * 0 for a number.
 */
#include "player/Settings.h"

#include "base/IniItems.h"
#include "base/ProgramFolder.h"
#include "base/Strings.h"

#include <cmath>
#include <limits>

namespace player {

std::string SettingsFilePath() { return base::ProgramFolder() + "/Setting.ini"; }

std::string ReadSetting(SettingKey key) { return base::ReadIniItem(SettingsFilePath(), key.section, key.key); }

bool WriteSetting(SettingKey key, std::string_view value) {
    return base::WriteIniItem(SettingsFilePath(), key.section, key.key, value);
}

// Only an exact "T" or "F" counts: "t", "true" or the empty text of a missing key all give no
// value.
std::optional<bool> ReadFlag(SettingKey key) {
    const std::string value = ReadSetting(key);
    if (value == "T") return true;
    if (value == "F") return false;
    return std::nullopt;
}

bool WriteFlag(SettingKey key, bool on) { return WriteSetting(key, on ? "T" : "F"); }

int ReadColour(SettingKey key) {
    // The text is read as a double first, so "12.9" becomes 12, while NaN, infinity or values past
    // int range give 0.
    const double value = base::TextToDouble(ReadSetting(key));
    // Colours are 0x00BBGGRR; anything outside an int is not one.
    if (!std::isfinite(value) || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(value);
}

int32_t ReadInt32(SettingKey key) {
    const int64_t value = base::TextToInt(ReadSetting(key));
    // A value beyond int32, such as 3000000000, gives 0 instead of wrapping.
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min()) return 0;
    return static_cast<int32_t>(value);
}

}  // namespace player
