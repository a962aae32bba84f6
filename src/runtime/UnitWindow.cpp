/*
 * Builds a top-level Qt widget from a WindowSpec and turns what happens to its units into named
 * events. Build creates each unit in table order through Create, records it by name in units_,
 * then Watch installs this window as event filter and Connect maps Qt signals to events, so mouse,
 * key and focus input arrive through eventFilter and signal-driven changes through Raise. Handlers
 * are kept per (unit name, event) and run synchronously by Raise; the window registers under its
 * own name, so window events use the same path. Load or LoadModal must follow construction and any
 * On calls, because Created is raised there, before the window is first shown.
 */
#include "runtime/UnitWindow.h"

#include "runtime/ListView.h"
#include "runtime/Pictures.h"
#include "runtime/Units.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace runtime {

// Relies on Qt's letter, digit and F-key codes each being contiguous, so Qt::Key_C gives 'A' + 2 =
// 67 and F5 gives 112 + 4 = 116; keys outside these ranges and the switch give 0.
int KeyCodeOf(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
            return 9;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        default:
            return 0;
    }
}

namespace {

// Sets all three text roles so one colour reaches labels (WindowText), buttons (ButtonText) and
// edit boxes (Text) alike.
void ApplyTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, colour);
    widget->setPalette(palette);
}

// Function-local static registry, filled by each constructor once Build has run and emptied by
// each destructor.
QList<UnitWindow*>& LiveWindows() {
    static QList<UnitWindow*> windows;
    return windows;
}

}  // namespace

// With several live windows of the same name, the earliest constructed one still alive is
// returned.
UnitWindow* FindWindow(const QString& name) {
    for (UnitWindow* window : LiveWindows())
        if (window->objectName() == name) return window;
    return nullptr;
}

UnitWindow::UnitWindow(const WindowSpec& spec, QWidget* parent) : QWidget(parent) {
    Build(spec);
    LiveWindows().append(this);
}

UnitWindow::~UnitWindow() { LiveWindows().removeAll(this); }

// Size is fixed before the background picture is loaded, because the picture is scaled to size();
// with left or top negative, an 800x600 window on a 1920x1040 work area lands at about (560, 220).
void UnitWindow::Build(const WindowSpec& spec) {
    setObjectName(spec.name);
    setWindowTitle(spec.title);
    setFixedSize(spec.width, spec.height);
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::FramelessWindowHint, spec.frameless);
    flags.setFlag(Qt::WindowStaysOnTopHint, spec.alwaysOnTop);
    flags.setFlag(Qt::Tool, spec.toolWindow);
    setWindowFlags(flags);
    if (spec.translucent) setAttribute(Qt::WA_TranslucentBackground);
    background_ = spec.background;
    backgroundPicture_ = LoadPicture(spec.backgroundPicture, size());
    if (spec.left >= 0 && spec.top >= 0) {
        move(spec.left, spec.top);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    if (!spec.styleSheet.isEmpty()) setStyleSheet(spec.styleSheet);
    // The window registers under its own name first, so On, Lookup and Raise accept the window
    // name like any unit name.
    units_.insert(spec.name, this);
    for (const UnitSpec& unit : spec.units) {
        QWidget* host = this;
        // A parent is looked up among units already built, so containers must come earlier in the
        // table; an unknown parent, or one that is neither tab control nor widget, leaves the unit
        // on the window.
        if (!unit.parent.isEmpty()) {
            QObject* container = units_.value(unit.parent);
            if (auto* tabs = qobject_cast<TabControl*>(container))
                host = tabs->Page(unit.page);
            else if (auto* widget = qobject_cast<QWidget*>(container))
                host = widget;
        }
        QObject* object = Create(unit, host);
        // Overrides whatever object name Create gave; a later unit with a duplicate name replaces
        // the earlier one in units_.
        object->setObjectName(unit.name);
        units_.insert(unit.name, object);
        // Timers and drop targets are plain objects and skip geometry, font, colour and cursor
        // settings.
        if (auto* widget = qobject_cast<QWidget*>(object)) {
            widget->setGeometry(unit.x, unit.y, unit.w, unit.h);
            if (!unit.styleClass.isEmpty()) widget->setProperty("class", unit.styleClass);
            if (unit.fontPixels > 0 || unit.bold) {
                QFont font = widget->font();
                if (unit.fontPixels > 0) font.setPixelSize(unit.fontPixels);
                font.setBold(unit.bold);
                widget->setFont(font);
            }
            if (unit.textColour.isValid()) ApplyTextColour(widget, unit.textColour);
            if (unit.hand) widget->setCursor(Qt::PointingHandCursor);
            // Mouse events a unit ignores stop at the unit instead of reaching the container or
            // window underneath.
            widget->setAttribute(Qt::WA_NoMousePropagation);
            widget->setVisible(unit.visible);
        }
        Watch(object, unit.name);
        Connect(object, unit);
    }
    for (const MenuSpec& menu : spec.menus) BuildMenu(menu);
}

