// On a real X server: the desktop lyric strip under a compositor lets the
// pointer through wherever it shows no text, and the program, offered both
// an X and a Wayland display, puts its windows on X unless the user chose.
#include "TestDisplays.h"
#include "XDisplayTest.h"

#include "desktop/DesktopLyricWindow.h"
#include "desktop/WindowPlatform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QMouseEvent>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// The global positions of the presses a window receives (a press soon after
// one at the same place comes as a double click).
class PressRecorder : public QObject {
public:
    explicit PressRecorder(QWidget* window) : QObject(window) { window->installEventFilter(this); }
    std::vector<QPoint> presses;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            presses.push_back(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return false;
    }
};

void ClickAt(QPoint global) {
    testdisplays::RunForOutput(QStringLiteral("xdotool"),
                               {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                                QStringLiteral("click"), QStringLiteral("1")});
}

bool Painted(const QImage& canvas, QPoint at) { return canvas.rect().contains(at) && qAlpha(canvas.pixel(at)) > 0; }

// A point inside a glyph of the canvas (painted all around it), searched
// from the left so that a shorter line centred in the strip leaves it.
std::optional<QPoint> PointInsideText(const QImage& canvas) {
    for (int x = 2; x < canvas.width() - 2; ++x)
        for (int y = 2; y < canvas.height() - 2; ++y) {
            bool solid = true;
            for (int dx = -2; dx <= 2 && solid; ++dx)
                for (int dy = -2; dy <= 2 && solid; ++dy) solid = qAlpha(canvas.pixel(x + dx, y + dy)) == 255;
            if (solid) return QPoint(x, y);
        }
    return std::nullopt;
}

}  // namespace

TEST(LyricStripOnACompositedDesktop, ClicksWhereNoTextIsShownReachTheWindowBeneath) {
    if (!TestXDisplayComposited()) GTEST_SKIP() << "needs Xvfb and picom";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "needs xdotool";
    QWidget beneath(nullptr, Qt::FramelessWindowHint);
    beneath.setGeometry(QGuiApplication::primaryScreen()->geometry());
    beneath.show();
    PressRecorder beneathPresses(&beneath);
    ASSERT_TRUE(WaitFor([&] { return beneath.windowHandle()->isExposed(); }, 5000));

    DesktopLyricWindow lyrics;
    ASSERT_TRUE(lyrics.Create());
    ASSERT_TRUE(lyrics.Composited());
    lyrics.SetText("一行从左到右都很长的桌面歌词");
    QWidget* strip = lyrics.Window();
    PressRecorder stripPresses(strip);
    ASSERT_TRUE(WaitFor([&] { return strip->windowHandle()->isExposed(); }, 5000));
    const QImage longLine = lyrics.Canvas();
    const QPoint empty(20, strip->height() / 2);
    const std::optional<QPoint> inText = PointInsideText(longLine);
    ASSERT_FALSE(Painted(longLine, empty));
    ASSERT_TRUE(inText);

    // An empty part of the strip: the window beneath gets the click.
    ClickAt(strip->mapToGlobal(empty));
    ASSERT_TRUE(WaitFor([&] { return !beneathPresses.presses.empty(); }, 3000));
    EXPECT_EQ(beneathPresses.presses.back(), strip->mapToGlobal(empty));
    EXPECT_TRUE(stripPresses.presses.empty());

    // The text takes it.
    beneathPresses.presses.clear();
    ClickAt(strip->mapToGlobal(*inText));
    EXPECT_TRUE(WaitFor([&] { return !stripPresses.presses.empty(); }, 3000));
    EXPECT_TRUE(beneathPresses.presses.empty());

    // A shorter line gives the place of the old text back to the window
    // beneath.
    lyrics.SetText("短");
    ASSERT_FALSE(Painted(lyrics.Canvas(), *inText));
    stripPresses.presses.clear();
    ClickAt(strip->mapToGlobal(*inText));
    EXPECT_TRUE(WaitFor([&] { return !beneathPresses.presses.empty(); }, 3000));
    EXPECT_TRUE(stripPresses.presses.empty());
}

