#include "player/Spectrum.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "state/Globals.h"
#include "audio/AudioEngine.h"
#include "player/MainUnitNames.h"
#include "player/MainUnits.h"
#include "player/PlaybackSettings.h"
#include "player/SpectrumFrame.h"
#include "runtime/Pictures.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"

namespace player {

namespace {

constexpr int kSpectrumMs = 30;

QColor ColourOf(int colorref) { return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF); }

runtime::DrawingBoard* Board() {
    runtime::UnitWindow* window = MainUnits();
    return window ? window->Get<runtime::DrawingBoard>(kSpectrumBoard) : nullptr;
}

bool WindowOutOfSight(const QWidget& window) { return window.isHidden() || window.isMinimized(); }

class VisibilityWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Hide || type == QEvent::Show || type == QEvent::WindowStateChange) {
            auto* window = static_cast<QWidget*>(watched);
            if (WindowOutOfSight(*window)) {
                if (TimerRunning(kSpectrumClock)) {
                    SetTimer(kSpectrumClock, 0);
                    gSpectrum.resting = true;
                }
            } else if (gSpectrum.resting) {
                gSpectrum.resting = false;
                if (gSpectrum.on) SetTimer(kSpectrumClock, kSpectrumMs);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// The board's panel as pixels of the canvas's format, converted once.
const QImage& PanelImage(const runtime::DrawingBoard& board) {
    static QImage image;
    static qint64 key = 0;
    const QPixmap& picture = board.BackgroundPicture();
    if (picture.isNull()) {
        image = QImage();
        key = 0;
    } else if (picture.cacheKey() != key || image.size() != board.size()) {
        image = picture.toImage()
                    .scaled(board.size().expandedTo(QSize(1, 1)))
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        key = picture.cacheKey();
    }
    return image;
}

}  // namespace

void DrawSpectrum(runtime::DrawingBoard& board, int channel, int colour, int barWidth) {
    std::array<float, kSpectrumPoints / 2> magnitudes{};
    const bool haveFrame =
        channel != 0 && gObjects.audio && gObjects.audio->GetFft512(channel, magnitudes.data()) != -1;
    QImage& canvas = board.Canvas();
    if (canvas.size() != board.size()) board.Clear();
    const int w = canvas.width();
    const int h = canvas.height();
    std::vector<SpectrumBar> bars;
    if (haveFrame) {
        SpectrumState state{gSpectrum.bins, gSpectrum.peaks, gSpectrum.caps};
        bars =
            StepSpectrum(state, magnitudes.data(), static_cast<int>(magnitudes.size()), h, barWidth > 0 ? barWidth : 2);
    }
    // The board holds the last frame drawn: an unchanged frame (a quiet
    // passage, a pause) costs no painting at all.
    static std::vector<SpectrumBar> shown;
    static int shownColour = -1;
    static qint64 shownCanvas = 0;
    // Only the bars that moved go to the screen; a new canvas or colour
    // changes the whole board.
    std::optional<SpectrumBar> changed;
    if (shownCanvas == canvas.cacheKey() && shownColour == colour) {
        changed = ChangedArea(shown, bars);
        if (changed && (changed->right <= changed->left || changed->left >= w)) return;
    }

    // Drawn straight into the canvas's pixels: the panel copied in, then
    // the border and the bars as one-pixel lines. A frame is a few hundred
    // lines, where painter calls cost more than the pixels.
    const QImage& panel = PanelImage(board);
    const uint32_t ink = 0xFF000000u | ColourOf(colour).rgb();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(canvas.scanLine(y));
        if (panel.size() == canvas.size())
            std::copy_n(reinterpret_cast<const uint32_t*>(panel.constScanLine(y)), w, line);
        else
            std::fill_n(line, w, 0u);
    }
    auto row = [&](int y, int left, int right) {  // [left, right)
        if (y < 0 || y >= h) return;
        left = std::max(left, 0);
        right = std::min(right, w);
        if (left < right)
            std::fill(reinterpret_cast<uint32_t*>(canvas.scanLine(y)) + left,
                      reinterpret_cast<uint32_t*>(canvas.scanLine(y)) + right, ink);
    };
    auto column = [&](int x, int top, int bottom) {  // [top, bottom)
        if (x < 0 || x >= w) return;
        for (int y = std::max(top, 0); y < std::min(bottom, h); ++y)
            reinterpret_cast<uint32_t*>(canvas.scanLine(y))[x] = ink;
    };
    auto outline = [&](int left, int top, int right, int bottom) {
        row(top, left, right);
        row(bottom - 1, left, right);
        column(left, top, bottom);
        column(right - 1, top, bottom);
    };
    outline(0, 0, w, h);
    for (const SpectrumBar& bar : bars) {
        if (bar.left >= w) break;
        if (bar.right > bar.left && bar.bottom > bar.top) outline(bar.left, bar.top, bar.right, bar.bottom);
        row(bar.capTop, bar.left, bar.right);
    }
    shown = std::move(bars);
    shownColour = colour;
    shownCanvas = canvas.cacheKey();
    // Shown at once, within this tick, straight from the canvas: a posted
    // update would wake the event loop a second time for every frame, and a
    // repaint costs several times the pixels it moves.
    const QRect area = changed
                           ? QRect(QPoint(changed->left, changed->top), QPoint(changed->right - 1, changed->bottom - 1))
                           : board.rect();
    if (!board.ShowNow(area)) board.repaint(area);
}

