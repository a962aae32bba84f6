// The busy spinner beside the search box: while online work runs, 时钟1
// steps gOnline.spinnerGlyph through the spinner's 122 frames (U+E052 to U+E0CB)
// every 30 ms and shows each in the label 圆圈; after the last frame the
// label goes blank and 时钟2 waits 250 ms before the next round.
#pragma once

#include <QString>

class QWidget;

namespace player {

inline constexpr int kFirstSpinnerGlyph = 0xE052;
inline constexpr int kLastSpinnerGlyph = 0xE0CB;
inline constexpr int kSpinnerFrameMs = 30;
inline constexpr int kSpinnerPauseMs = 250;

// The online work starts and stops the spinner through these. A stop also
// ends the pause between two rounds (else the pause clock would start the
// spinner again) and blanks the label.
void StartBusySpinner();
void StopBusySpinner();

void OnBusySpinnerTick();
void OnSpinnerDelayTimer();

// The text of one 16-bit code unit (a spinner frame is a private-use character).
QString CodePointToText(int code);

// The label shows its frames as a rotating arc painted in code, the arc's
// phase following the frame; any other caption is drawn as nothing.
void PaintSpinnerFrames(QWidget& label);

}  // namespace player
