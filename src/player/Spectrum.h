// The spectrum display on the drawing board 频谱画板: drawn every 30 ms by
// the spectrum clock while a song plays and the switch 可视开 is on. The
// clock rests while the main window is hidden or minimised.
#pragma once

namespace runtime {
class DrawingBoard;
class UnitWindow;
}  // namespace runtime

namespace player {

// One frame of `channel` on `board`: the board's background with a border
// and the bars in `colour` (0x00BBGGRR), `barWidth` pixels wide. A channel
// of 0 or a failed FFT request draws the background only.
void DrawSpectrum(runtime::DrawingBoard& board, int channel, int colour = 0xFFFF, int barWidth = 2);

void OnSpectrumTimer();
void OnSpectrumToggle();

// The switch's picture and gSpectrum.on, without storing the setting (the
// start-up restores it with this).
void ShowSpectrumSwitch(bool on);

// Starts the spectrum clock, or keeps it for later while the main window
// is hidden or minimised.
void StartSpectrumClock();
// Stops it (pause and stop), also when it was kept for later.
void StopSpectrumClock();
// The board shows its background only.
void ClearSpectrumBoard();

// Gives the board its background picture, painted here.
void DressSpectrumBoard(runtime::UnitWindow& window);

// Rests the spectrum clock while the window is hidden or minimised and
// starts it again when the window comes back.
void WatchSpectrumVisibility(runtime::UnitWindow& window);

}  // namespace player
