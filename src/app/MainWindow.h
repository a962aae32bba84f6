// The main window: built from its unit table, painted in the program's light
// theme, movable by its title strip.
#pragma once

#include "runtime/UnitWindow.h"

runtime::WindowSpec MainWindowSpec();

class MainWindow : public runtime::UnitWindow {
    Q_OBJECT
public:
    MainWindow();

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The handlers the window has before the player binds its own: dragging by
// the title strip, minimising, and ending the program when it closes.
void BindWindowFrameHandlers(runtime::UnitWindow& window);