TEST(WindowPlatform, XIsChosenWhereOfferedUnlessTheUserChose) {
    struct Case {
        const char* user;
        const char* x;
        const char* wayland;
        std::string chosen;
    } cases[] = {
        {nullptr, ":0", "wayland-0", "xcb;wayland"},
        {nullptr, ":0", nullptr, "xcb"},
        {"", ":0", "", "xcb"},  // empty variables count as unset
        {"wayland", ":0", "wayland-0", ""},
        {"offscreen", ":0", nullptr, ""},
        {nullptr, nullptr, "wayland-0", ""},
        {nullptr, "", "wayland-0", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktop::PlatformToChoose(c.user, c.x, c.wayland), c.chosen)
            << (c.user ? c.user : "-") << " " << (c.x ? c.x : "-") << " " << (c.wayland ? c.wayland : "-");
}

// The program in a Wayland session that also offers Xwayland (here: weston
// and Xvfb): its windows are X windows, unless QT_QPA_PLATFORM says otherwise.
TEST(WindowPlatform, TheProgramsWindowsGoToXWhenAWaylandSessionOffersIt) {
    if (TestXDisplay().isEmpty()) GTEST_SKIP() << "needs Xvfb";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "needs xdotool";
    QTemporaryDir root;
    QDir dir(root.path());
    for (const char* sub : {"runtime", "home"}) ASSERT_TRUE(dir.mkdir(QString::fromUtf8(sub)));
    const QString runtimeDir = dir.filePath(QStringLiteral("runtime"));
    QFile::setPermissions(runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    testdisplays::WaylandServer wayland;
    if (!wayland.Start(runtimeDir,
                       qEnvironmentVariable("ZARVO_TEST_WAYLAND_SOCKET", QStringLiteral("zarvo-test-wayland"))))
        GTEST_SKIP() << "needs weston";
    const bool waylandPlugin = QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                                             QStringLiteral("/platforms/libqwayland-generic.so"));

    struct Case {
        const char* userPlatform;
        bool onX;
    } cases[] = {{nullptr, true}, {"wayland", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userPlatform ? c.userPlatform : "no platform chosen");
        if (!c.onX && !waylandPlugin) continue;  // the user's choice cannot run without Qt's Wayland plugin
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland.Socket());
        // What a KDE Wayland session tells its programs: Qt alone would
        // pick Wayland.
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
        env.insert(QStringLiteral("ZARVO_HOME"), home.path());
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (c.userPlatform) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromUtf8(c.userPlatform));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(ZARVO_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(10000));
        auto windowsOnX = [&] {
            return !testdisplays::RunForOutput(
                        QStringLiteral("xdotool"),
                        {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(program.processId())})
                        .isEmpty();
        };
        if (c.onX) {
            EXPECT_TRUE(WaitFor(windowsOnX, 15000));
        } else {
            QThread::msleep(2000);
            EXPECT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
            EXPECT_FALSE(windowsOnX());
        }
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(15000));
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }
}

// The X server goes while the program runs (the session's display ends):
// Qt ends the process through exit(). The program ends by the quit's
// deadline, and with its workers joined the objects of the process go
// without a sanitizer report. (The quit test checks the state saved on that
// path, and the end with workers that never stop.)
TEST(LostDisplay, TheProgramEndsByTheQuitDeadlineWithoutASanitizerReport) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "needs xdotool";
    auto server = std::make_unique<testdisplays::XServer>();
    if (!server->Start()) GTEST_SKIP() << "needs Xvfb";
    QTemporaryDir home;
    // A row to convert: the title names it once the conversion's result
    // reaches the message loop, so the program is then past its start.
    QFile list(home.filePath(QStringLiteral("ZVmDefaultList.dll")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(QStringLiteral("[音乐播放器列表文件]\r\n/nowhere/歌.mp3|  1|歌||").toUtf8());
    list.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), server->Display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("ZARVO_HOME"), home.path());
    env.insert(QStringLiteral("HOME"), home.path());
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ZARVO_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const QString search = QStringLiteral("DISPLAY=%1 xdotool search --pid %2 --name 正在转换列表")
                               .arg(server->Display())
                               .arg(program.processId());
    ASSERT_TRUE(WaitFor(
        [&] {
            return !testdisplays::RunForOutput(QStringLiteral("sh"), {QStringLiteral("-c"), search}).isEmpty();
        },
        30000));

    QElapsedTimer ending;
    ending.start();
    server.reset();
    ASSERT_TRUE(program.waitForFinished(20000));
    const QByteArray errors = program.readAllStandardError();
    EXPECT_LT(ending.elapsed(), 2000) << "the exit waited";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1) << errors.toStdString();
    EXPECT_FALSE(errors.contains("Sanitizer") || errors.contains("runtime error")) << errors.toStdString();
}
