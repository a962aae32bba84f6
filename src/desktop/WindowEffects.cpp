#include "desktop/WindowEffects.h"

#include "state/Globals.h"
#include "desktop/InputRegion.h"
#include "desktop/WindowPlatform.h"

#include <QRandomGenerator>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace desktop {
namespace {

int Trunc(double value) { return static_cast<int>(std::trunc(value)); }

// A rectangle from two corners in either order (right and bottom excluded).
QRegion Corners(int x1, int y1, int x2, int y2) {
    return QRegion(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
}

QRegion Centred(int width, int height, int a, int b) {
    return Corners(Trunc((width - a) / 2.0), Trunc((height - b) / 2.0), Trunc((width + a) / 2.0),
                   Trunc((height + b) / 2.0));
}

struct Quotients {
    double w, h, m;
};

Quotients Steps(int steps, int width, int height) {
    const double n = steps;
    return {width / n, height / n, std::max(width, height) / n};
}

constexpr char kAnimatingProperty[] = "zarvo-animating";

// Marks the window as animating for as long as it lives.
class AnimationMark {
public:
    explicit AnimationMark(QWidget* window) : window_(window) { window->setProperty(kAnimatingProperty, true); }
    ~AnimationMark() {
        if (window_) window_->setProperty(kAnimatingProperty, QVariant());
    }
    AnimationMark(const AnimationMark&) = delete;
    AnimationMark& operator=(const AnimationMark&) = delete;

private:
    QPointer<QWidget> window_;
};

// Sets one frame, lets the window repaint, waits. False once the window is
// gone or hidden (an event handled during the frame may have closed it).
bool ShowFrame(const QPointer<QWidget>& window, const QRegion& region, int delayMs) {
    if (window == nullptr || window->isHidden()) return false;
    window->setMask(MaskOrNothing(region));
    QCoreApplication::processEvents();
    if (delayMs > 0) QThread::msleep(static_cast<unsigned long>(delayMs));
    return window != nullptr && !window->isHidden();
}

}  // namespace

bool IsAnimating(const QWidget* window) { return window != nullptr && window->property(kAnimatingProperty).toBool(); }

QRegion ShowEffectRegion(int effect, int i, int steps, int width, int height) {
    const Quotients s = Steps(steps, width, height);
    const int W = width, H = height;
    switch (effect) {
        case 0:
            return Corners(0, 0, Trunc(i * s.w), H);
        case 1:
            return Corners(Trunc(W - i * s.w), 0, W, H);
        case 2:
            return Corners(0, 0, W, Trunc(i * s.h));
        case 3:
            return Corners(0, Trunc(H - i * s.h), W, H);
        case 4:
            return Corners(0, 0, Trunc(i * s.w), Trunc(i * s.h));
        case 5:
            return Corners(0, H, Trunc(i * s.w), Trunc(H - i * s.h));
        case 6:
            return Corners(Trunc(W - i * s.w), Trunc(i * s.h), W, 0);
        case 7:
            return Corners(Trunc(W - i * s.w), Trunc(H - i * s.h), W, H);
        case 8: {
            const int c = Trunc(W - i * s.w);
            return Corners(Trunc(c / 2.0), 0, Trunc(W - c / 2.0), H);
        }
        case 9: {
            const int b = Trunc(i * s.h);
            return Corners(0, Trunc(H / 2.0 - b / 2.0), W, Trunc(H / 2.0 + b / 2.0));
        }
        case 10:
            return Centred(W, H, Trunc(i * s.w), Trunc(i * s.h));
        case 11:
            return Centred(W, H, Trunc(i * s.m), Trunc(i * s.m));
        default:
            return QRegion();
    }
}

QRegion HideEffectRegion(int effect, int i, int steps, int width, int height) {
    const Quotients s = Steps(steps, width, height);
    const int W = width, H = height;
    const QRegion whole(0, 0, W, H);
    switch (effect) {
        case 0:
        case 1:
        case 2:
        case 3:
            return whole.xored(ShowEffectRegion(effect, i, steps, W, H));
        case 4:
            return Corners(0, 0, Trunc(W - i * s.w), Trunc(H - i * s.h));
        case 5:
            return Corners(0, H, Trunc(W - i * s.w), Trunc(i * s.h));
        case 6:
            return Corners(Trunc(i * s.w), Trunc(H - i * s.h), W, 0);
        case 7:
            return Corners(Trunc(i * s.w), Trunc(i * s.h), W, H);
        case 8: {
            const int c = Trunc(i * s.w);
            return Corners(Trunc(c / 2.0), 0, Trunc(W - c / 2.0), H);
        }
        case 9: {
            const int b = Trunc(H - i * s.h);
            return Corners(0, Trunc(H / 2.0 - b / 2.0), W, Trunc(H / 2.0 + b / 2.0));
        }
        case 10:
            return Centred(W, H, Trunc(W - i * s.w), Trunc(H - i * s.h));
        case 11:
            return Centred(W, H, Trunc(W - i * s.m), Trunc(H - i * s.m));
        default:
            return QRegion();
    }
}

QRegion BlindsRegion(int j, int steps, int width, int height) {
    const int p = steps / 2;
    QRegion region;
    // As many strips as the height needs (at least steps + 1): a fixed count
    // of steps + 1 strips would leave a window taller than (steps + 1) x p
    // cut off below the last one.
    for (int k = 0; k <= steps || (p > 0 && k * p < height); ++k) region += Corners(0, k * p, width, k * p + j);
    return region;
}

int RandomShowEffect() { return QRandomGenerator::global()->bounded(1, 13); }

void ShowWindowAnimated(QWidget* target, int effect, int delayMs, int steps) {
    const QPointer<QWidget> window(target);
    if (window == nullptr || IsAnimating(window)) return;
    const AnimationMark mark(window);
    window->show();
    gWindows.lastShowEffect = ShowEffectArgs{UnitRef{window, QString()}, effect, delayMs, steps};
    // A Wayland mask only changes where the window takes input: the
    // animation would not show, so the window just appears.
    if (IsWaylandPlatform()) return;
    const int W = window->width(), H = window->height();
    if (effect >= 0 && effect < kBlindsEffect) {
        for (int i = 1; i <= steps; ++i)
            if (!ShowFrame(window, ShowEffectRegion(effect, i, steps, W, H), delayMs)) return;
    } else if (effect == kBlindsEffect) {
        for (int j = 0; j <= steps / 2; ++j)
            if (!ShowFrame(window, BlindsRegion(j, steps, W, H), delayMs)) return;
    } else {
        return;
    }
    // The last frame covers the window (effect 11 with more than that);
    // without a mask the window is simply whole.
    if (window) window->clearMask();
}

void HideWindowAnimated(QWidget* target, std::optional<int> effect, std::optional<int> delayMs,
                        std::optional<int> steps) {
    const QPointer<QWidget> window(target != nullptr ? target : gWindows.lastShowEffect.target.window.data());
    const int e = effect.value_or(gWindows.lastShowEffect.effect);
    const int delay = delayMs.value_or(gWindows.lastShowEffect.delayMs);
    const int n = steps.value_or(gWindows.lastShowEffect.steps);
    if (window == nullptr || IsAnimating(window)) return;
    if (IsWaylandPlatform()) {
        window->hide();  // no animation to show there: the window just goes
        return;
    }
    const AnimationMark mark(window);
    window->show();
    const int W = window->width(), H = window->height();
    const QRegion whole(0, 0, W, H);
    if (e >= 0 && e < kBlindsEffect) {
        for (int i = 1; i <= n; ++i)
            if (!ShowFrame(window, HideEffectRegion(e, i, n, W, H), delay)) return;
    } else if (e == kBlindsEffect) {
        for (int j = 0; j <= n / 2; ++j)
            if (!ShowFrame(window, whole.xored(BlindsRegion(j, n, W, H)), delay)) return;
    }
    // The last frame stays: the caller destroys the window next.
}

}  // namespace desktop