// Widgets are parented to host and so sit in its coordinates; timers and drop targets are parented
// to the window itself.
QObject* UnitWindow::Create(const UnitSpec& unit, QWidget* host) {
    switch (unit.kind) {
        case UnitKind::Label:
        case UnitKind::TransparentLabel: {
            auto* label = new QLabel(unit.text, host);
            label->setAlignment(unit.align);
            label->setWordWrap(unit.multiline);
            // A transparent label never fills its background, even when a background colour is
            // given.
            if (unit.kind == UnitKind::Label && unit.background.isValid()) {
                label->setAutoFillBackground(true);
                QPalette palette = label->palette();
                palette.setColor(QPalette::Window, unit.background);
                label->setPalette(palette);
            }
            return label;
        }
        case UnitKind::Button:
            return new QPushButton(unit.text, host);
        case UnitKind::ImageButton: {
            auto* button = new ImageButton(host);
            const QSize size(unit.w, unit.h);
            button->SetPictures(LoadPicture(unit.picture, size), LoadPicture(unit.hoverPicture, size),
                                LoadPicture(unit.pressedPicture, size));
            if (unit.background.isValid()) button->SetFillColour(unit.background);
            button->setToolTip(unit.text);
            return button;
        }
        case UnitKind::PictureBox: {
            auto* box = new PictureBox(host);
            box->SetCentred(unit.centred);
            // Centred pictures are requested without a size, as they are shown at their own size;
            // otherwise the picture is loaded at the unit's size.
            box->SetPicture(LoadPicture(unit.picture, unit.centred ? QSize() : QSize(unit.w, unit.h)));
            box->SetBackground(unit.background);
            return box;
        }
        case UnitKind::DrawingBoard: {
            auto* board = new DrawingBoard(host);
            board->resize(unit.w, unit.h);
            board->SetBackgroundPicture(LoadPicture(unit.picture, QSize(unit.w, unit.h)));
            return board;
        }
        case UnitKind::EditBox: {
            if (unit.multiline) {
                auto* edit = new QPlainTextEdit(unit.text, host);
                edit->setReadOnly(unit.readOnly);
                edit->setPlaceholderText(unit.hint);
                return edit;
            }
            auto* edit = new QLineEdit(unit.text, host);
            edit->setReadOnly(unit.readOnly);
            edit->setPlaceholderText(unit.hint);
            return edit;
        }
        case UnitKind::ComboBox: {
            auto* combo = new QComboBox(host);
            // Skipped when empty, since splitting an empty text would add one empty item.
            if (!unit.text.isEmpty()) combo->addItems(unit.text.split('\n'));
            return combo;
        }
        case UnitKind::CheckBox: {
            auto* box = new QCheckBox(unit.text, host);
            box->setChecked(unit.checked);
            return box;
        }
        case UnitKind::RadioButton: {
            auto* button = new QRadioButton(unit.text, host);
            button->setChecked(unit.checked);
            return button;
        }
        case UnitKind::HScrollBar:
        case UnitKind::VScrollBar:
        case UnitKind::TrackBar: {
            QAbstractSlider* slider = nullptr;
            if (unit.kind == UnitKind::TrackBar)
                slider = new QSlider(Qt::Horizontal, host);
            else
                slider = new QScrollBar(unit.kind == UnitKind::HScrollBar ? Qt::Horizontal : Qt::Vertical, host);
            slider->setRange(unit.minimum, unit.maximum);
            return slider;
        }
        case UnitKind::ProgressBar: {
            auto* bar = new QProgressBar(host);
            bar->setRange(unit.minimum, unit.maximum);
            // Starts at the minimum of its range, with the percentage text hidden.
            bar->setValue(unit.minimum);
            bar->setTextVisible(false);
            return bar;
        }
        case UnitKind::TabControl: {
            auto* tabs = new TabControl(host);
            // One page per caption line, e.g. "A\nB\nC" gives three pages and an empty text one
            // page; the captions themselves are not applied here.
            const int pages = unit.text.isEmpty() ? 1 : static_cast<int>(unit.text.split('\n').size());
            tabs->setObjectName(unit.name);
            tabs->EnsurePages(pages);
            return tabs;
        }
        case UnitKind::ListView: {
            auto* list = new ListView(host);
            list->SetColumns(unit.columns);
            list->SetEmptyText(unit.hint);
            return list;
        }
        case UnitKind::Timer: {
            auto* timer = new UnitTimer(this);
            timer->SetInterval(unit.interval);
            return timer;
        }
        case UnitKind::GroupBox:
            return new QGroupBox(unit.text, host);
        case UnitKind::HtmlView:
            return new HtmlView(host);
        case UnitKind::DropTarget:
            // Only the name is recorded: drops are handled by the window, and the last drop target
            // in the table receives them.
            dropTarget_ = unit.name;
            setAcceptDrops(true);
            return new QObject(this);
    }
    // Reached only by a kind value outside the enumeration.
    return new QObject(this);
}

