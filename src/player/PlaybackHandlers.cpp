#include "player/PlaybackHandlers.h"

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
    auto on = [&window](const char* unit, UnitEvent event, void (*handler)()) {
        window.On(QString::fromUtf8(unit), event, [handler](const EventArgs&) { handler(); });
    };
    on("播放列表框", UnitEvent::DoubleClick, &OnPlaylistDoubleClick);
    on("播放此音乐", UnitEvent::Click, &OnMenuPlayThis);
    on("播放暂停", UnitEvent::Click, &OnPlayPauseClick);
    on("播放暂停按钮", UnitEvent::Click, &TogglePlayPause);
    on("下一曲按钮1", UnitEvent::Click, &OnNextButtonClick);
    on("上一曲按钮", UnitEvent::Click, &PlayPrevious);
    on("循环", UnitEvent::Click, &OnLoopButtonClick);
    on("单曲循环", UnitEvent::Click, &OnMenuSingleRepeat);
    on("列表循环", UnitEvent::Click, &OnMenuListLoop);
    on("随机播放", UnitEvent::Click, &OnMenuRandomPlay);

    on("播放时钟", UnitEvent::Tick, &OnPlayClockTick);
    on("进度钮", UnitEvent::LeftDown, &OnProgressKnobDown);
    on("进度钮", UnitEvent::LeftUp, &OnProgressKnobUp);
    on("进度调节", UnitEvent::Tick, [] { OnProgressDragTimer(PointerX()); });
    window.On(QStringLiteral("透明标签5"), UnitEvent::LeftDown, [&window](const EventArgs& args) {
        QWidget* track = window.Widget(QStringLiteral("透明标签5"));
        OnProgressBarClick(args.x + (track ? track->x() : 0));
    });
    window.On(QStringLiteral("进度条"), UnitEvent::Changed,
              [](const EventArgs& args) { OnProgressTrackChanged(args.index); });
    on("音量钮", UnitEvent::LeftDown, &OnVolumeKnobDown);
    on("音量钮", UnitEvent::LeftUp, &OnVolumeKnobUp);
    on("音量钮控制", UnitEvent::Tick, [] { OnVolumeDragTimer(PointerX()); });
    window.On(QStringLiteral("音量条"), UnitEvent::Changed, [](const EventArgs& args) { OnVolumeBarChanged(args.index); });

    on("频谱时钟", UnitEvent::Tick, &OnSpectrumTimer);
    on("可视开", UnitEvent::Click, &OnSpectrumToggle);
    WatchSpectrumVisibility(window);
    DressSpectrumBoard(window);

    if (runtime::ListView* list = window.List(QStringLiteral("播放列表框"))) WatchUnavailableRows(*list);
    ShowPlayPauseLook(false);
    ApplyKnobVolume();
}

}  // namespace player
