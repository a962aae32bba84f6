#include "player/PageHandlers.h"

#include "player/BusySpinner.h"
#include "player/MainMenus.h"
#include "player/MainPages.h"
#include "runtime/UnitWindow.h"

namespace player {

void ConnectPageHandlers(runtime::UnitWindow& window)
{
    using runtime::EventArgs;
    using runtime::UnitEvent;
    auto on = [&window](const char* unit, UnitEvent event, void (*handler)()) {
        window.On(QString::fromUtf8(unit), event, [handler](const EventArgs&) { handler(); });
    };
    on("我的", UnitEvent::LeftDown, &OnMyTabClicked);
    on("歌词1", UnitEvent::LeftDown, &OnLyricsTabClick);
    on("设置", UnitEvent::LeftDown, &OnSettingsTabClicked);
    on("曲库", UnitEvent::LeftDown, &OnLibraryTabClick);
    on("电台", UnitEvent::LeftDown, &OnRadioTabClicked);
    on("MV1", UnitEvent::LeftDown, &OnMvTabClick);
    on("选择夹1", UnitEvent::PageChanged, &OnMainTabChanged);
    on("时钟3", UnitEvent::Tick, &OnTabIndicatorTimer);

    on("时钟1", UnitEvent::Tick, &OnBusySpinnerTick);
    on("时钟2", UnitEvent::Tick, &OnSpinnerDelayTimer);
    if (QWidget* spinner = window.Widget(QStringLiteral("圆圈")))
        PaintSpinnerFrames(*spinner);

    on("歌词", UnitEvent::Click, &OnLyricsButtonClick);
    on("选择框1", UnitEvent::Changed, &OnDesktopLyricsCheck);
    on("复制歌名", UnitEvent::Click, &OnMenuCopySongName);
    on("文件定位", UnitEvent::Click, &OnMenuLocateFile);
    on("下载此音乐", UnitEvent::Click, &OnMenuDownloadSong);
    on("图形按钮6", UnitEvent::Click, &OnDownloadButtonClick);
    on("透明标签16", UnitEvent::LeftDown, &OnUpdateLabelClick);
    on("透明标签2", UnitEvent::LeftDown, &OnSkinLabelClicked);
    on("关闭1", UnitEvent::Click, &OnCloseButtonClick);
    on("最小化1", UnitEvent::Click, &OnMainMinimise);
    on("透明标签1", UnitEvent::LeftDown, &OnTitleDrag);

    HighlightPageLabel();
}

}  // namespace player