// Scroll areas receive mouse input on their viewport, so the viewport is watched too and mapped to
// the same unit name.
void UnitWindow::Watch(QObject* object, const QString& unit) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return;
    widget->installEventFilter(this);
    unitOf_.insert(widget, unit);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        area->viewport()->installEventFilter(this);
        unitOf_.insert(area->viewport(), unit);
    }
}

// Order matters: the QAbstractButton branch catches check boxes and radio buttons first, and only
// the first matching branch connects.
void UnitWindow::Connect(QObject* object, const UnitSpec& unit) {
    const QString name = unit.name;
    auto raise = [this, name](UnitEvent event, EventArgs args = {}) { Raise(name, event, args); };
    auto changedWith = [raise](int index) {
        EventArgs args;
        args.index = index;
        raise(UnitEvent::Changed, args);
    };

    // Buttons raise Click from their clicked signal; eventFilter skips Click for them so it is
    // raised once.
    if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        connect(button, &QAbstractButton::clicked, this, [raise] { raise(UnitEvent::Click); });
        // Check boxes and radio buttons change only when the user clicks them;
        // setting them from code raises nothing.
        if (button->isCheckable() || qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
            connect(button, &QAbstractButton::clicked, this, [changedWith](bool on) { changedWith(on ? 1 : 0); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(object)) {
        // Raised for every text change, including text set from code.
        connect(edit, &QLineEdit::textChanged, this, [raise] { raise(UnitEvent::Changed); });
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(object)) {
        connect(text, &QPlainTextEdit::textChanged, this, [raise] { raise(UnitEvent::Changed); });
    } else if (auto* combo = qobject_cast<QComboBox*>(object)) {
        // Only a choice of the user: filling the list from code raises nothing.
        connect(combo, &QComboBox::activated, this, changedWith);
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(object)) {
        // Every position change, also one written from code.
        connect(slider, &QAbstractSlider::valueChanged, this, changedWith);
    } else if (auto* list = qobject_cast<ListView*>(object)) {
        // The new row arrives as index; whether it fires for rows set from code depends on
        // ListView.
        connect(list, &ListView::currentRowChanged, this, changedWith);
    } else if (auto* tabs = qobject_cast<TabControl*>(object)) {
        connect(tabs, &QStackedWidget::currentChanged, this, [raise](int page) {
            EventArgs args;
            args.index = page;
            raise(UnitEvent::PageChanged, args);
        });
    } else if (auto* timer = qobject_cast<UnitTimer*>(object)) {
        connect(timer, &UnitTimer::tick, this, [raise] { raise(UnitEvent::Tick); });
    } else if (auto* board = qobject_cast<DrawingBoard*>(object)) {
        connect(board, &DrawingBoard::aboutToPaint, this, [raise] { raise(UnitEvent::Paint); });
    }
}

// Menus and menu items share units_ with the units, so their names must not clash with unit names;
// an item with an empty name becomes a separator and gets no entry.
void UnitWindow::BuildMenu(const MenuSpec& spec) {
    auto* menu = new QMenu(this);
    menu->setObjectName(spec.name);
    units_.insert(spec.name, menu);
    for (const MenuItemSpec& item : spec.items) {
        if (item.name.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.caption);
        action->setObjectName(item.name);
        action->setCheckable(item.checkable);
        action->setChecked(item.checked);
        units_.insert(item.name, action);
        const QString name = item.name;
        connect(action, &QAction::triggered, this, [this, name] { Raise(name, UnitEvent::Click); });
    }
}

QObject* UnitWindow::Find(const QString& name) const { return units_.value(name); }

// A missing name asserts in debug builds and yields nullptr in release builds; a unit of the wrong
// type passes here and is turned into nullptr by Get's cast.
QObject* UnitWindow::Lookup(const QString& name) const {
    QObject* unit = units_.value(name);
    Q_ASSERT_X(unit, "UnitWindow::Lookup", qPrintable(objectName() + QStringLiteral(" has no unit ") + name));
    return unit;
}
QWidget* UnitWindow::Widget(const QString& name) const { return Get<QWidget>(name); }
ListView* UnitWindow::List(const QString& name) const { return Get<ListView>(name); }
UnitTimer* UnitWindow::Timer(const QString& name) const { return Get<UnitTimer>(name); }
ImageButton* UnitWindow::Image(const QString& name) const { return Get<ImageButton>(name); }
QAction* UnitWindow::MenuItem(const QString& name) const { return Get<QAction>(name); }
QMenu* UnitWindow::Menu(const QString& name) const { return Get<QMenu>(name); }

// Lookup is called only for its assertion, so binding to a misspelt name fails early in debug
// builds.
void UnitWindow::On(const QString& unit, UnitEvent event, Handler handler) {
    Lookup(unit);
    handlers_[{unit, event}] = std::move(handler);
}

bool UnitWindow::Raise(const QString& unit, UnitEvent event, const EventArgs& args) {
    const auto found = handlers_.find({unit, event});
    // A missing entry and an empty function both count as unhandled.
    if (found == handlers_.end() || !found->second) return false;
    // A copy: the handler may rebind itself while it runs.
    const Handler handler = found->second;
    handler(args);
    return true;
}

// Created runs before the first show, so a handler can fill units or move the window without
// flicker.
void UnitWindow::Load() {
    Raise(objectName(), UnitEvent::Created);
    // WA_WState_ExplicitShowHide is set once hide() or show() has been called explicitly, so a
    // handler that calls hide() keeps the window hidden.
    const bool hiddenByHandler = testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden();
    if (!hiddenByHandler) show();
}

void UnitWindow::LoadModal() {
    // Delete-on-close is turned off so the window outlives its closing and the caller can read its
    // units after the loop returns.
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose, false);
    Load();
    // A window hidden by its Created handler has nothing to wait for.
    if (isHidden()) return;
    QEventLoop loop;
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    // closeEvent emits this, ending the loop; destroyed covers a window deleted without closing.
    connect(this, &UnitWindow::closedForModal, &loop, &QEventLoop::quit);
    loop.exec();
}

QString UnitWindow::Caption(const QString& unit) const {
    QObject* object = Lookup(unit);
    // Checked in order, so labels and buttons are matched before the generic window case; only the
    // window itself, among widgets that are windows, is expected here.
    if (auto* label = qobject_cast<QLabel*>(object)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(object)) return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(object)) return edit->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(object)) return text->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(object)) return combo->currentText();
    if (auto* group = qobject_cast<QGroupBox*>(object)) return group->title();
    if (auto* action = qobject_cast<QAction*>(object)) return action->text();
    if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->isWindow()) return widget->windowTitle();
    return {};
}

