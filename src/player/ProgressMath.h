// Arithmetic of the progress track and the volume track of the main window:
// where the knobs stand, where a click or a drag seeks to, and when a song
// has ended. Positions and lengths are 64-bit bytes throughout; a song
// shorter than a second or of unknown length never divides by zero.
#pragma once

#include <cstdint>
#include <string>

namespace player {

// Progress track: 900 pixels; the knob's left edge runs 0..900 and rests at
// -2 at the start; a drag holds it within -2..887.
constexpr int kProgressTrackWidth = 900;
constexpr int kProgressKnobStart = -2;
constexpr int kProgressKnobDragMax = 887;

// Volume track: the knob's left edge runs 759..859, the volume is the edge
// minus 759 (0..100).
constexpr int kVolumeKnobMin = 759;
constexpr int kVolumeKnobMax = 859;

// Knob pixels per second of a song of that many whole seconds; 0 for a song
// shorter than one second or of unknown (negative) length.
double PixelsPerSecond(int64_t wholeSeconds);

// The knob's left edge after `elapsedSeconds`: whole seconds times the
// pixels per second, truncated, within 0..900.
int ProgressKnobLeft(int64_t elapsedSeconds, double pixelsPerSecond);

// The second a knob edge (or a click) at x stands for; the start when the
// length is not known yet.
double SecondsAtKnob(double x, double pixelsPerSecond);

// The knob edge while dragged to x: -2 at or before the start, 887 at most.
int DraggedProgressKnob(int x);

// "mm:ss" of whole seconds, minutes not limited to 59.
std::string ElapsedText(int64_t seconds);

// The track bar that carries the position holds ints: positions and lengths
// are shifted right by this many bits so that the length fits.
int TrackBarShift(int64_t length);

// The engine's word on the end: a stream that stopped by itself (state 0,
// also a stream that could not be opened), or a position at or past a known
// length.
bool SongHasEnded(int activeState, int64_t position, int64_t length);

struct VolumeDrag {
    int knobLeft = kVolumeKnobMin;
    int volume = 0;         // 0..100
    bool dragEnds = false;  // dragged past the left end: the drag stops there
};

// The volume knob dragged so that its left edge is at x.
VolumeDrag DragVolumeKnob(int x);

// Volume of a knob edge, within 0..100.
int VolumeAtKnob(int knobLeft);

// One step of the fade-in: volume at step i of `steps` towards `target`.
int FadeInVolume(int target, int step, int steps);

}  // namespace player
