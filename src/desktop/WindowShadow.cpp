#include "desktop/WindowShadow.h"

#include "desktop/Compositing.h"
#include "desktop/WindowPlatform.h"
#include "desktop/WindowStacking.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace desktop {
namespace {

// The popup that shows the rings. Input passes through it (an empty input
// shape), and the window manager never sees it: a managed window would get
// a frame of its own that takes clicks, and would be kept above its owner as
// a transient. We stack it beneath the owner ourselves.
class ShadowWindow : public QWidget {
public:
    explicit ShadowWindow(QWidget* owner)
        : QWidget(owner, Qt::Tool | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint |
                             Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                             Qt::NoDropShadowWindowHint) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0,
                          DrawShadowRings(property(kShadowColorProperty).toUInt(),
                                          property(kShadowSizeProperty).toInt(), width(), height()));
    }
};

// Stands in for the window's own procedure: every move, resize, show and
// hide of the window re-places its shadow.
class ShadowFollower : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWidget*>(watched);
        if (window != nullptr) {
            switch (event->type()) {
                case QEvent::Move:
                case QEvent::Resize:
                case QEvent::WindowStateChange:
                    UpdateShadowPlacement(window);
                    break;
                case QEvent::Show:
                    UpdateShadowPlacement(window, true);
                    break;
                case QEvent::WindowActivate:
                    // The window manager raised the window: bring the shadow
                    // along beneath it.
                    if (QWidget* shadow = ShadowOf(window); shadow != nullptr && shadow->isVisible())
                        StackBelow(shadow, window);
                    break;
                case QEvent::Hide:
                    UpdateShadowPlacement(window, false);
                    break;
                default:
                    break;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

constexpr char kFollowerName[] = "zarvo-shadow-follower";

void AddRoundRectPath(QPainterPath& path, double x, double y, double w, double h, int radius) {
    if (radius <= 0) {
        path.addRect(x, y, w, h);
        return;
    }
    const double d = 2.0 * std::clamp(radius, 1, 100);
    path.arcMoveTo(x, y, d, d, 180);
    path.arcTo(x, y, d, d, 180, -90);
    path.arcTo(x + w - d, y, d, d, 90, -90);
    path.arcTo(x + w - d, y + h - d, d, d, 0, -90);
    path.arcTo(x, y + h - d, d, d, 270, -90);
    path.closeSubpath();
}

}  // namespace

uint32_t ColorRefToArgb(uint32_t colour, uint32_t alpha) {
    const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return (b + g * 256 + r * 65536) | (alpha << 24);
}

std::vector<int> ShadowRingAlphas(int size) {
    std::vector<int> alphas;
    if (size < 1) return alphas;
    const int step = size > 8 ? 150 / size : 100 / size;
    for (int k = 1; k <= size; ++k) alphas.push_back(step * k);
    return alphas;
}

QImage DrawShadowRings(uint32_t colour, int size, int width, int height) {
    QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Nothing is drawn over the window itself.
    painter.setClipRegion(
        QRegion(0, 0, width, height).subtracted(QRegion(size, size, width - 2 * size, height - 2 * size)));
    painter.setRenderHint(QPainter::Antialiasing);
    const std::vector<int> alphas = ShadowRingAlphas(size);
    for (int k = 1; k <= int(alphas.size()); ++k) {
        QPainterPath path;
        AddRoundRectPath(path, k - 1, k - 1, width - 2 * k + 1, height - 2 * k + 1, 4);
        painter.setPen(QPen(QColor::fromRgba(ColorRefToArgb(colour, uint32_t(alphas[size_t(k - 1)]))), 1.0));
        painter.drawPath(path);
    }
    return image;
}

QWidget* ShadowOf(const QWidget* window) {
    if (window == nullptr) return nullptr;
    return window->property(kShadowProperty).value<QPointer<QWidget>>();
}

void UpdateShadowPlacement(QWidget* window) { UpdateShadowPlacement(window, window != nullptr && window->isVisible()); }

void UpdateShadowPlacement(QWidget* window, bool visible) {
    QWidget* shadow = ShadowOf(window);
    if (shadow == nullptr) return;
    if (!visible || window->isMaximized() || window->isMinimized() || window->isFullScreen()) {
        shadow->hide();
        return;
    }
    const QRect frame = window->frameGeometry();
    if (frame.width() == 0 || frame.height() == 0) return;
    const int s = shadow->property(kShadowSizeProperty).toInt();
    shadow->setGeometry(frame.adjusted(-s, -s, s, s));
    if (shadow->isHidden()) {
        shadow->show();
        StackBelow(shadow, window);
    }
    shadow->update();
}

bool AttachWindowShadow(QWidget* window, uint32_t colour, int size) {
    if (window == nullptr || !window->isWindow()) return false;
    if (size < 1) {
        if (QWidget* shadow = ShadowOf(window)) delete shadow;
        window->setProperty(kShadowProperty, QVariant());
        if (auto* follower =
                window->findChild<QObject*>(QString::fromLatin1(kFollowerName), Qt::FindDirectChildrenOnly)) {
            window->removeEventFilter(follower);
            delete follower;
        }
        return false;
    }
    // Shadows need a compositing desktop; without one the window simply has
    // none. Neither has it on Wayland, where the compositor places every
    // window itself and a shadow could not be kept under its owner.
    if (!DesktopIsComposited() || IsWaylandPlatform()) return true;
    QWidget* shadow = ShadowOf(window);
    if (shadow == nullptr) {
        shadow = new ShadowWindow(window);
        window->setProperty(kShadowProperty, QVariant::fromValue(QPointer<QWidget>(shadow)));
    }
    shadow->setProperty(kShadowColorProperty, colour);
    shadow->setProperty(kShadowSizeProperty, size);
    UpdateShadowPlacement(window);
    if (window->findChild<QObject*>(QString::fromLatin1(kFollowerName), Qt::FindDirectChildrenOnly) == nullptr) {
        auto* follower = new ShadowFollower(window);
        follower->setObjectName(QString::fromLatin1(kFollowerName));
        window->installEventFilter(follower);
    }
    return true;
}

}  // namespace desktop