void UnitWindow::SetCaption(const QString& unit, const QString& value) {
    QObject* object = Lookup(unit);
    if (auto* label = qobject_cast<QLabel*>(object))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(object))
        button->setText(value);
    else if (auto* edit = qobject_cast<QLineEdit*>(object))
        edit->setText(value);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(object))
        text->setPlainText(value);
    else if (auto* combo = qobject_cast<QComboBox*>(object))
        combo->setCurrentText(value);
    else if (auto* group = qobject_cast<QGroupBox*>(object))
        group->setTitle(value);
    else if (auto* action = qobject_cast<QAction*>(object))
        action->setText(value);
    else if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->isWindow())
        widget->setWindowTitle(value);
}

void UnitWindow::SetTextColour(const QString& unit, const QColor& colour) {
    if (auto* widget = Widget(unit)) ApplyTextColour(widget, colour);
}

void UnitWindow::SetUnitVisible(const QString& unit, bool visible) {
    // The window's own name is excluded here and falls through to MenuItem, which finds no action,
    // so the window cannot be hidden this way.
    if (auto* widget = Widget(unit); widget && widget != this)
        widget->setVisible(visible);
    else if (auto* action = MenuItem(unit))
        action->setVisible(visible);
}

void UnitWindow::BeginWindowDrag(const QPoint& globalPos) {
    // Prefers the window manager's move; when it is not offered, eventFilter moves the window
    // itself while the left button stays down.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    dragging_ = true;
    // Offset of the press from the frame's corner: frame at (100, 100), press at (130, 110) gives
    // (30, 10), and the mouse at (200, 150) then moves the window to (170, 140).
    dragOffset_ = globalPos - frameGeometry().topLeft();
}

