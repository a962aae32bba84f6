#include "app/MainWindow.h"

#include "runtime/Process.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

MainWindow::MainWindow() : runtime::UnitWindow(MainWindowSpec())
{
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
}

void MainWindow::paintEvent(QPaintEvent*)
{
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

QString MainWindowStyle()
{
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

void BindWindowFrameHandlers(runtime::UnitWindow& window)
{
    using runtime::UnitEvent;
    window.On(QStringLiteral("透明标签1"), UnitEvent::LeftDown, [&window](const runtime::EventArgs&) {
        window.BeginWindowDrag(QCursor::pos());
    });
    window.On(QStringLiteral("最小化1"), UnitEvent::Click, [&window](const runtime::EventArgs&) {
        window.showMinimized();
    });
    window.On(QStringLiteral("关闭1"), UnitEvent::Click, [&window](const runtime::EventArgs&) { window.close(); });
    window.On(window.objectName(), UnitEvent::AboutToDestroy, [](const runtime::EventArgs&) {
        runtime::EndProcess(0);
    });
}
