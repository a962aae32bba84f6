// GoogleTest main for tests of a Wayland session without X: weston's
// headless compositor with the QApplication on Qt's Wayland plugin. Without
// weston or the plugin the application runs offscreen and the tests skip.
#include "TestDisplays.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv) {
    const testdisplays::PrivateRuntimeDir runtimeDir;
    ::unsetenv("DISPLAY");
    const bool plugin = QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                                      QStringLiteral("/platforms/libqwayland-generic.so"));
    testdisplays::WaylandServer server;
    const QString socket = qEnvironmentVariable("ZARVO_TEST_WAYLAND_SOCKET", QStringLiteral("zarvo-test-wayland"));
    if (!testdisplays::ListingTests(argc, argv) && plugin && server.Start(runtimeDir.Path(), socket)) {
        qputenv("WAYLAND_DISPLAY", server.Socket().toUtf8());
        qputenv("QT_QPA_PLATFORM", "wayland");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Songs the tests play go to SDL's silent driver unless another was named.
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Qt 6.4's Wayland display, when destroyed, waits for its event thread,
    // which now and then stays blocked reading from the compositor: the
    // process hung after its tests had passed. The results are in, so leave
    // without tearing the application down (leaks are still looked for);
    // weston ends with this process.
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    std::error_code ignored;
    std::filesystem::remove_all(runtimeDir.Path().toStdString(), ignored);
    std::_Exit(result);
}
