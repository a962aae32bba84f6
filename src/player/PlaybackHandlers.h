// Binds the playback, progress, volume and spectrum handlers to the units
// of the main window.
#pragma once

namespace runtime {
class UnitWindow;
}

namespace player {

void ConnectPlaybackHandlers(runtime::UnitWindow& window);

}  // namespace player