void UnitWindow::PopupMenu(const QString& menu, const QPoint& globalPos) {
    if (QMenu* found = Menu(menu)) found->popup(globalPos);
}

void UnitWindow::PopupMenu(const QString& menu) { PopupMenu(menu, QCursor::pos()); }

namespace {

// Qt's xcb plugin follows the tray's selection owner and docks a visible
// icon once a tray appears; nothing tells the program, so it looks again
// at this interval while an icon is wanted.
constexpr int kTrayWatchMs = 1000;

// An empty probe means Qt's own answer is used; SetTrayProbe with an empty function restores that.
std::function<bool()>& TrayProbe() {
    static std::function<bool()> probe;
    return probe;
}

bool TrayAvailable() { return TrayProbe() ? TrayProbe()() : QSystemTrayIcon::isSystemTrayAvailable(); }

}  // namespace

void UnitWindow::SetTrayProbe(std::function<bool()> probe) { TrayProbe() = std::move(probe); }

// The icon and its watch timer are created once and reused by later calls, which only update icon
// and tip and restart the watch.
bool UnitWindow::ShowTrayIcon(const QIcon& icon, const QString& tip) {
    if (!tray_) {
        tray_ = new QSystemTrayIcon(this);
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            EventArgs args;
            // Left click and double-click both map to index 2 and the context request to 3; other
            // activation reasons raise nothing.
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                args.index = 2;
            else if (reason == QSystemTrayIcon::Context)
                args.index = 3;
            else
                return;
            Raise(objectName(), UnitEvent::TrayEvent, args);
        });
        trayWatch_ = new QTimer(this);
        trayWatch_->setInterval(kTrayWatchMs);
        connect(trayWatch_, &QTimer::timeout, this, [this] {
            // One question a tick: with a StatusNotifier host each one makes
            // blocking calls on the session bus.
            const bool shown = TrayAvailable();
            // The watch only ever shows the icon when a tray is present; it never hides it when
            // the tray goes.
            if (shown && !tray_->isVisible()) tray_->show();
            // trayShownChanged is emitted only on a change from the last answer.
            if (shown == trayWasShown_) return;
            trayWasShown_ = shown;
            emit trayShownChanged(shown);
        });
    }
    tray_->setIcon(icon);
    tray_->setToolTip(tip);
    // On X11 the icon is shown also without a tray: Qt docks it when one
    // appears. Elsewhere it is shown once a tray is there.
    trayWasShown_ = TrayAvailable();
    if (trayWasShown_ || QGuiApplication::platformName() == QLatin1String("xcb")) tray_->show();
    trayWatch_->start();
    return trayWasShown_;
}

// Resetting the flag means a later ShowTrayIcon starts from a fresh answer.
void UnitWindow::HideTrayIcon() {
    if (!tray_) return;
    tray_->hide();
    trayWatch_->stop();
    trayWasShown_ = false;
}

// The watch runs exactly while the icon is wanted.
bool UnitWindow::TrayShown() const { return tray_ && trayWatch_->isActive() && TrayAvailable(); }

