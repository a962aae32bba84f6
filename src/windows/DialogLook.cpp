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
