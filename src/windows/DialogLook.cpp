/*
 * Supplies the look and window handling that the small dialogs share. There are two Qt style
 * sheets written as raw string literals: one is scoped to a dialog's object name, and the other is
 * an unscoped sheet for the main window. There are also two window helpers. One brings an open
 * window to the front. The other clears a caller's QPointer before it closes the window and
 * schedules its deletion. The style functions keep no state and return a new string on each call.
 */
#include "windows/DialogLook.h"

#include "runtime/UnitWindow.h"

// QString::arg replaces the lowest-numbered %n marker with `window`. Only the top QWidget selector
// is tied to the dialog's object name. Every other selector is unscoped and reaches all matching
// children of the widget this sheet is set on. A new rule that contains another %1 would be
// substituted too. Selectors of the form [class="..."] match only widgets whose dynamic property
// class holds that value.
QString DialogStyle(const QString& window) {
    return QStringLiteral(R"(
QWidget#%1 { background: #ffffff; border: 1px solid #f6dbe9; }
QLabel { color: #5b5566; }
QLabel[class="title"] { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #ffe3f0, stop:1 #fff5fa);
                        color: #e8448f; font-weight: bold; font-size: 15px; padding-left: 14px;
                        border-bottom: 1px solid #f6dbe9; }
QLabel[class="hint"] { color: #a59dae; font-size: 12px; }
QLabel[class="close"] { color: #e8448f; font-size: 15px; }
QLabel[class="close"]:hover { color: #ff2d88; }
QLabel[class="link"] { color: #e8448f; }
QLabel[class="link"]:hover { color: #ff2d88; text-decoration: underline; }
QLabel[class="swatch"] { border: 1px solid #e6d5e0; border-radius: 3px; }
QRadioButton, QCheckBox { color: #3d3846; background: transparent; }
QCheckBox::indicator { width: 11px; height: 11px; }
QCheckBox::indicator:unchecked { image: url(:/zarvo/effects-check-off.svg); }
QCheckBox::indicator:checked { image: url(:/zarvo/effects-check-on.svg); }
QRadioButton::indicator { width: 12px; height: 12px; border: 1px solid #e3d3e6; border-radius: 7px; background: #ffffff; }
QRadioButton::indicator:checked { border: 1px solid #ff5fa8;
    background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5,
                                stop:0 #ff5fa8, stop:0.5 #ff5fa8, stop:0.62 #ffffff, stop:1 #ffffff); }
QPushButton[class="small"] { font-size: 12px; }
QLineEdit { border: 1px solid #ffc6e0; border-radius: 3px; padding: 0 4px; color: #3d3846; }
QComboBox { border: 1px solid #ffc6e0; border-radius: 3px; padding: 0 6px; color: #3d3846; background: #ffffff; }
QPushButton { background: #ffffff; color: #e8448f; border: 1px solid #ffb3d6; border-radius: 10px; padding: 0 6px; }
QPushButton:hover { background: #fff0f7; }
QPushButton:pressed { background: #ffe3f0; }
QPushButton[class="primary"] { background: #ff5fa8; color: #ffffff; border: none; font-weight: bold; }
QPushButton[class="primary"]:hover { background: #ff77b6; }
QPushButton[class="primary"]:pressed { background: #e8448f; }
QGroupBox { background: #fff8fb; border: 1px solid #ffb3d6; border-radius: 6px; margin-top: 0; }
)")
        .arg(window);
}

// showNormal comes first and restores a minimised or maximised window, so the raise and the
// activation act on a window that is shown. raise puts it above its siblings, and activateWindow
// asks for keyboard focus. Calling this on a window that is already in front has no visible
// effect.
void BringForward(QWidget& window) {
    window.showNormal();
    window.raise();
    window.activateWindow();
}

// Returns at once when the pointer is already null. That happens after an earlier call, or after
// the window object was destroyed, because QPointer clears itself. A handler run by close() that
// calls this again therefore finds null and does not close or delete the window a second time.
void CloseAndForget(QPointer<runtime::UnitWindow>& window) {
    if (!window) return;
    // A raw copy is taken because the QPointer is cleared on the next line and could no longer
    // reach the window.
    runtime::UnitWindow* closing = window;
    window = nullptr;
    closing->close();
    // deleteLater waits until control is back in the event loop, so handlers of this window still
    // on the stack can finish before it is destroyed.
    closing->deleteLater();
}

// Takes no arguments and has no object-name selector, so every rule applies to all matching
// widgets under the widget the sheet is set on. The QLineEdit[readOnly="true"] rule matches the
// widget's own readOnly property, with no class property needed. Like other property selectors, it
// is evaluated when the style is applied, so changing readOnly later may need a repolish before
// the look follows.
QString MainWindowStyle() {
    return QStringLiteral(R"(
QLabel[class="caption"] { color: #8d8697; }
QLabel[class="link"] { color: #e8448f; }
QLabel[class="link"]:hover { color: #ff5fa8; text-decoration: underline; }
QLabel[class="bubble"] { color: #ffffff; background: #ff5fa8; border-radius: 16px; font-size: 12px; }
QLineEdit { background: #ffffff; border: 1px solid #e6dde8; border-radius: 6px; padding: 0 8px;
            selection-background-color: #ffb3d6; }
QLineEdit:focus { border-color: #ff8fc4; }
QLineEdit[readOnly="true"] { background: #faf7fa; color: #6f6879; }
QLineEdit[class="search"] { background: #f6f0f7; border: 1px solid #efe6f1; border-radius: 14px; padding: 0 14px; }
QLineEdit[class="search"]:focus { background: #ffffff; border-color: #ff8fc4; }
QPushButton { background: #ff5fa8; color: #ffffff; border: none; border-radius: 6px; padding: 4px 12px; }
QPushButton:hover { background: #ff77b6; }
QPushButton:pressed { background: #e8448f; }
QComboBox { background: #ffffff; border: 1px solid #e6dde8; border-radius: 6px; padding: 2px 8px; }
QComboBox:hover { border-color: #ff8fc4; }
QComboBox::drop-down { border: none; width: 24px; }
QComboBox::down-arrow { image: url(:/zarvo/chevron-down.svg); width: 10px; height: 10px; }
QComboBox QAbstractItemView { background: #ffffff; selection-background-color: #ffe3f0; selection-color: #e8448f;
                              border: 1px solid #e6dde8; }
QCheckBox::indicator { width: 16px; height: 16px; }
QTableView { background: transparent; alternate-background-color: #fcf8fc; border: none;
             selection-background-color: #ffe3f0; selection-color: #e8448f; outline: 0; }
QTableView::item { padding-left: 6px; border: none; }
QHeaderView { background: transparent; }
QHeaderView::section { background: transparent; color: #8d8697; border: none; border-bottom: 1px solid #f0e8f2;
                       padding-left: 6px; height: 30px; }
QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }
QScrollBar::handle:vertical { background: #e6dbe8; border-radius: 2px; min-height: 30px; }
QScrollBar::handle:vertical:hover { background: #ffb3d6; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QMenu { background: #ffffff; border: 1px solid #eadfe9; padding: 4px 0; }
QMenu::item { padding: 6px 26px 6px 22px; }
QMenu::item:selected { background: #ffe3f0; color: #e8448f; }
QMenu::separator { height: 1px; background: #f0e8f2; margin: 4px 10px; }
QToolTip { color: #3d3846; background: #ffffff; border: 1px solid #eadfe9; }
)");
}
