/*
 * Drives the main window's progress and volume controls from shared playback fields. Each play
 * clock tick reads the stream's position and length from the audio engine, draws the elapsed time,
 * track bar, knob and fill, then checks for the song's end or a lost output. Knob drags follow the
 * pointer on 10 ms timers; releasing the knob or clicking the track seeks. gPlayback.trackShift,
 * progressUpdating and pixelsPerSecond are written while drawing and read by the seek and bar
 * handlers, and one shared timer ramps the stream's volume in or out.
 */
#include "player/Progress.h"

#include <QAbstractSlider>
#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "state/Globals.h"
#include "audio/AudioEngine.h"
#include "desktop/Taskbar.h"
#include "player/LyricPage.h"
#include "player/MainUnitNames.h"
#include "player/MainUnits.h"
#include "player/Playback.h"
#include "player/ProgressMath.h"
#include "runtime/UnitWindow.h"

namespace player {

namespace {

int UnitWidth(const QString& unit) {
    runtime::UnitWindow* window = MainUnits();
    QWidget* widget = window ? window->Widget(unit) : nullptr;
    return widget ? widget->width() : 0;
}

// The fill ends two pixels past the knob's left edge, so at the resting edge of -2 it is 0 wide.
void SetKnob(int left) {
    SetUnitLeft(kProgressKnob, left);
    SetUnitWidth(kProgressFill, left + 2);
}

// Writes the track bar without seeking.
void WriteTrackBar(int64_t position, int64_t length) {
    QAbstractSlider* bar = TrackBar(kProgressBar);
    if (bar == nullptr) return;
    // Example: a length of 3,000,000,000 bytes exceeds INT_MAX, so the shift is 1 and the bar's
    // maximum becomes 1,500,000,000; OnProgressTrackChanged shifts back by the same count.
    gPlayback.trackShift = TrackBarShift(length);
    // The flag makes OnProgressTrackChanged ignore this change; without it each clock tick would
    // seek the stream to where it already is and start a fade-in.
    gPlayback.progressUpdating = true;
    bar->setMaximum(static_cast<int>(std::max<int64_t>(length, 0) >> gPlayback.trackShift));
    bar->setValue(static_cast<int>(std::max<int64_t>(position, 0) >> gPlayback.trackShift));
    gPlayback.progressUpdating = false;
    desktop::SetTaskbarProgress(bar->window(), bar->value(), bar->maximum());
}

// State of the one volume fade: mode 0 is idle, 1 fades in, 2 fades out; step counts the ticks
// taken. The QPointer reads null once the timer is deleted with its window.
struct Fade {
    QPointer<QTimer> timer;
    int mode = 0;
    int step = 0;
};

Fade& TheFade() {
    static Fade fade;
    return fade;
}

// The elapsed time, the track bar, the knob and the fill for the stream's
// position; the song length read on the way.
int64_t ShowPlayPosition(runtime::UnitWindow& window) {
    const int64_t position = gObjects.audio->GetPosition(gPlayback.stream);
    const int64_t length = gObjects.audio->GetLengthBytes(gPlayback.stream);
    gPlayback.playPosition = position;
    const int64_t elapsed =
        position > 0 ? static_cast<int64_t>(std::trunc(gObjects.audio->BytesToSeconds(gPlayback.stream, position))) : 0;
    window.SetCaption(kTimeLabel, QString::fromStdString(ElapsedText(elapsed)));
    WriteTrackBar(position, length);

    const int64_t wholeSeconds =
        length > 0 ? static_cast<int64_t>(std::trunc(gObjects.audio->BytesToSeconds(gPlayback.stream, length))) : 0;
    // Example: a 180-second song gives 900 / 180 = 5 pixels per second, so at 37 seconds the
    // knob's edge is at 185.
    gPlayback.pixelsPerSecond = PixelsPerSecond(wholeSeconds);
    SetKnob(ProgressKnobLeft(elapsed, gPlayback.pixelsPerSecond));
    return length;
}

// A seek shows the new place at once, also while paused, when the play
// clock is not there to show it.
void SeekToSeconds(double seconds) {
    if (!gObjects.audio) return;
    gObjects.audio->SetPosition(gPlayback.stream, gObjects.audio->SecondsToBytes(gPlayback.stream, seconds));
    desktop::ShowTaskbarSeek();
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr || gObjects.audio->IsActive(gPlayback.stream) == 0) return;
    ShowPlayPosition(*window);
    ShowLyricPage();
}

}  // namespace

void OnPlayClockTick() {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr || !gObjects.audio) return;
    const int64_t length = ShowPlayPosition(*window);
    // The end is checked first, so an ended song advances even when the output was lost on the
    // same tick; SongHasEnded is also true for an inactive stream.
    if (SongHasEnded(gObjects.audio->IsActive(gPlayback.stream), gObjects.audio->GetPosition(gPlayback.stream),
                     length)) {
        OnSongEnded(gPlayback.stream);
    } else if (gObjects.audio->OutputLost()) {
        OnOutputLost();
    }
}

void ResetProgress() {
    WriteTrackBar(0, gObjects.audio ? std::max<int64_t>(gObjects.audio->GetLengthBytes(gPlayback.stream), 0) : 0);
    SetKnob(kProgressKnobStart);
    // A song that starts is at its start: the lyrics page drawn for it at
    // once must not take the time the last song had reached.
    if (runtime::UnitWindow* window = MainUnits())
        window->SetCaption(kTimeLabel, QString::fromStdString(ElapsedText(0)));
}

void OnProgressKnobDown() { SetTimer(kProgressDragClock, 10); }

