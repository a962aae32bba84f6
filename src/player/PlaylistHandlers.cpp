#include "player/PlaylistHandlers.h"

#include "player/AddFiles.h"
#include "player/Playlist.h"
#include "player/PlaylistCommands.h"
#include "player/SettingsPage.h"
#include "player/Startup.h"
#include "runtime/DesktopServices.h"
#include "runtime/UnitWindow.h"

namespace player {

void ConnectPlaylistHandlers(runtime::UnitWindow& window)
{
    using runtime::EventArgs;
    using runtime::UnitEvent;
    SetPlaylistWindow(&window);
    auto on = [&window](const char* unit, UnitEvent event, void (*handler)()) {
        window.On(QString::fromUtf8(unit), event, [handler](const EventArgs&) { handler(); });
    };
    window.On(window.objectName(), UnitEvent::Created, [&window](const EventArgs&) { OnMainWindowCreated(window); });
    on("MainWindow", UnitEvent::AboutToDestroy, &OnMainWindowDestroy);

    on("播放列表框", UnitEvent::RightClick, &OnPlaylistRightClick);
    on("移除选中", UnitEvent::Click, &OnMenuRemoveSelected);
    on("去除重复", UnitEvent::Click, &OnMenuRemoveDuplicates);
    on("移除所有", UnitEvent::Click, &OnMenuRemoveAll);
    on("物理删除", UnitEvent::Click, &OnMenuDeleteFile);

    window.On(QStringLiteral("拖放对象1"), UnitEvent::FileDropped,
              [](const EventArgs& args) { OnFilesDroppedOnPlayer(runtime::PathFromQString(args.path)); });
    on("透明标签7", UnitEvent::LeftDown, &OnAddButtonDown);
    on("添加文件", UnitEvent::Click, &OnMenuAddFiles);
    on("添加目录", UnitEvent::Click, &OnMenuAddFolder);

    on("组合框1", UnitEvent::Changed, &OnSearchSourceChanged);
    on("透明标签15", UnitEvent::LeftDown, &OnLyricFontClicked);
    on("页面效果", UnitEvent::Click, &OnPageEffectsToggle);
    on("总是提醒", UnitEvent::Click, &OnToggleLocationReminder);
    on("更改目录", UnitEvent::Click, &OnChangeDownloadFolderMain);
}

}  // namespace player
