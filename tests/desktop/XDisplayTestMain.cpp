// GoogleTest main for tests on a real X server: Xvfb on a free display,
// composited by picom, with the QApplication on it. Without Xvfb the
// application runs offscreen and the tests that need X skip.
#include "TestDisplays.h"
#include "XDisplayTest.h"

#include "desktop/Compositing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

testdisplays::XServer* sServer = nullptr;
bool sComposited = false;

}  // namespace

QString TestXDisplay() { return sServer ? sServer->Display() : QString(); }

bool TestXDisplayComposited() { return sComposited; }

int main(int argc, char** argv) {
    const testdisplays::PrivateRuntimeDir runtimeDir;
    ::unsetenv("WAYLAND_DISPLAY");
    testdisplays::XServer server;
    if (!testdisplays::ListingTests(argc, argv) && server.Start()) {
        sServer = &server;
        qputenv("DISPLAY", server.Display().toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Songs the tests play go to SDL's silent driver unless another was named.
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    std::unique_ptr<QProcess> compositor;
    if (sServer && (compositor = testdisplays::StartCompositor(server.Display()))) {
        QElapsedTimer waited;
        waited.start();
        while (!(sComposited = desktop::DesktopIsComposited()) && waited.elapsed() < 10000) QThread::msleep(50);
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (compositor) testdisplays::Stop(*compositor);
    return result;
}
