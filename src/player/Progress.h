// The play clock and the progress and volume controls of the main window:
// elapsed time, the progress knob and fill, the end-of-song advance, seeks
// by dragging the knob or clicking the track, the volume knob, and the
// volume fade after a change of song.
//
// Knobs are image buttons moved by 10 ms drag timers that follow the
// pointer; pointer positions are window x coordinates.
#pragma once

namespace player {

void OnPlayClockTick();

void OnProgressKnobDown();
void OnProgressDragTimer(int pointerX);
void OnProgressKnobUp();
// A click at window x on the track 透明标签5.
void OnProgressBarClick(int x);
void OnProgressTrackChanged(int value);

void OnVolumeKnobDown();
void OnVolumeDragTimer(int pointerX);
void OnVolumeKnobUp();
void OnVolumeBarChanged(int value);

// The volume of the knob: 音量条 and the fill 音量白条 follow 音量钮, and
// the engine's volume of gPlayback.stream is set to it (not with toStream false: a
// fade-in is about to bring the stream up).
void ApplyKnobVolume(bool toStream = true);
// The volume the track bar 音量条 holds (0..100).
int BarVolume();
// Sets the player's volume (clamped to 0..100) from outside the volume
// track (the tray panel's strip, a desktop media control): the knob 音量钮
// and the fill 音量白条 move to it, so that the next song starts at it, and
// the bar 音量条, whose change handler sets the engine's volume.
void SetPlayerVolume(int volume);

// mode 1 fades gPlayback.stream in from 0 to the bar's volume over 500 ms (50 steps
// of a 10 ms timer); mode 2 fades it out over 30 steps of 1 ms. Other modes
// do nothing. A new fade replaces one under way. Never blocks.
void FadeVolume(int mode);
bool FadeRunning();
// One step of the fade (the fade timer's tick).
void OnFadeTick();

// Resets the progress display to the start (knob, fill, track bar, the
// elapsed time "00:00").
void ResetProgress();

// The pointer's x in the main window.
int PointerX();

}  // namespace player
