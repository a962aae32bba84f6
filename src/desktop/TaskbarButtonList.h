// The taskbar integration object: play state, progress and the previous /
// play / next buttons of the desktop's task bar. Until a desktop interface is
// found it has none, and every operation does nothing.
#pragma once

class TaskbarButtonList {
public:
    // Looks for the desktop's taskbar interface.
    void Construct() {}
    bool HasInterface() const { return false; }
};
