// A minimised modal window takes the windows it blocks with it, and
// restoring or showing any of them brings all back with the modal window on
// top.
#include "desktop/ReachableWindows.h"

#include "../ui/WaitFor.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using uitest::WaitFor;

// The main window, a tool window beside it (as the desktop lyrics), a
// window the window manager does not manage (as the tray icon's), a window
// hidden (as in the tray) and an open modal dialog.
struct Windows {
    Windows() {
        desktop::KeepWindowsReachable();
        main.show();
        tool.show();
        unmanaged.show();
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
    }
    QWidget main;
    QWidget tool{nullptr, Qt::Tool};
    QWidget unmanaged{nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint};
    QWidget hidden;
    QDialog modal;
};

TEST(ReachableWindows, MinimisedModalWindowTakesTheWindowsItBlocksWithIt) {
    for (const bool restoringTheModal : {false, true}) {
        SCOPED_TRACE(restoringTheModal ? "restoring the modal window" : "restoring the main window");
        Windows windows;
        windows.modal.showMinimized();
        EXPECT_TRUE(windows.main.isMinimized());
        EXPECT_TRUE(windows.tool.isVisible() && !windows.tool.isMinimized());
        EXPECT_TRUE(windows.unmanaged.isVisible() && !windows.unmanaged.isMinimized());
        EXPECT_TRUE(windows.hidden.isHidden());

        (restoringTheModal ? windows.modal : windows.main).showNormal();
        EXPECT_FALSE(windows.main.isMinimized());
        EXPECT_FALSE(windows.modal.isMinimized());
        EXPECT_TRUE(windows.modal.isVisible());
        EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &windows.modal; }));
        EXPECT_TRUE(windows.hidden.isHidden());
    }
}

// The main window hidden in the tray, the modal window minimised: the
// tray's click shows the main window, and the modal window with it.
TEST(ReachableWindows, WindowShownWhileTheModalWindowIsMinimisedBringsItBack) {
    Windows windows;
    windows.main.hide();
    windows.modal.showMinimized();
    windows.main.show();
    EXPECT_TRUE(WaitFor([&] { return !windows.modal.isMinimized(); }));
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &windows.modal; }));
}

TEST(ReachableWindows, ModalWindowClosedWhileMinimisedStaysClosed) {
    Windows windows;
    windows.modal.showMinimized();
    windows.modal.hide();
    windows.main.showNormal();
    EXPECT_FALSE(windows.main.isMinimized());
    EXPECT_TRUE(windows.modal.isHidden());
}

}  // namespace
