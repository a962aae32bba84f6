// Start-up and shutdown of the main window: single instance, theme and
// settings, the audio engine, codec add-ons and the play list; at the end
// the workers and the engine stop and the current entry is kept.
#pragma once

class QWidget;

namespace runtime {
class UnitWindow;
}

namespace player {

void OnMainWindowCreated(runtime::UnitWindow& window);
void OnMainWindowDestroy();

// Label, underline and progress-bar colours from the theme globals.
void ApplyThemeColours(runtime::UnitWindow& window);
// Plugins/cod_*.dll of the program folder, each offered to the engine.
void LoadCodecPlugins();
// The taskbar's previous, play/pause and next buttons act on the player;
// media controls show and raise the window.
void ConnectTaskbarButtons(QWidget& window);

}  // namespace player
