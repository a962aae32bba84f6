// A window built from its unit table: every unit is a child widget (or timer,
// or menu item) at its given position and size, named by its unit name, with
// its events dispatched to the handlers bound by name.
#pragma once

#include "runtime/UnitEvent.h"
#include "runtime/UnitSpec.h"

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <map>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace runtime {

class ImageButton;
class ListView;
class UnitTimer;

class UnitWindow : public QWidget {
    Q_OBJECT
public:
    explicit UnitWindow(const WindowSpec& spec, QWidget* parent = nullptr);
    ~UnitWindow() override;

    // The unit (widget, timer, menu, menu item) of that name, or nullptr: the
    // one lookup that may ask whether a unit exists.
    QObject* Find(const QString& name) const;
    // The unit of that name. Every other lookup by name goes through here:
    // asking for a name the window does not have is a programming error,
    // asserted in debug builds (release builds get nullptr, as from Find).
    QObject* Lookup(const QString& name) const;
    template <class T>
    T* Get(const QString& name) const {
        return qobject_cast<T*>(Lookup(name));
    }
    QWidget* Widget(const QString& name) const;
    ListView* List(const QString& name) const;
    UnitTimer* Timer(const QString& name) const;
    ImageButton* Image(const QString& name) const;
    QAction* MenuItem(const QString& name) const;
    QMenu* Menu(const QString& name) const;

    // Binds `handler` to an event of a unit (or of the window under its own
    // name); a second binding of the same event replaces the first.
    void On(const QString& unit, UnitEvent event, Handler handler);
    // Runs the handler bound to that event, if any; false when none is bound.
    bool Raise(const QString& unit, UnitEvent event, const EventArgs& args = {});

    // Raises Created, then shows the window unless the handler hid it.
    void Load();
    // As Load, then runs a modal loop until the window is closed.
    void LoadModal();

    // Common unit properties by name (looked up as by Lookup; a unit without
    // the property ignores it or gives empty text).
    QString Caption(const QString& unit) const;
    void SetCaption(const QString& unit, const QString& text);
    void SetTextColour(const QString& unit, const QColor& colour);
    void SetUnitVisible(const QString& unit, bool visible);

    // Lets the user drag the window from a mouse press at `globalPos`: the
    // window manager's move when it offers one, else following the mouse.
    void BeginWindowDrag(const QPoint& globalPos);
    // Pops up a menu of the window at `globalPos` (the mouse when omitted).
    void PopupMenu(const QString& menu, const QPoint& globalPos);
    void PopupMenu(const QString& menu);

    // Shows the tray icon: at once where the desktop has a tray, otherwise
    // as soon as one appears (a panel often starts after the programs of a
    // login); it goes with the tray and comes back with the next one. True
    // when a tray shows it now.
    bool ShowTrayIcon(const QIcon& icon, const QString& tip);
    void HideTrayIcon();
    QSystemTrayIcon* TrayIcon() const { return tray_; }
    // Whether the icon is wanted and a tray shows it now.
    bool TrayShown() const;
    // How every window asks whether the desktop has a tray; the default asks
    // Qt, an empty one puts the default back (tests stand in for a tray).
    static void SetTrayProbe(std::function<bool()> probe);

    // The window's own background picture (null for none).
    void SetBackgroundPicture(const QPixmap& picture);
    const QPixmap& BackgroundPicture() const { return backgroundPicture_; }

signals:
    void closedForModal();
    // A tray appeared (true) or went (false) while the icon was wanted.
    void trayShownChanged(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Build(const WindowSpec& spec);
    QObject* Create(const UnitSpec& unit, QWidget* host);
    void Watch(QObject* object, const QString& unit);
    void Connect(QObject* object, const UnitSpec& unit);
    void BuildMenu(const MenuSpec& spec);

    QHash<QString, QObject*> units_;
    QHash<QObject*, QString> unitOf_;  // widgets and viewports -> unit name
    std::map<std::pair<QString, UnitEvent>, Handler> handlers_;
    QString dropTarget_;
    bool activated_ = false;
    bool dragging_ = false;
    QPoint dragOffset_;
    QSystemTrayIcon* tray_ = nullptr;
    QTimer* trayWatch_ = nullptr;  // runs while the icon is wanted
    bool trayWasShown_ = false;
    QColor background_;
    QPixmap backgroundPicture_;
};

// The live window of that name (its object name), or nullptr.
UnitWindow* FindWindow(const QString& name);

// Key code of a key press as the handlers see it: 13 = Enter, 27 = Escape,
// letters as upper-case ASCII, digits, F1 = 112; 0 for keys without a code.
int KeyCodeOf(int qtKey);

}  // namespace runtime
