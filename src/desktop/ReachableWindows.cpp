#include "desktop/ReachableWindows.h"

#include "desktop/Compositing.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace desktop {
namespace {

// WM_HINTS as ICCCM lays it out: nine 32-bit fields, the flags first.
constexpr uint32_t kStateHint = 1u << 1;
constexpr size_t kFlagsField = 0, kInitialStateField = 2, kHintFields = 9;
constexpr uint32_t kNormalState = 1, kIconicState = 3;

// Windows that stand on the screen by themselves: not menus, tool tips, tool
// windows (the tray panel, the desktop lyrics, the shadows), children, or
// windows the window manager does not manage (the tray icon's, docked in the
// tray).
bool IsMainKind(const QWidget* widget) {
    if (widget == nullptr || !widget->isWindow() || widget->windowFlags().testFlag(Qt::BypassWindowManagerHint))
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

bool IsOpenModal(const QWidget* widget) { return IsMainKind(widget) && widget->isModal() && widget->isVisible(); }

void Restore(QWidget* window) {
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
}

class WindowReach : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
                if (auto* window = qobject_cast<QWidget*>(watched); IsMainKind(window) && !event->spontaneous()) {
                    if (!window->isMinimized()) StartShownNormally(window);
                    // Shown (from the tray, say) while a modal window that
                    // blocks it is minimised: that comes back on top, once
                    // the window is on the screen.
                    QMetaObject::invokeMethod(
                        this, [this, shown = QPointer<QWidget>(window)] { OnShown(shown); }, Qt::QueuedConnection);
                }
                break;
            case QEvent::WindowStateChange:
                if (auto* window = qobject_cast<QWidget*>(watched); IsMainKind(window))
                    OnStateChange(window, static_cast<QWindowStateChangeEvent*>(event)->oldState());
                break;
            case QEvent::Expose:
                // The window manager took the minimised modal window off the
                // screen; or it showed it again by itself (xfwm4 does, once
                // the focus passes to a window it blocks), and the others
                // come back with it.
                if (pending_ && watched == pending_->windowHandle() && OffTheScreen(pending_))
                    MinimiseBlockedBy(pending_);
                else if (modal_ && watched == modal_->windowHandle() && modal_->windowHandle()->isExposed() && !busy_)
                    RestoreWith(modal_);
                break;
            case QEvent::Hide:
                // A modal window that goes frees the windows it blocked:
                // those minimised with it stay where the user can restore
                // them, and are no longer tied to it.
                if (watched == modal_ && !event->spontaneous()) Forget();
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void OnStateChange(QWidget* window, Qt::WindowStates oldState) {
        const bool minimised = window->isMinimized();
        if (minimised == oldState.testFlag(Qt::WindowMinimized) || busy_) return;
        if (minimised) {
            // The others follow once it is off the screen: a window manager
            // may keep a modal window shown (xfwm4 does), and then they
            // stay as they are.
            if (!IsOpenModal(window)) return;
            pending_ = window;
            if (OffTheScreen(window)) MinimiseBlockedBy(window);
            return;
        }
        if (QWidget* modal = MinimisedModalOf(window)) RestoreWith(modal);
    }

    void OnShown(QWidget* window) {
        if (window == nullptr || !window->isVisible() || window->isMinimized() || busy_) return;
        if (QWidget* modal = MinimisedModalOf(window)) RestoreWith(modal);
    }

    // The minimised modal window that comes back with `window`: the one it
    // was minimised with (or `window` itself), else any open modal window
    // left minimised, which blocks it.
    QWidget* MinimisedModalOf(QWidget* window) const {
        if (modal_ && (window == modal_ || minimisedWith_.contains(window))) return modal_;
        if (window->isModal()) return nullptr;
        for (QWidget* other : QApplication::topLevelWidgets())
            if (IsOpenModal(other) && other->isMinimized()) return other;
        return nullptr;
    }

    // Whether the minimised window is off the screen. Only X11 tells (its
    // window is no longer exposed once the window manager has unmapped it);
    // elsewhere the request is taken for done.
    static bool OffTheScreen(QWidget* window) {
        if (!window->isMinimized() || !IsOpenModal(window)) return false;
        const QWindow* handle = window->windowHandle();
        return X11Connection() == nullptr || handle == nullptr || !handle->isExposed();
    }

    void MinimiseBlockedBy(QWidget* modal) {
        busy_ = true;
        pending_ = nullptr;
        modal_ = modal;
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other == modal || !IsMainKind(other) || !other->isVisible() || other->isMinimized()) continue;
            minimisedWith_.append(other);
            other->showMinimized();
        }
        busy_ = false;
    }

    void RestoreWith(QWidget* modal) {
        busy_ = true;
        for (const QPointer<QWidget>& other : minimisedWith_)
            if (other && other != modal) Restore(other);
        Restore(modal);
        modal->raise();
        modal->activateWindow();
        Forget();
        busy_ = false;
    }

    void Forget() {
        pending_ = nullptr;
        modal_ = nullptr;
        minimisedWith_.clear();
    }

    QPointer<QWidget> pending_;               // minimised, not yet off the screen
    QPointer<QWidget> modal_;                 // minimised, with the windows below
    QList<QPointer<QWidget>> minimisedWith_;  // minimised because it was
    bool busy_ = false;                       // our own minimising and restoring
};

constexpr char kReachName[] = "zarvo-window-reach";

}  // namespace

void KeepWindowsReachable() {
    if (qApp == nullptr || qApp->findChild<WindowReach*>(QLatin1String(kReachName), Qt::FindDirectChildrenOnly)) return;
    auto* reach = new WindowReach(qApp);
    reach->setObjectName(QLatin1String(kReachName));
    qApp->installEventFilter(reach);
}

void StartShownNormally(QWidget* window) {
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr || window == nullptr || !window->testAttribute(Qt::WA_WState_Created)) return;
    const auto id = static_cast<xcb_window_t>(window->internalWinId());
    if (id == XCB_WINDOW_NONE) return;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kHintFields),
            nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < int(4 * kHintFields)) return;
    std::array<uint32_t, kHintFields> hints{};
    std::memcpy(hints.data(), xcb_get_property_value(reply.get()), sizeof hints);
    if (!(hints[kFlagsField] & kStateHint) || hints[kInitialStateField] != kIconicState) return;
    hints[kInitialStateField] = kNormalState;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, kHintFields,
                        hints.data());
    xcb_flush(connection);
}

}  // namespace desktop
