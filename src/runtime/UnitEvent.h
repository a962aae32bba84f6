// Events that units and windows raise, and the arguments a handler receives.
#pragma once

#include <QString>

#include <functional>

namespace runtime {

enum class UnitEvent {
    Click,        // button pressed and released, or a plain left click on any other unit
    LeftDown,     // left button pressed (x, y relative to the unit)
    LeftUp,       // left button released (x, y)
    DoubleClick,  // left double-click (x, y; list views also give the row)
    RightClick,   // right button released (x, y; list views also give the row)
    KeyDown,      // key pressed (key: 13 = Enter, 27 = Escape, letters as upper-case ASCII)
    GotFocus,
    Changed,      // content, selection or position changed
    Tick,         // timer tick
    Paint,        // a drawing board is about to be shown: draw into its canvas
    PageChanged,  // tab control page changed (index = new page)
    FileDropped,  // a file was dropped on the window's drop target (path)
    // Window events, raised under the window's own name.
    Created,         // the window and all its units exist; raised during the load
    AboutToDestroy,  // the window is being closed
    Moved,
    FirstActivated,
    TrayEvent,  // tray icon: index 2 = show (left click), 3 = panel (right click)
};

struct EventArgs {
    int x = 0;
    int y = 0;
    int key = 0;
    int index = -1;  // row for list views, page for tab controls, kind for tray events
    QString path;    // dropped file
};

using Handler = std::function<void(const EventArgs&)>;

}  // namespace runtime
