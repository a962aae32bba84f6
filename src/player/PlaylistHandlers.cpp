/*
 * Binds the main window's unit events to the play-list, add-file and settings handlers. The
 * play-list window is registered first so every play-list routine can find its view. Most bindings
 * go through a wrapper that discards the event arguments and calls a plain function. File drops
 * are the exception: they pass the dropped path on.
 */
#include "player/PlaylistHandlers.h"

#include "player/AddFiles.h"
#include "player/MainUnitNames.h"
#include "player/Playlist.h"
#include "player/PlaylistCommands.h"
#include "player/SettingsPage.h"
#include "player/Startup.h"
#include "runtime/DesktopServices.h"
#include "runtime/UnitWindow.h"

namespace player {

void ConnectPlaylistHandlers(runtime::UnitWindow& window) {
    using runtime::EventArgs;
    using runtime::UnitEvent;
    // Must come before any handler can run, since the play-list routines look up the view through
    // this window.
    SetPlaylistWindow(&window);
    // Turns a no-argument handler into the window's event callback type.
    auto on = [&window](const QString& unit, UnitEvent event, void (*handler)()) {
        window.On(unit, event, [handler](const EventArgs&) { handler(); });
    };
    window.On(window.objectName(), UnitEvent::Created, [&window](const EventArgs&) { OnMainWindowCreated(window); });
    on(kMainWindowName, UnitEvent::AboutToDestroy, &OnMainWindowDestroy);

    on(kPlaylist, UnitEvent::RightClick, &OnPlaylistRightClick);
    // Connected once, here, to the menu's aboutToHide; nothing is connected if the window has no
    // such menu.
    ForgetMenuRowOnceClosed(window);
    on(kRemoveSelectedItem, UnitEvent::Click, &OnMenuRemoveSelected);
    on(kRemoveDuplicatesItem, UnitEvent::Click, &OnMenuRemoveDuplicates);
    on(kRemoveAllItem, UnitEvent::Click, &OnMenuRemoveAll);
    on(kDeleteFileItem, UnitEvent::Click, &OnMenuDeleteFile);

    // The one handler that uses its event arguments: the dropped path is converted from QString
    // and passed on.
    window.On(kDropTarget, UnitEvent::FileDropped,
              [](const EventArgs& args) { OnFilesDroppedOnPlayer(runtime::PathFromQString(args.path)); });
    on(kAddMusicLabel, UnitEvent::LeftDown, &OnAddButtonDown);
    on(kAddFilesItem, UnitEvent::Click, &OnMenuAddFiles);
    on(kAddFolderItem, UnitEvent::Click, &OnMenuAddFolder);

    on(kEngineCombo, UnitEvent::Changed, &OnSearchSourceChanged);
    on(kChangeFontLabel, UnitEvent::LeftDown, &OnLyricFontClicked);
    on(kPageEffectsSwitch, UnitEvent::Click, &OnPageEffectsToggle);
    on(kDownloadRemindSwitch, UnitEvent::Click, &OnToggleLocationReminder);
    on(kChangeFolderButton, UnitEvent::Click, &OnChangeDownloadFolderMain);
}

}  // namespace player
