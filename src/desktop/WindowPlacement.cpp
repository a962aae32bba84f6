/*
 * Collects the available area of each screen in the order Qt lists them, fits the stored position
 * with the window's frame size through FitOnScreens, then moves the window there; on Wayland the
 * stored position is used unchanged.
 */
#include "desktop/WindowPlacement.h"

#include "desktop/ScreenFit.h"
#include "desktop/WindowPlatform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <vector>

namespace desktop {

QPoint PlaceStoredWindow(QWidget& window, QPoint stored) {
    QPoint at = stored;
    if (!IsWaylandPlatform()) {
        // The primary screen comes first, so it wins a tie.
        std::vector<ScreenRect> screens;
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QRect area = screen->availableGeometry();
            screens.push_back({area.x(), area.y(), area.width(), area.height()});
        }
        // The frame's size is fitted, so borders and title bar count toward whether the window
        // fits.
        const QSize size = window.frameGeometry().size();
        const ScreenPoint fitted = FitOnScreens({stored.x(), stored.y(), size.width(), size.height()}, screens);
        at = QPoint(fitted.x, fitted.y);
    }
    window.move(at);
    return at;
}

}  // namespace desktop
