#include "app/ProgramMain.h"

#include "state/Globals.h"
#include "app/MainWindow.h"
#include "app/ModuleInit.h"
#include "app/QuitSignals.h"
#include "base/Log.h"
#include "base/Memory.h"
#include "base/Threads.h"
#include "desktop/LyricClock.h"
#include "desktop/WindowPlatform.h"
#include "player/GdiImage.h"
#include "player/PageHandlers.h"
#include "player/PlaybackHandlers.h"
#include "player/PlaylistHandlers.h"
#include "player/SearchPage.h"
#include "player/SongMedia.h"
#include "runtime/Logging.h"
#include "runtime/Process.h"
#include "runtime/Workers.h"
#include "windows/EffectsWindow.h"
#include "windows/MiniPlayer.h"
#include "windows/TagEditorWindow.h"
#include "windows/TrayPanel.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <chrono>
#include <cstdlib>

namespace {

// The main window of the running program, for an end that comes from
// inside its message loop.
QPointer<MainWindow> gRunningWindow;

// The end of the program once its state is saved: workers still running
// are asked to stop and joined before the globals they may read go. In a
// quit the wait ends at the quit's deadline. False when some worker still
// runs then: the globals stay for it. Runs once.
bool ExitRoutine() {
    if (!GlobalsBuilt()) return true;
    if (!base::StopAllThreads(runtime::kWorkerStopWaitMs)) {
        base::log::Warning("app") << "workers still run at exit: the globals stay for them";
        return false;
    }
    DestroyAllGlobals();
    return true;
}

// The process ends through exit() rather than by returning from
// RunProgram: Qt's X11 layer does so when the connection to the display
// breaks, a library may give up so, and main's return ends here too. That
// end is a quit like the others: its deadline counts from now (an earlier
// one stays); coming from inside the message loop, the main window's exit
// handlers save the state first (raised, not by closing the window: the
// window system may be gone); and workers that have not ended by the
// deadline end with the process here, before the static objects they may
// read are destroyed.
void OnProcessExit(int status, void*) {
    if (!GlobalsBuilt()) return;
    // From a worker while the UI thread runs on: nothing may be destroyed
    // under the UI thread, and its exit handlers cannot run here.
    if (runtime::InMessageLoop() && !runtime::OnUiThread()) runtime::EndProcessNow(status);
    base::SetQuitDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(runtime::kQuitWorkerWaitMs));
    if (gRunningWindow && runtime::InMessageLoop() && !runtime::ExitRequested())
        gRunningWindow->Raise(gRunningWindow->objectName(), runtime::UnitEvent::AboutToDestroy);
    if (!ExitRoutine()) runtime::EndProcessNow(status);
}

bool gEndAtOnceWhenWorkersLinger = false;

void RegisterExitRoutine() {
    // Exit handlers and the destructors of static objects run in the
    // reverse order of their registration and construction: the routine is
    // registered once the globals are built and again once the main window
    // is loaded, so that it runs before the static objects of the start go.
    // It does its work only once.
    static int registrations = 0;
    if (registrations < 2 && on_exit(&OnProcessExit, nullptr) == 0) ++registrations;
}

}  // namespace

// The artwork is compiled into this static library; its resources must be
// registered by name (outside any namespace).
static void InitResources() { Q_INIT_RESOURCE(assets); }

int RunProgram(const std::function<void(MainWindow&)>& loaded) {
    InitResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zarvo/logo.svg")));
    // Waits are bounded by their own limits until this run quits.
    base::ClearQuitDeadline();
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
        // The loop may be ended otherwise than by the quit request (a
        // QCoreApplication::quit, a session manager's end of the session):
        // the window is then closed as the user closes it, so that its exit
        // handlers save the state and the quit's deadline counts from there.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &window, [&window] {
            if (!runtime::ExitRequested()) window.close();
        });
        window.Load();
        gRunningWindow = &window;
        RegisterExitRoutine();
        if (loaded) loaded(window);
        code = runtime::RunMessageLoop();
        gRunningWindow = nullptr;
        // The exit handlers saved the state files. A worker still downloading
        // or parsing is asked to stop; one that does not stop soon is left
        // behind rather than waited for. The quit has one deadline, counted
        // from its request: every wait from here on (this one, the owners'
        // as their windows go, the exit routine's) ends by it.
        base::SetQuitDeadline(runtime::LastExitRequestTime() + std::chrono::milliseconds(runtime::kQuitWorkerWaitMs));
        if (!base::StopAllThreads(runtime::kQuitWorkerWaitMs) && gEndAtOnceWhenWorkersLinger)
            runtime::EndProcessNow(code);
    }
    ExitRoutine();
    return code;
}

void EndAtOnceWhenWorkersLinger() { gEndAtOnceWhenWorkersLinger = true; }

namespace {

// Texts of the file dialog's type column that Qt's Chinese catalogue lacks.
class FileTypeTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        if (qstrcmp(source, "Folder") == 0) return QStringLiteral("文件夹");
        if (qstrcmp(source, "Drive") == 0) return QStringLiteral("驱动器");
        return {};
    }
};

}  // namespace

bool InstallChineseQtTranslations() {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // Dates, and the file types the MIME database describes, in Chinese too.
    QLocale::setDefault(chinese);
    QCoreApplication::installTranslator(new FileTypeTranslator(qApp));
    auto* translator = new QTranslator(qApp);
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

int ProgramMain(int argc, char** argv) {
    base::ReturnLargeBlocksAtOnce();
    AllowLargestPictures();
    EndAtOnceWhenWorkersLinger();
    // A termination request before the window exists is kept and acted on
    // as soon as the message loop runs.
    InstallQuitSignalHandlers();
    // The windows need positions, stacking and masks: X11 where the session
    // offers it, unless the user chose a platform.
    const bool choseX11 = desktop::ChooseWindowPlatform();
    const bool choseTransfer = desktop::ChooseImageTransfer();
    QApplication app(argc, argv);
    if (choseX11) desktop::ForgetChosenPlatform();
    if (choseTransfer) desktop::ForgetImageTransfer();
    runtime::RouteQtLogging();
    QApplication::setApplicationName(QStringLiteral("zarvo"));
    // No display name: Qt would append it to every window title.
    InstallChineseQtTranslations();
    QGuiApplication::setDesktopFileName(QStringLiteral("zarvo"));
    // Hidden to the tray the program keeps running without a window.
    QApplication::setQuitOnLastWindowClosed(false);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    player::SetOnlineLookups(true);
    return RunProgram();
}
