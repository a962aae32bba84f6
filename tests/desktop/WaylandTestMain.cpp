// GoogleTest main for tests of a Wayland session without X: weston's
// headless compositor with the QApplication on Qt's Wayland plugin. Without
// weston or the plugin the application runs offscreen and the tests skip.
#include "TestDisplays.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>

#include <gtest/gtest.h>

#include <cstdlib>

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
    return RUN_ALL_TESTS();
}
