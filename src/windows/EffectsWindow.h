// The effects window "均衡器": a ten-band equaliser with one bandwidth for
// all bands, a reverb and an echo, each switched by a check box and reset by
// a button, the balance of the two output channels and a level meter. Every
// effect acts on the song now playing (gPlayback.stream on gObjects.audio); the parameters
// live in gEffects.eqBands, gEffects.eqBandwidth, gEffects.reverb and gEffects.echo. Each change
// is also written to section "效果设置" of the resume file when one is named.
//
// The window opens showing what is applied: the bars at the values the
// effects hold, the balance where it was left, and each check box on while
// its effect is on the playing stream. Effects stay on the stream they were
// put on: the next song starts without them, and the check boxes follow at
// the meter's next tick. The balance stands for the player's output as a
// whole and is carried over to every song until it is moved again.
#pragma once

#include <QString>

namespace runtime {
class UnitWindow;
struct WindowSpec;
}  // namespace runtime

runtime::WindowSpec EffectsWindowSpec();

// Opens the window (or brings the open one forward); modal runs a modal
// loop until it is closed. Returns the window, nullptr once a modal one has
// closed.
runtime::UnitWindow* OpenEffectsWindow(bool modal);
// The open effects window, or nullptr.
runtime::UnitWindow* CurrentEffectsWindow();

// Binds the main window's two links that open it: 透明标签4 (modal) and
// 透明标签8 (not modal).
void ConnectEffectsLinks(runtime::UnitWindow& mainWindow);

// Handlers, on the open window.
void OnEffectsWindowCreated();
void OnEqBandScroll(int band, int position);
void OnEqBandwidthScroll(int position);
void OnEqCheck(bool checked);
void OnEqReset();
void OnReverbMixScroll(int position);
void OnReverbTimeScroll(int position);
void OnReverbHfRatioScroll(int position);
void OnEchoWetDryScroll(int position);
void OnEchoFeedbackScroll(int position);
void OnEchoLeftDelayScroll(int position);
void OnEchoRightDelayScroll(int position);
void OnReverbCheck(bool checked);
void OnEchoCheck(bool checked);
void OnReverbReset();
void OnEchoReset();
void OnBalanceScroll(int position);
void OnBalanceReset();
void OnEqualizerMeterTimer();
void OnEffectsMinimise();
void OnEffectsClose();
void OnEffectsTitleDrag();

// The balance as it stands (percent levels of the left and right channel).
int BalanceLeftLevel();
int BalanceRightLevel();
// Back to both channels at full level and the bar at the centre (tests, and
// a fresh program start).
void ResetBalanceLevels();
