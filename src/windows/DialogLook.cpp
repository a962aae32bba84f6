#include "windows/DialogLook.h"

#include "runtime/UnitWindow.h"

QString DialogStyle(const QString& window)
{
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
)").arg(window);
}

void BringForward(runtime::UnitWindow& window)
{
    window.showNormal();
    window.raise();
    window.activateWindow();
}

void CloseAndForget(QPointer<runtime::UnitWindow>& window)
{
    if (!window)
        return;
    runtime::UnitWindow* closing = window;
    window = nullptr;
    closing->close();
    closing->deleteLater();
}