// The knob's left edge goes the knob's width left of the pointer, held within -2..887.
void OnProgressDragTimer(int pointerX) { SetKnob(DraggedProgressKnob(pointerX - UnitWidth(kProgressKnob))); }

void OnProgressKnobUp() {
    SetTimer(kProgressDragClock, 0);
    // The timer stops before the seek so no later tick moves the knob again. Example: an edge at
    // 450 with 5 pixels per second seeks to 90 seconds.
    SeekToSeconds(SecondsAtKnob(UnitLeft(kProgressKnob), gPlayback.pixelsPerSecond));
}

void OnProgressBarClick(int x) {
    // With the length unknown (0 pixels per second) a click seeks to the start.
    SeekToSeconds(SecondsAtKnob(x - UnitWidth(kProgressKnob), gPlayback.pixelsPerSecond));
}

void OnProgressTrackChanged(int value) {
    if (!gObjects.audio || gObjects.audio->IsActive(gPlayback.stream) == 0) return;
    // Values written by WriteTrackBar arrive here too and must not seek; a user's value is shifted
    // back to bytes by the same bit count.
    if (gPlayback.progressUpdating) return;
    gObjects.audio->SetPosition(gPlayback.stream, static_cast<int64_t>(value) << gPlayback.trackShift);
    desktop::ShowTaskbarSeek();
    if (!gPlayback.stopped) FadeVolume(1);
}

void OnVolumeKnobDown() { SetTimer(kVolumeDragClock, 10); }

void OnVolumeDragTimer(int pointerX) {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr) return;
    // Half the knob's width is taken off so the knob centres on the pointer. Example: an edge of
    // 800 gives volume 41.
    VolumeDrag drag = DragVolumeKnob(pointerX - UnitWidth(kVolumeKnob) / 2);
    SetUnitLeft(kVolumeKnob, drag.knobLeft);
    if (drag.dragEnds) SetTimer(kVolumeDragClock, 0);
    // The engine's volume follows through the bar's change handler.
    if (QAbstractSlider* bar = TrackBar(kVolumeBar)) bar->setValue(drag.volume);
    SetUnitWidth(kVolumeFill, drag.volume);
    if (QWidget* label = window->Widget(kVolumeBubble)) {
        label->setVisible(true);
        label->raise();
        label->move(drag.knobLeft - label->width() / 2 + 8, label->y());
    }
}

void OnVolumeKnobUp() {
    SetTimer(kVolumeDragClock, 0);
    if (runtime::UnitWindow* window = MainUnits()) window->SetUnitVisible(kVolumeBubble, false);
}

void OnVolumeBarChanged(int value) {
    if (gObjects.audio) gObjects.audio->SetVolume(gPlayback.stream, value);
    desktop::ShowTaskbarVolume(value);
    if (runtime::UnitWindow* window = MainUnits()) window->SetCaption(kVolumeBubble, QString::number(value));
}

int BarVolume() {
    QAbstractSlider* bar = TrackBar(kVolumeBar);
    return bar ? bar->value() : 0;
}

void SetPlayerVolume(int volume) {
    volume = std::clamp(volume, 0, 100);
    SetUnitLeft(kVolumeKnob, kVolumeKnobMin + volume);
    SetUnitWidth(kVolumeFill, volume);
    if (QAbstractSlider* bar = TrackBar(kVolumeBar)) bar->setValue(volume);
}

void ApplyKnobVolume(bool toStream) {
    const int volume = VolumeAtKnob(UnitLeft(kVolumeKnob));
    if (QAbstractSlider* bar = TrackBar(kVolumeBar)) {
        // Signals are blocked so OnVolumeBarChanged does not run and set the engine's volume; the
        // earlier blocking state is restored, not cleared.
        const bool quiet = bar->blockSignals(true);
        bar->setValue(volume);
        bar->blockSignals(quiet);
    }
    SetUnitWidth(kVolumeFill, volume);
    desktop::ShowTaskbarVolume(volume);
    if (gObjects.audio && toStream) gObjects.audio->SetVolume(gPlayback.stream, volume);
}

void FadeVolume(int mode) {
    if (mode != 1 && mode != 2) return;
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr || !gObjects.audio) return;
    Fade& fade = TheFade();
    // A new timer is made when none exists or the main window was replaced; as the window's child
    // it goes with it.
    if (fade.timer == nullptr || fade.timer->parent() != window) {
        delete fade.timer;
        fade.timer = new QTimer(window);
        QObject::connect(fade.timer, &QTimer::timeout, window, [] { OnFadeTick(); });
    }
    fade.mode = mode;
    fade.step = 0;
    if (mode == 1) gObjects.audio->SetVolume(gPlayback.stream, 0);
    fade.timer->start(mode == 1 ? 10 : 1);
}

bool FadeRunning() { return TheFade().timer != nullptr && TheFade().timer->isActive(); }

void OnFadeTick() {
    Fade& fade = TheFade();
    if (!gObjects.audio || fade.mode == 0) return;
    const int steps = fade.mode == 1 ? 50 : 30;
    ++fade.step;
    // The target is read from the bar on each tick, so a volume change during a fade is followed.
    const int volume = BarVolume();
    const int level = fade.mode == 1
                          ? FadeInVolume(volume, fade.step, steps)
                          : static_cast<int>(std::trunc(volume - volume / static_cast<double>(steps) * fade.step));
    gObjects.audio->SetVolume(gPlayback.stream, level);
    if (fade.step >= steps) {
        fade.mode = 0;
        if (fade.timer) fade.timer->stop();
    }
}

int PointerX() {
    runtime::UnitWindow* window = MainUnits();
    return window ? window->mapFromGlobal(QCursor::pos()).x() : 0;
}

}  // namespace player
