// What the small dialogs share: the light pink and white look (a title band,
// primary buttons, close marks) and bringing forward and closing a window.
#pragma once

#include <QString>

// Style sheet of the main window: the program's light theme for captions,
// links, boxes, buttons, lists and scroll bars, shared by the tag editor.
QString MainWindowStyle();
// Style sheet of a dialog whose window object is named `window`.
QString DialogStyle(const QString& window);

#include <QPointer>

class QWidget;

namespace runtime {
class UnitWindow;
}

// Shows the open window again in front of the others.
void BringForward(QWidget& window);
// Forgets the window first (so its handlers see it gone), then closes it,
// which also ends a modal loop, and deletes it once control returns.
void CloseAndForget(QPointer<runtime::UnitWindow>& window);