// Watched objects are the units' widgets and viewports; anything else goes straight to the base
// class.
bool UnitWindow::eventFilter(QObject* watched, QEvent* event) {
    const auto found = unitOf_.constFind(watched);
    if (found == unitOf_.constEnd()) return QWidget::eventFilter(watched, event);
    const QString& unit = found.value();
    auto* list = qobject_cast<ListView*>(units_.value(unit));

    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Units inside scroll areas report positions relative to the unit.
            const QPoint local =
                qobject_cast<QWidget*>(units_.value(unit))->mapFromGlobal(mouse->globalPosition().toPoint());
            EventArgs args;
            args.x = local.x();
            args.y = local.y();
            // The row is taken from the position within the watched object, i.e. the viewport when
            // the press lands there.
            if (list) args.index = list->RowAt(mouse->position().toPoint().y());
            const bool left = mouse->button() == Qt::LeftButton;
            const bool right = mouse->button() == Qt::RightButton;
            if (event->type() == QEvent::MouseButtonPress && left) {
                Raise(unit, UnitEvent::LeftDown, args);
            } else if (event->type() == QEvent::MouseButtonRelease && left) {
                // Any left release ends a fallback window drag started by BeginWindowDrag.
                dragging_ = false;
                Raise(unit, UnitEvent::LeftUp, args);
                auto* widget = qobject_cast<QWidget*>(watched);
                // A release outside the unit (the press was dragged off) raises LeftUp but no
                // Click.
                const bool inside = widget && widget->rect().contains(mouse->position().toPoint());
                if (inside && !qobject_cast<QAbstractButton*>(units_.value(unit))) Raise(unit, UnitEvent::Click, args);
            } else if (event->type() == QEvent::MouseButtonRelease && right) {
                Raise(unit, UnitEvent::RightClick, args);
            } else if (event->type() == QEvent::MouseButtonDblClick && left) {
                Raise(unit, UnitEvent::DoubleClick, args);
            }
            break;
        }
        case QEvent::MouseMove:
            if (dragging_) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                // A move without the left button means the release was missed, so the drag stops
                // instead of following a free mouse.
                if (mouse->buttons() & Qt::LeftButton)
                    move(mouse->globalPosition().toPoint() - dragOffset_);
                else
                    dragging_ = false;
            }
            break;
        case QEvent::KeyPress: {
            EventArgs args;
            // Keys without a code still raise KeyDown, with key 0.
            args.key = KeyCodeOf(static_cast<QKeyEvent*>(event)->key());
            Raise(unit, UnitEvent::KeyDown, args);
            break;
        }
        case QEvent::FocusIn:
            // Focus on a viewport is skipped; only the unit's own widget raises GotFocus.
            if (watched == units_.value(unit)) Raise(unit, UnitEvent::GotFocus);
            break;
        default:
            break;
    }
    // Events are never consumed here, so every unit still handles its own input after the handlers
    // ran.
    return QWidget::eventFilter(watched, event);
}

// The close is always accepted, so an AboutToDestroy handler cannot cancel it; the signal then
// ends a running LoadModal loop.
void UnitWindow::closeEvent(QCloseEvent* event) {
    Raise(objectName(), UnitEvent::AboutToDestroy);
    event->accept();
    emit closedForModal();
}

void UnitWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    Raise(objectName(), UnitEvent::Moved);
}

bool UnitWindow::event(QEvent* event) {
    // activated_ latches, so FirstActivated is raised once for the window's lifetime.
    if (event->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        Raise(objectName(), UnitEvent::FirstActivated);
    }
    return QWidget::event(event);
}

void UnitWindow::SetBackgroundPicture(const QPixmap& picture) {
    backgroundPicture_ = picture;
    update();
}

// Colour first, then the picture stretched over the whole window; with neither set nothing is
// painted.
void UnitWindow::paintEvent(QPaintEvent*) {
    if (!background_.isValid() && backgroundPicture_.isNull()) return;
    QPainter painter(this);
    if (background_.isValid()) painter.fillRect(rect(), background_);
    if (!backgroundPicture_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), backgroundPicture_);
    }
}

void UnitWindow::dragEnterEvent(QDragEnterEvent* event) {
    // URL drags are accepted only when the table has a drop target; other drags are refused by not
    // accepting them.
    if (!dropTarget_.isEmpty() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void UnitWindow::dropEvent(QDropEvent* event) {
    if (dropTarget_.isEmpty()) return;
    // FileDropped is raised once per local file, in the dragged order; non-local URLs are skipped,
    // yet the drop is still accepted.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile()) continue;
        EventArgs args;
        args.path = url.toLocalFile();
        Raise(dropTarget_, UnitEvent::FileDropped, args);
    }
    event->acceptProposedAction();
}

}  // namespace runtime
