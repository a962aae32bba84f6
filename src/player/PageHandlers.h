// Binds the page bar, spinner and menu handlers to the units of the main window.
#pragma once

namespace runtime {
class UnitWindow;
}

namespace player {

void ConnectPageHandlers(runtime::UnitWindow& window);

}  // namespace player
