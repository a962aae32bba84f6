#include "player/Spectrum.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include <array>

#include "state/Globals.h"
#include "audio/AudioEngine.h"
#include "player/MainUnits.h"
#include "player/PlaybackSettings.h"
#include "player/SpectrumFrame.h"
#include "runtime/Pictures.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"

namespace player {

namespace {

const QString kSpectrumClock = QStringLiteral("频谱时钟");
const QString kBoard = QStringLiteral("频谱画板");
const QString kSwitch = QStringLiteral("可视开");
constexpr int kSpectrumMs = 30;

// True while the clock rests because the window cannot be seen.
bool gSpectrumResting = false;

QColor ColourOf(int colorref) {
    return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

runtime::DrawingBoard* Board() {
    runtime::UnitWindow* window = MainUnits();
    return window ? window->Get<runtime::DrawingBoard>(kBoard) : nullptr;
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
                    gSpectrumResting = true;
                }
            } else if (gSpectrumResting) {
                gSpectrumResting = false;
                if (gSpectrumOn) SetTimer(kSpectrumClock, kSpectrumMs);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void DrawSpectrum(runtime::DrawingBoard& board, int channel, int colour, int barWidth) {
    std::array<float, kSpectrumPoints / 2> magnitudes{};
    const bool haveFrame = channel != 0 && gAudio && gAudio->GetFft512(channel, magnitudes.data()) != -1;
    board.Clear();
    QImage& canvas = board.Canvas();
    const int w = canvas.width();
    const int h = canvas.height();
    const QColor pen = ColourOf(colour);
    QPainter painter(&canvas);
    painter.setPen(pen);
    painter.drawRect(0, 0, w - 1, h - 1);
    if (haveFrame) {
        SpectrumState state{gSpectrumBins, gSpectrumPeaks, gSpectrumCaps};
        const auto bars = StepSpectrum(state, magnitudes.data(), static_cast<int>(magnitudes.size()), h,
                                       barWidth > 0 ? barWidth : 2);
        for (const SpectrumBar& bar : bars) {
            if (bar.left >= w) break;
            const int barW = bar.right - bar.left;
            const int barH = bar.bottom - bar.top;
            if (barW > 0 && barH > 0) painter.drawRect(bar.left, bar.top, barW - 1, barH - 1);
            painter.fillRect(bar.left, bar.capTop, barW, 1, pen);
        }
    }
    painter.end();
    board.update();
}

void OnSpectrumTimer() {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr) return;
    if (WindowOutOfSight(*window)) {
        SetTimer(kSpectrumClock, 0);
        gSpectrumResting = true;
        return;
    }
    if (runtime::DrawingBoard* board = Board()) DrawSpectrum(*board, gStream, gSpectrumColour, 2);
}

void ShowSpectrumSwitch(bool on) {
    gSpectrumOn = on;
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr) return;
    if (runtime::ImageButton* button = window->Image(kSwitch))
        button->SetNormalPicture(runtime::LoadPicture(
            on ? QStringLiteral(":/zarvo/switch-on.svg") : QStringLiteral(":/zarvo/switch-off.svg"), button->size()));
}

void OnSpectrumToggle() {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr) return;
    const bool on = !gSpectrumOn;
    ShowSpectrumSwitch(on);
    StoreSpectrumSetting(on);
    window->SetUnitVisible(kBoard, on);
    if (on) {
        StartSpectrumClock();
    } else {
        StopSpectrumClock();
    }
}

void StopSpectrumClock() {
    SetTimer(kSpectrumClock, 0);
    gSpectrumResting = false;
}

void StartSpectrumClock() {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr) return;
    if (WindowOutOfSight(*window)) {
        gSpectrumResting = true;
        return;
    }
    SetTimer(kSpectrumClock, kSpectrumMs);
}

void ClearSpectrumBoard() {
    if (runtime::DrawingBoard* board = Board()) board->Clear();
}

void DressSpectrumBoard(runtime::UnitWindow& window) {
    auto* board = window.Get<runtime::DrawingBoard>(kBoard);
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
}

void WatchSpectrumVisibility(runtime::UnitWindow& window) {
    window.installEventFilter(new VisibilityWatch(&window));
}

}  // namespace player
