// Setting.ini in the program folder, read and written one key at the moment
// it is needed. Flags are exactly "T" or "F": any other text (a missing key
// included) leaves the reader's default in place. "Orther" and "Other" are
// two different sections; both names belong to the file format.
//
//   if (auto on = player::ReadFlag(player::kVisionSpectrum)) gSpectrum.on = *on;
//   player::WriteFlag(player::kVisionEffects, true);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace player {

struct SettingKey {
    std::string_view section;
    std::string_view key;
};

// The whole key table.
inline constexpr SettingKey kThemeDefaultColor{"Theme", "Default Color"};         // label colour 0x00BBGGRR
inline constexpr SettingKey kThemeIgniteColors{"Theme", "Ignite Colors"};         // highlight colour
inline constexpr SettingKey kThemeBarColor{"Theme", "Bar Color"};                 // progress bar colour
inline constexpr SettingKey kThemePicture{"Theme", "Picture"};                    // background picture path
inline constexpr SettingKey kDownloadLocation{"Download", "Location"};            // folder, trailing "/"
inline constexpr SettingKey kLyricFont{"Lyric", "Font"};                          // font family
inline constexpr SettingKey kVisionSpectrum{"Vision", "Spectrum"};                // flag
inline constexpr SettingKey kVisionEffects{"Vision", "Effects"};                  // flag
inline constexpr SettingKey kOtherSearch{"Other", "Search"};                      // search source
inline constexpr SettingKey kOtherLocationReminder{"Other", "LocationReminder"};  // flag
inline constexpr SettingKey kOrtherLyricOn{"Orther", "LyricOn"};                  // flag
inline constexpr SettingKey kOrtherMode{"Orther", "Mode"};                        // "1", "2", "3"
inline constexpr SettingKey kOrtherNextPlay{"Orther", "NextPlay"};                // 1-based entry
inline constexpr SettingKey kMiniLeft{"Mini", "Left"};
inline constexpr SettingKey kMiniTop{"Mini", "Top"};

inline constexpr int kDefaultBarColour = 0xC080FF;
inline constexpr std::string_view kDefaultLyricFont = "微软雅黑";
inline constexpr std::string_view kDefaultDownloadFolderName = "ZarvoMusicDownload";

// <program folder>/Setting.ini, formed anew at every call.
std::string SettingsFilePath();

// The value, or "" when the file, section or key is missing.
std::string ReadSetting(SettingKey key);
// Saves the file atomically; false when it could not be saved.
bool WriteSetting(SettingKey key, std::string_view value);

// true for "T", false for "F", nothing for any other text.
std::optional<bool> ReadFlag(SettingKey key);
bool WriteFlag(SettingKey key, bool on);

// A colour: the text as a number, truncated to an integer (empty gives 0).
int ReadColour(SettingKey key);
// A 32-bit integer (empty gives 0).
int32_t ReadInt32(SettingKey key);

}  // namespace player
