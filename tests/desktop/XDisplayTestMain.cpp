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
#include <filesystem>
#include <string>

namespace {

testdisplays::XServer* sServer = nullptr;
bool sComposited = false;

} // namespace

QString TestXDisplay()
{
    return sServer ? sServer->Display() : QString();
}

bool TestXDisplayComposited()
{
    return sComposited;
}

int main(int argc, char** argv)
{
    // Listing the tests needs no server.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::string(argv[i]) == "--gtest_list_tests";
    std::string runtimeDir = (std::filesystem::temp_directory_path() / "zarvo-run-XXXXXX").string();
    if (::mkdtemp(runtimeDir.data()) != nullptr)
        ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    testdisplays::XServer server;
    if (!listing && server.Start()) {
        sServer = &server;
        qputenv("DISPLAY", server.Display().toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 1;
    {
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        std::unique_ptr<QProcess> compositor;
        if (sServer && (compositor = testdisplays::StartCompositor(server.Display()))) {
            QElapsedTimer waited;
            waited.start();
            while (!(sComposited = desktop::DesktopIsComposited()) && waited.elapsed() < 10000)
                QThread::msleep(50);
        }
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
        if (compositor)
            testdisplays::Stop(*compositor);
    }
    std::error_code ignored;
    std::filesystem::remove_all(runtimeDir, ignored);
    return result;
}