void OnSpectrumTimer() {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr) return;
    if (WindowOutOfSight(*window)) {
        SetTimer(kSpectrumClock, 0);
        gSpectrum.resting = true;
        return;
    }
    if (runtime::DrawingBoard* board = Board()) DrawSpectrum(*board, gPlayback.stream, gSpectrum.colour, 2);
}

void ShowSpectrumSwitch(bool on) {
    gSpectrum.on = on;
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr) return;
    if (runtime::ImageButton* button = window->Image(kSpectrumSwitch))
        button->SetNormalPicture(runtime::LoadPicture(
            on ? QStringLiteral(":/zarvo/switch-on.svg") : QStringLiteral(":/zarvo/switch-off.svg"), button->size()));
}

void OnSpectrumToggle() {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr) return;
    const bool on = !gSpectrum.on;
    ShowSpectrumSwitch(on);
    StoreSpectrumSetting(on);
    window->SetUnitVisible(kSpectrumBoard, on);
    if (on) {
        StartSpectrumClock();
    } else {
        StopSpectrumClock();
    }
}

void StopSpectrumClock() {
    SetTimer(kSpectrumClock, 0);
    gSpectrum.resting = false;
}

void StartSpectrumClock() {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr) return;
    if (WindowOutOfSight(*window)) {
        gSpectrum.resting = true;
        return;
    }
    SetTimer(kSpectrumClock, kSpectrumMs);
}

void ClearSpectrumBoard() {
    if (runtime::DrawingBoard* board = Board()) board->Clear();
}

void DressSpectrumBoard(runtime::UnitWindow& window) {
    auto* board = window.Get<runtime::DrawingBoard>(kSpectrumBoard);
    if (board == nullptr || board->width() <= 0 || board->height() <= 0) return;
    // A pale panel with faint level lines, like the glass of a small meter.
    QPixmap panel(board->size());
    QPainter painter(&panel);
    QLinearGradient glass(0, 0, 0, panel.height());
    glass.setColorAt(0, QColor(0xffffff));
    glass.setColorAt(1, QColor(0xfdeef5));
    painter.fillRect(panel.rect(), glass);
    painter.setPen(QColor(0xf5e4ee));
    for (int y = panel.height() - 5; y > 0; y -= 5) painter.drawLine(1, y, panel.width() - 2, y);
    painter.end();
    board->SetBackgroundPicture(panel);
    // The panel covers the whole board: nothing beneath it needs painting
    // when the spectrum redraws 33 times a second.
    board->setAttribute(Qt::WA_OpaquePaintEvent);
}

void WatchSpectrumVisibility(runtime::UnitWindow& window) { window.installEventFilter(new VisibilityWatch(&window)); }

}  // namespace player
