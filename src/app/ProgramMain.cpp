#include "app/ProgramMain.h"

#include "app/Globals.h"
#include "app/MainWindow.h"
#include "app/ModuleInit.h"
#include "app/QuitSignals.h"
#include "desktop/LyricClock.h"
#include "player/PageHandlers.h"
#include "player/PlaybackHandlers.h"
#include "player/PlaylistHandlers.h"
#include "player/SearchPage.h"
#include "player/SongMedia.h"
#include "runtime/Logging.h"
#include "runtime/Process.h"
#include "windows/EffectsWindow.h"
#include "windows/MiniPlayer.h"
#include "windows/TagEditorWindow.h"
#include "windows/TrayPanel.h"

#include <QApplication>
#include <QFont>
#include <QIcon>

#include <cstdlib>

namespace {

void ExitRoutine()
{
    DestroyAllGlobals();
}

void RegisterExitRoutine()
{
    // Runs if the process ends through exit() anywhere; the orderly paths
    // below run it themselves, and it runs only once.
    static const bool registered = std::atexit(&ExitRoutine) == 0;
    (void)registered;
}

} // namespace

// The artwork is compiled into this static library; its resources must be
// registered by name (outside any namespace).
static void InitResources()
{
    Q_INIT_RESOURCE(assets);
}

int RunProgram(const std::function<void(MainWindow&)>& loaded)
{
    InitResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zarvo/logo.svg")));
    ConstructAllGlobals();
    RegisterExitRoutine();
    RunModuleInitialisers();
    int code = 0;
    {
        MainWindow window;
        BindWindowFrameHandlers(window);
        player::ConnectPlaybackHandlers(window);
        player::ConnectPlaylistHandlers(window);
        player::ConnectPageHandlers(window);
        ConnectEffectsLinks(window);
        ConnectTagEditorHandlers(window);
        ConnectTrayEvents(window);
        ConnectMiniPlayerOpener(window);
        desktop::ConnectLyricClock(window);
        player::ConnectSearchHandlers(window);
        CloseOnQuitSignals(window);
        window.Load();
        if (loaded)
            loaded(window);
        code = runtime::RunMessageLoop();
    }
    ExitRoutine();
    return code;
}

int ProgramMain(int argc, char** argv)
{
    // A termination request before the window exists is kept and acted on
    // as soon as the message loop runs.
    InstallQuitSignalHandlers();
    QApplication app(argc, argv);
    runtime::RouteQtLogging();
    QApplication::setApplicationName(QStringLiteral("zarvo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zarvo音乐"));
    QGuiApplication::setDesktopFileName(QStringLiteral("zarvo"));
    // Hidden to the tray the program keeps running without a window.
    QApplication::setQuitOnLastWindowClosed(false);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    player::SetOnlineLookups(true);
    return RunProgram();
}
