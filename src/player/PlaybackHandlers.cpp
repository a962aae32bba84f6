#include "player/PlaybackHandlers.h"

#include "player/MainUnitNames.h"
#include "player/Playback.h"
#include "player/PlaybackView.h"
#include "player/Progress.h"
#include "player/Spectrum.h"
#include "runtime/ListView.h"
#include "runtime/UnitWindow.h"

namespace player {

void ConnectPlaybackHandlers(runtime::UnitWindow& window) {
    using runtime::EventArgs;
    using runtime::UnitEvent;
    auto on = [&window](const QString& unit, UnitEvent event, void (*handler)()) {
        window.On(unit, event, [handler](const EventArgs&) { handler(); });
    };
    on(kPlaylist, UnitEvent::DoubleClick, &OnPlaylistDoubleClick);
    on(kPlayThisItem, UnitEvent::Click, &OnMenuPlayThis);
    on(kPlayPauseButton, UnitEvent::Click, &OnPlayPauseClick);
    on(kPlayStateButton, UnitEvent::Click, &TogglePlayPause);
    on(kNextButton, UnitEvent::Click, &OnNextButtonClick);
    on(kPrevButton, UnitEvent::Click, &PlayPrevious);
    on(kModeButton, UnitEvent::Click, &OnLoopButtonClick);
    on(kSingleRepeatItem, UnitEvent::Click, &OnMenuSingleRepeat);
    on(kListLoopItem, UnitEvent::Click, &OnMenuListLoop);
    on(kShuffleItem, UnitEvent::Click, &OnMenuRandomPlay);

    on(kPlayClock, UnitEvent::Tick, &OnPlayClockTick);
    on(kProgressKnob, UnitEvent::LeftDown, &OnProgressKnobDown);
    on(kProgressKnob, UnitEvent::LeftUp, &OnProgressKnobUp);
    on(kProgressDragClock, UnitEvent::Tick, [] { OnProgressDragTimer(PointerX()); });
    window.On(kProgressTrack, UnitEvent::LeftDown, [&window](const EventArgs& args) {
        QWidget* track = window.Widget(kProgressTrack);
        OnProgressBarClick(args.x + (track ? track->x() : 0));
    });
    window.On(kProgressBar, UnitEvent::Changed, [](const EventArgs& args) { OnProgressTrackChanged(args.index); });
    on(kVolumeKnob, UnitEvent::LeftDown, &OnVolumeKnobDown);
    on(kVolumeKnob, UnitEvent::LeftUp, &OnVolumeKnobUp);
    on(kVolumeDragClock, UnitEvent::Tick, [] { OnVolumeDragTimer(PointerX()); });
    window.On(kVolumeBar, UnitEvent::Changed, [](const EventArgs& args) { OnVolumeBarChanged(args.index); });

    on(kSpectrumClock, UnitEvent::Tick, &OnSpectrumTimer);
    on(kSpectrumSwitch, UnitEvent::Click, &OnSpectrumToggle);
    WatchSpectrumVisibility(window);
    DressSpectrumBoard(window);

    if (runtime::ListView* list = window.List(kPlaylist)) WatchUnavailableRows(*list);
    ShowPlayPauseLook(false);
    ApplyKnobVolume();
}

}  // namespace player
