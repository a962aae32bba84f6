/*
 * Looks up the main window by name on every call and reads or changes one of its units. Each
 * helper does nothing, or returns nullptr, false or 0, when the window or the unit is missing.
 */
#include "player/MainUnits.h"

#include <QAbstractSlider>
#include <QWidget>

#include "runtime/UnitWindow.h"
#include "runtime/Units.h"
#include "player/MainUnitNames.h"

namespace player {

runtime::UnitWindow* MainUnits() { return runtime::FindWindow(kMainWindowName); }

void SetTimer(const QString& timer, int ms) {
    if (runtime::UnitWindow* window = MainUnits())
        if (runtime::UnitTimer* unit = window->Timer(timer)) unit->SetInterval(ms);
}

bool TimerRunning(const QString& timer) {
    runtime::UnitWindow* window = MainUnits();
    runtime::UnitTimer* unit = window ? window->Timer(timer) : nullptr;
    return unit != nullptr && unit->IsRunning();
}

QAbstractSlider* TrackBar(const QString& unit) {
    runtime::UnitWindow* window = MainUnits();
    return window ? window->Get<QAbstractSlider>(unit) : nullptr;
}

void SetUnitLeft(const QString& unit, int left) {
    runtime::UnitWindow* window = MainUnits();
    // Only the left edge moves; the top stays at the widget's current y.
    if (QWidget* widget = window ? window->Widget(unit) : nullptr) widget->move(left, widget->y());
}

void SetUnitWidth(const QString& unit, int width) {
    runtime::UnitWindow* window = MainUnits();
    if (QWidget* widget = window ? window->Widget(unit) : nullptr) widget->resize(width, widget->height());
}

int UnitLeft(const QString& unit) {
    runtime::UnitWindow* window = MainUnits();
    QWidget* widget = window ? window->Widget(unit) : nullptr;
    // Returns 0 for a missing unit, and the underline slide takes that as its starting edge.
    return widget ? widget->x() : 0;
}

}  // namespace player
