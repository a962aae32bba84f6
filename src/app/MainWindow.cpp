#include "app/MainWindow.h"

#include "desktop/ReachableWindows.h"
#include "player/MainUnitNames.h"
#include "runtime/Process.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

MainWindow::MainWindow() : runtime::UnitWindow(MainWindowSpec()) {
    setWindowIcon(QIcon(QStringLiteral(":/zarvo/logo.svg")));
    // Text colours go through the palette so that the theme can recolour
    // single labels (a style sheet colour would override them).
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor(0x3d3846));
    colours.setColor(QPalette::Text, QColor(0x3d3846));
    colours.setColor(QPalette::ButtonText, QColor(0x3d3846));
    colours.setColor(QPalette::Base, QColor(0xffffff));
    colours.setColor(QPalette::AlternateBase, QColor(0xfcf8fc));
    colours.setColor(QPalette::Highlight, QColor(0xffe3f0));
    colours.setColor(QPalette::HighlightedText, QColor(0xe8448f));
    setPalette(colours);
    // A modal window minimised on its own, or a window shown again after the
    // window manager restored it, must not leave the player out of reach.
    desktop::KeepWindowsReachable();
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xffffff));
    QLinearGradient header(0, 0, 0, 66);
    header.setColorAt(0, QColor(0xffeef6));
    header.setColorAt(1, QColor(0xfffbfd));
    painter.fillRect(QRect(0, 0, width(), 66), header);
    painter.fillRect(QRect(0, 66, width(), 1), QColor(0xf3e8f0));
    painter.setPen(QColor(0xe9dfe8));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void BindWindowFrameHandlers(runtime::UnitWindow& window) {
    using runtime::UnitEvent;
    window.On(player::kTitleBarLabel, UnitEvent::LeftDown,
              [&window](const runtime::EventArgs&) { window.BeginWindowDrag(QCursor::pos()); });
    window.On(player::kMinimiseButton, UnitEvent::Click,
              [&window](const runtime::EventArgs&) { window.showMinimized(); });
    window.On(player::kCloseButton, UnitEvent::Click, [&window](const runtime::EventArgs&) { window.close(); });
    window.On(window.objectName(), UnitEvent::AboutToDestroy,
              [](const runtime::EventArgs&) { runtime::EndProcess(0); });
}
