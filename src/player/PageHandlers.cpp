/*
 * Binds the page bar, the spinner clocks, and the menu and title-strip commands to the main
 * window's units by name and event. It then paints the spinner's frames and colours the page
 * labels once. Every handler bound here is a plain function that takes no arguments.
 */
#include "player/PageHandlers.h"

#include "player/BusySpinner.h"
#include "player/MainMenus.h"
#include "player/MainPages.h"
#include "player/MainUnitNames.h"
#include "runtime/UnitWindow.h"

namespace player {

void ConnectPageHandlers(runtime::UnitWindow& window) {
    using runtime::EventArgs;
    using runtime::UnitEvent;
    // Wraps a no-argument handler so it fits the window's event callback. The event's arguments
    // are dropped, and the reference to window is used only within this call.
    auto on = [&window](const QString& unit, UnitEvent event, void (*handler)()) {
        window.On(unit, event, [handler](const EventArgs&) { handler(); });
    };
    on(kMinePageLabel, UnitEvent::LeftDown, &OnMyTabClicked);
    on(kLyricsPageLabel, UnitEvent::LeftDown, &OnLyricsTabClick);
    on(kSettingsPageLabel, UnitEvent::LeftDown, &OnSettingsTabClicked);
    on(kLibraryPageLabel, UnitEvent::LeftDown, &OnLibraryTabClick);
    on(kRadioPageLabel, UnitEvent::LeftDown, &OnRadioTabClicked);
    on(kMvPageLabel, UnitEvent::LeftDown, &OnMvTabClick);
    on(kPages, UnitEvent::PageChanged, &OnMainTabChanged);
    on(kPageSlideClock, UnitEvent::Tick, &OnTabIndicatorTimer);

    on(kSpinnerClock, UnitEvent::Tick, &OnBusySpinnerTick);
    on(kSpinnerDelayClock, UnitEvent::Tick, &OnSpinnerDelayTimer);
    // The spinner's frames are drawn once here, and only when the unit exists.
    if (QWidget* spinner = window.Widget(kBusySpinner)) PaintSpinnerFrames(*spinner);

    on(kDesktopLyricsButton, UnitEvent::Click, &OnLyricsButtonClick);
    on(kDesktopLyricsCheck, UnitEvent::Changed, &OnDesktopLyricsCheck);
    on(kCopyNameItem, UnitEvent::Click, &OnMenuCopySongName);
    on(kLocateFileItem, UnitEvent::Click, &OnMenuLocateFile);
    on(kDownloadItem, UnitEvent::Click, &OnMenuDownloadSong);
    on(kDownloadButton, UnitEvent::Click, &OnDownloadButtonClick);
    on(kUpdateLabel, UnitEvent::LeftDown, &OnUpdateLabelClick);
    on(kSkinLabel, UnitEvent::LeftDown, &OnSkinLabelClicked);
    on(kCloseButton, UnitEvent::Click, &OnCloseButtonClick);
    on(kMinimiseButton, UnitEvent::Click, &OnMainMinimise);
    on(kTitleBarLabel, UnitEvent::LeftDown, &OnTitleDrag);

    // Colours the labels for the page shown at start, before any label is clicked.
    HighlightPageLabel();
}

}  // namespace player
