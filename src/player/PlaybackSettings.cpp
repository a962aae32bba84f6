#include "player/PlaybackSettings.h"

#include <string>

#include "player/Settings.h"

namespace player {

void StorePlayModeSetting(std::string_view digit) { WriteSetting(kOrtherMode, digit); }
void StoreNextPlaySetting(int entry) { WriteSetting(kOrtherNextPlay, std::to_string(entry)); }
void StoreSpectrumSetting(bool on) { WriteFlag(kVisionSpectrum, on); }

}  // namespace player
