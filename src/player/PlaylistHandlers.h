// Binds the play-list, adding, settings-page and start-up handlers to the
// units of the main window.
#pragma once

namespace runtime {
class UnitWindow;
}

namespace player {

void ConnectPlaylistHandlers(runtime::UnitWindow& window);

}  // namespace player
