/*
 * Checks program start and exit end to end. RunProgram builds the globals, runs the initialisers
 * and shows the main window, then calls the given callback once before the message loop starts,
 * and returns the loop's exit code after the teardown. Each test therefore inspects live state
 * inside the callback and checks the teardown after RunProgram returns. Tests that run the program
 * point ZARVO_HOME at a temporary folder and unset it at the end. The other tests check the main
 * window's units without running the program, launch the built program as a child process that is
 * ended by SIGTERM, and check Qt's Chinese translations.
 */
#include "state/Globals.h"
#include "app/MainWindow.h"
#include "app/ModuleInit.h"
#include "app/ProgramMain.h"
#include "audio/AudioEngine.h"
#include "base/Threads.h"
#include "desktop/Taskbar.h"
#include "net/NetSocket.h"
#include "runtime/ListView.h"
#include "runtime/Process.h"
#include "runtime/Units.h"
#include "runtime/Workers.h"

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QLocale>
#include <QDir>
#include <QPushButton>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "QtPrinting.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Lists every entry under folder, including hidden files and subfolders, as paths relative to it.
// The list is sorted so the comparison does not depend on iteration order, and an empty list means
// an empty folder.
QStringList FilesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

}  // namespace

TEST(ProgramStart, BuildsGlobalsRunsInitialisersShowsTheWindowAndDestroysOnExit) {
    QTemporaryDir home;
    qputenv("ZARVO_HOME", home.path().toUtf8());
    bool checked = false;
    // The callback runs inside RunProgram with the shown main window; checked proves it was called
    // at all.
    const int code = RunProgram([&](MainWindow& window) {
        checked = true;
        EXPECT_TRUE(GlobalsBuilt());
        EXPECT_NE(gObjects.audio, nullptr);
        EXPECT_NE(gObjects.tagAudio, nullptr);
        EXPECT_NE(gObjects.audio, gObjects.tagAudio);
        EXPECT_NE(gObjects.taskbar, nullptr);
        EXPECT_NE(gObjects.coverImage, nullptr);
        EXPECT_NE(gObjects.socket, nullptr);
        EXPECT_NE(gObjects.lyricWindow, nullptr);
        ASSERT_NE(gObjects.netStartup, nullptr);
        EXPECT_TRUE(gObjects.netStartup->Started());
        // The picture start-ups ran in table order: A, C, main, then the lyrics module's.
        EXPECT_EQ((std::vector{gObjects.gdiplusTokenA, gObjects.gdiplusTokenC, gObjects.gdiplusTokenMain,
                               gObjects.gdiplusTokenB}),
                  (std::vector{1, 2, 3, 4}));
        // The taskbar's buttons reach the player where a session bus gives
        // them an interface; elsewhere they keep the no-op routine.
        const bool taskbar = desktop::InitTaskbarList();
        // Every callback is set. Each one is NoOpCallback exactly when InitTaskbarList fails.
        for (ThumbButtonCallback callback : gWindows.thumbButtonCallbacks) {
            EXPECT_NE(callback, nullptr);
            EXPECT_EQ(callback == &NoOpCallback, !taskbar);
        }
        EXPECT_TRUE(gObjects.cursorArrow.has_value());

        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.size(), QSize(899, 574));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Zarvo音乐 7"));
        EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(window.Widget(QStringLiteral("选择夹1"))->geometry().size(), QSize(902, 525));
        EXPECT_EQ(window.Widget(QStringLiteral("进度钮"))->geometry(), QRect(-2, 480, 16, 16));
        EXPECT_EQ(window.Widget(QStringLiteral("音量钮"))->geometry(), QRect(783, 511, 16, 16));
        EXPECT_NE(window.List(QStringLiteral("播放列表框")), nullptr);
        EXPECT_EQ(window.List(QStringLiteral("播放列表框"))->CurrentRow(), -1);
        EXPECT_NE(window.Menu(QStringLiteral("右键菜单")), nullptr);
        // Closing through a zero-delay timer lets the message loop start and then end normally,
        // with code 0.
        QTimer::singleShot(0, &window, [&window] { window.close(); });
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ(code, 0);
    // After RunProgram returns, the globals are destroyed, their pointers are null and the
    // playlist is empty.
    EXPECT_FALSE(GlobalsBuilt());
    EXPECT_EQ(gObjects.audio, nullptr);
    EXPECT_EQ(gObjects.tagAudio, nullptr);
    EXPECT_EQ(gObjects.netStartup, nullptr);
    EXPECT_TRUE(gPlaylist.songPaths.empty());
    qunsetenv("ZARVO_HOME");
}

TEST(ProgramStart, MainWindowHasEveryUnitItsHandlersUse) {
    // The MainWindow is built directly, without RunProgram, so only its units and layout are
    // checked.
    MainWindow window;
    const char* names[] = {
        "歌曲名标签", "歌曲名标签1",   "歌手名标签",   "时间标签",   "标签总时间",   "音量标签",    "圆圈",
        "透明标签1",  "透明标签2",     "透明标签3",    "透明标签4",  "透明标签5",    "透明标签8",   "透明标签16",
        "我的",       "歌词1",         "设置",         "曲库",       "电台",         "MV1",         "上一曲按钮",
        "播放暂停",   "下一曲按钮1",   "循环",         "歌词",       "图形按钮6",    "进度钮",      "音量钮",
        "音量白条",   "可视开",        "最小化1",      "关闭1",      "播放暂停按钮", "图片框2",     "图片框3",
        "图片框10",   "进度白条",      "封面中转",     "蓝框",       "MV框",         "频谱画板",    "画板1",
        "进度条",     "音量条",        "歌词读入",     "搜索框",     "搜索框1",      "选择框1",     "选择夹1",
        "播放列表框", "超文本浏览框1", "MV",           "播放时钟",   "频谱时钟",     "歌词控制",    "内存优化",
        "进度调节",   "音量钮控制",    "时钟1",        "时钟2",      "时钟3",        "单曲循环",    "列表循环",
        "随机播放",   "播放此音乐",    "复制歌名",     "下载此音乐", "文件定位",     "移除选中",    "去除重复",
        "移除所有",   "物理删除",      "查找此歌曲MV", "图片框9",    "组合框1",      "字体",        "透明标签15",
        "页面效果",   "总是提醒",      "下载路径",     "更改目录",   "超级列表框1",  "超级列表框2", "拖放对象1"};
    for (const char* name : names) EXPECT_NE(window.Find(QString::fromUtf8(name)), nullptr) << name;
    // Page labels 64 x 40 at y 15, the underline 102 x 3 at y 63.
    for (auto [name, x] :
         {std::pair{"我的", 23}, {"歌词1", 208}, {"设置", 478}, {"曲库", 114}, {"电台", 388}, {"MV1", 298}})
        EXPECT_EQ(window.Widget(QString::fromUtf8(name))->geometry(), QRect(x, 15, 64, 40)) << name;
    EXPECT_EQ(window.Widget(QStringLiteral("图片框10"))->geometry(), QRect(0, 63, 102, 3));
    EXPECT_EQ(window.Widget(QStringLiteral("透明标签5"))->geometry(), QRect(0, 483, 901, 13));
    EXPECT_EQ(window.Widget(QStringLiteral("音量标签"))->geometry(), QRect(776, 472, 32, 32));
    EXPECT_EQ(window.Widget(QStringLiteral("画板1"))->geometry(), QRect(96, 776, 90, 90));
    EXPECT_EQ(window.Widget(QStringLiteral("封面中转"))->geometry(), QRect(680, 776, 120, 100));
    // The spectrum board sits at x -1, y 387 of the window.
    QWidget* spectrum = window.Widget(QStringLiteral("频谱画板"));
    // The board is nested, so mapTo gives its position relative to the window, not to its parent.
    EXPECT_EQ(QRect(spectrum->mapTo(&window, QPoint()), spectrum->size()), QRect(-1, 387, 224, 34));
    QWidget* mvBox = window.Widget(QStringLiteral("MV框"));
    EXPECT_EQ(mvBox->size(), QSize(896, 405));
    // These timers must not run before the program starts them.
    for (const char* timer : {"播放时钟", "时钟1", "时钟3"})
        EXPECT_FALSE(window.Timer(QString::fromUtf8(timer))->IsRunning()) << timer;
}

// Every orderly way out ends the loop with code 0 and runs the exit routine:
// the window closing, an end asked for before the loop runs (a start-up that
// gives up), and one asked for from a modal window inside the loop.
TEST(ProgramStart, EveryOrderlyExitDestroysTheGlobals) {
    QTemporaryDir home;
    qputenv("ZARVO_HOME", home.path().toUtf8());
    // The three routes are: the window closing inside the loop, EndProcess called in the callback
    // before the loop starts, and EndProcess called while a modal window runs its own loop.
    const std::vector<std::pair<const char*, std::function<void(MainWindow&)>>> exits = {
        {"window closed", [](MainWindow& w) { QTimer::singleShot(0, &w, [&w] { w.close(); }); }},
        {"before the loop", [](MainWindow&) { runtime::EndProcess(0); }},
        {"from a modal window",
         [](MainWindow& w) {
             QTimer::singleShot(0, &w, [] {
                 runtime::WindowSpec spec;
                 spec.name = QStringLiteral("PromptWindow");
                 spec.width = 200;
                 spec.height = 100;
                 // prompt lives on the timer lambda's stack. LoadModal blocks in a nested loop,
                 // and the Created handler queues EndProcess so that the end request arrives
                 // inside that loop.
                 runtime::UnitWindow prompt(spec);
                 prompt.On(spec.name, runtime::UnitEvent::Created, [&prompt](const runtime::EventArgs&) {
                     QTimer::singleShot(0, &prompt, [] { runtime::EndProcess(0); });
                 });
                 prompt.LoadModal();
             });
         }},
    };
    // RunProgram runs several times in one process, so the globals must be built and destroyed
    // afresh each time.
    for (const auto& [name, howToEnd] : exits) {
        EXPECT_EQ(RunProgram(howToEnd), 0) << name;
        EXPECT_FALSE(GlobalsBuilt()) << name;
        EXPECT_EQ(gObjects.audio, nullptr) << name;
    }
    qunsetenv("ZARVO_HOME");
}

// Exit asks every worker to stop and joins it before the globals go: one
// of the window, whose result then comes too late, and one of the program.
TEST(ProgramStart, ExitStopsAndJoinsRunningWorkers) {
    QTemporaryDir home;
    qputenv("ZARVO_HOME", home.path().toUtf8());
    // The loop polls base::StopRequested every millisecond and returns only once exit has asked
    // the workers to stop.
    auto waitForStop = [] {
        while (!base::StopRequested()) QThread::msleep(1);
    };
    int ofWindow = 0;
    int ofProgram = 0;
    int lateResults = 0;
    EXPECT_EQ(RunProgram([&](MainWindow& w) {
                  // The window's worker posts a result only after the stop request. lateResults
                  // staying 0 shows that a result posted during exit is never delivered.
                  ofWindow = runtime::StartWorker(&w, [&](const runtime::ResultPort& ui) {
                      waitForStop();
                      ui.Post([&] { ++lateResults; });
                  });
                  ofProgram = base::StartThread(waitForStop);
                  QTimer::singleShot(0, &w, [&w] { w.close(); });
              }),
              0);
    // Both threads have ended by the time RunProgram returns, so exit joined them.
    EXPECT_EQ(base::GetThreadState(ofWindow), base::kThreadEnded);
    EXPECT_EQ(base::GetThreadState(ofProgram), base::kThreadEnded);
    // Any result still queued would be delivered here, and the count must stay 0.
    QApplication::processEvents();
    EXPECT_EQ(lateResults, 0);
    qunsetenv("ZARVO_HOME");
}

// The program itself: started with a fresh program folder and asked to end,
// it leaves through the orderly path with exit code 0 and writes nothing
// outside its program folder.
TEST(ProgramStart, ProgramEndsWithCodeZeroAndLeavesNoStrayFiles) {
    QTemporaryDir root;
    QDir dir(root.path());
    // The folders give the child process its program home, its HOME, a working directory and a
    // runtime directory.
    for (const char* sub : {"zarvo-home", "home", "work", "runtime"}) ASSERT_TRUE(dir.mkdir(QString::fromUtf8(sub)));
    // The runtime directory is made owner-only (read, write, execute), as XDG_RUNTIME_DIR
    // requires.
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program load its window with no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZARVO_HOME"), dir.filePath(QStringLiteral("zarvo-home")));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    // The XDG overrides are removed, so the default data, config and cache paths fall under HOME
    // inside the temporary folder.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) env.remove(QString::fromUtf8(name));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.filePath(QStringLiteral("work")));
    program.start(QStringLiteral(ZARVO_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Give it time to load its window; a request that comes earlier is kept
    // until the message loop runs, so the timing only affects what is tested.
    QThread::msleep(800);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    // On failure, the program's standard error is printed with the exit code.
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // Nothing may appear in the working directory or HOME. Only the program folder may receive
    // files, and it is not checked.
    EXPECT_EQ(FilesUnder(dir.filePath(QStringLiteral("work"))), QStringList());
    EXPECT_EQ(FilesUnder(dir.filePath(QStringLiteral("home"))), QStringList());
}

TEST(ProgramStart, QtsOwnDialogTextsAreChinese) {
    // The test fails with a message when the translations cannot be installed.
    ASSERT_TRUE(InstallChineseQtTranslations()) << "Qt's translations (qt6-translations-l10n) are not installed";
    QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text(), QStringLiteral("是(&Y)"));
    // Only a change from the English text is checked for this string, not a particular
    // translation.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("文件夹"));
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 12), QLocale::ShortFormat), QStringLiteral("2026/12/12"));
}
