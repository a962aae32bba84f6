/*
 * Drives the busy spinner with two clocks that take turns. The frame clock advances
 * gOnline.spinnerGlyph and writes it as the label's caption. The pause clock restarts the frame
 * clock once. The caption is a single private-use character that SpinnerPainter turns into the
 * drawing, so the frame index is all the label carries.
 */
#include "player/BusySpinner.h"

#include "state/Globals.h"
#include "player/MainUnitNames.h"
#include "player/MainUnits.h"
#include "runtime/UnitWindow.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace player {

namespace {

// 0xE0CB - 0xE052 + 1 gives 122 frames per round.
constexpr int kFrameCount = kLastSpinnerGlyph - kFirstSpinnerGlyph + 1;

// Paints the frame a spinner label holds in place of the label's own text:
// an arc that turns four times per round and grows and shrinks as it goes.
class SpinnerPainter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        auto* label = qobject_cast<QLabel*>(watched);
        if (label == nullptr) return false;
        const QString text = label->text();
        const int code = text.size() == 1 ? text.at(0).unicode() : 0;
        if (code >= kFirstSpinnerGlyph && code <= kLastSpinnerGlyph) Paint(*label, code - kFirstSpinnerGlyph);
        // Every paint event of the label is consumed, so its text is never drawn. A caption
        // outside the frame range, such as the blank " ", paints nothing.
        return true;
    }

private:
    static void Paint(QLabel& label, int frame) {
        QPainter painter(&label);
        painter.setRenderHint(QPainter::Antialiasing);
        // Four pixels are left on each side for the pen, so a label 8 pixels or smaller draws
        // nothing.
        const int side = std::min(label.width(), label.height()) - 8;
        if (side <= 0) return;
        const QRectF ring((label.width() - side) / 2.0, (label.height() - side) / 2.0, side, side);
        QColor colour = label.palette().color(QPalette::WindowText);
        QPen track(QColor(colour.red(), colour.green(), colour.blue(), 40), 2.5);
        painter.setPen(track);
        painter.drawEllipse(ring);
        QPen arc(colour, 2.5);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        const double turn = static_cast<double>(frame) / kFrameCount;  // 0 .. 1 over a round
        const int start = -static_cast<int>(turn * 4 * 360 * 16);      // clockwise, in 1/16 degrees
        // The arc swells twice per round. At frame 61, turn is 0.5, start is -11520 (two full
        // turns) and swell is 0, so the arc spans 40 degrees; near a quarter round it reaches 260.
        const double swell = 0.5 - 0.5 * std::cos(turn * 2 * 3.14159265358979 * 2);
        const int span = static_cast<int>((40 + 220 * swell) * 16);
        painter.drawArc(ring, start, span);
    }
};

}  // namespace

QString CodePointToText(int code) { return QString(QChar(static_cast<char16_t>(code & 0xFFFF))); }

void PaintSpinnerFrames(QWidget& label) {
    // The painter is a child of the label and is freed with it. The check keeps a second call from
    // stacking another filter.
    if (label.findChild<SpinnerPainter*>(QString(), Qt::FindDirectChildrenOnly) == nullptr)
        label.installEventFilter(new SpinnerPainter(&label));
}

void StartBusySpinner() {
    SetTimer(kSpinnerDelayClock, 0);
    SetTimer(kSpinnerClock, kSpinnerFrameMs);
}

void StopBusySpinner() {
    SetTimer(kSpinnerClock, 0);
    SetTimer(kSpinnerDelayClock, 0);
    if (runtime::UnitWindow* window = MainUnits()) window->SetCaption(kBusySpinner, QStringLiteral(" "));
}

void OnBusySpinnerTick() {
    runtime::UnitWindow* window = MainUnits();
    if (window != nullptr) window->SetCaption(kBusySpinner, CodePointToText(gOnline.spinnerGlyph));
    gOnline.spinnerGlyph += 1;
    // Once the index passes the last frame it wraps to the first, and the pause clock replaces the
    // frame clock for 250 ms.
    if (gOnline.spinnerGlyph > kLastSpinnerGlyph) {
        gOnline.spinnerGlyph = kFirstSpinnerGlyph;
        if (window != nullptr) window->SetCaption(kBusySpinner, QStringLiteral(" "));
        SetTimer(kSpinnerDelayClock, kSpinnerPauseMs);
        SetTimer(kSpinnerClock, 0);
    }
}

void OnSpinnerDelayTimer() {
    SetTimer(kSpinnerClock, kSpinnerFrameMs);
    // The pause clock stops itself, so it fires once per round.
    SetTimer(kSpinnerDelayClock, 0);
}

}  // namespace player
