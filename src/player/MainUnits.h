// Reaching the units of the main window from the playback routines, which
// (like the rest of the player) act on the one main window.
#pragma once

#include <QString>

class QAbstractSlider;
class QWidget;

namespace runtime {
class UnitWindow;
class UnitTimer;
}  // namespace runtime

namespace player {

// The live main window, or nullptr before it exists and after it closed.
runtime::UnitWindow* MainUnits();

// Sets a timer unit of the main window: 0 stops it.
void SetTimer(const QString& timer, int ms);
bool TimerRunning(const QString& timer);

// A track bar unit (value carrier) of the main window, or nullptr.
QAbstractSlider* TrackBar(const QString& unit);

// Moves a unit's left edge, or sets its width, keeping the rest.
void SetUnitLeft(const QString& unit, int left);
void SetUnitWidth(const QString& unit, int width);
int UnitLeft(const QString& unit);

}  // namespace player
