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
#include <QTranslator>

#include <chrono>
#include <cstdlib>

namespace {

void ExitRoutine() {
    // Once only: the orderly path runs it, and it is registered for exit().
    if (!GlobalsBuilt()) return;
    // Workers still running are asked to stop and joined before the
    // globals they may read go. In a quit the wait ends at the quit's
    // deadline; a worker still running then keeps the globals it may read.
    if (!base::StopAllThreads(runtime::kWorkerStopWaitMs)) {
        base::log::Warning("app") << "workers still run at exit: the globals stay for them";
        return;
    }
    DestroyAllGlobals();
}

bool gEndAtOnceWhenWorkersLinger = false;

void RegisterExitRoutine() {
    // Runs if the process ends through exit() anywhere; the orderly paths
    // below run it themselves, and it runs only once.
    static const bool registered = std::atexit(&ExitRoutine) == 0;
    (void)registered;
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
        window.Load();
        if (loaded) loaded(window);
        code = runtime::RunMessageLoop();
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
