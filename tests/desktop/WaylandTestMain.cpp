// GoogleTest main for tests of a Wayland session without X: weston's
// headless compositor with the QApplication on Qt's Wayland plugin. Without
// weston or the plugin the application runs offscreen and the tests skip.
#include "TestDisplays.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::string(argv[i]) == "--gtest_list_tests";
    std::string runtimeDir = (std::filesystem::temp_directory_path() / "zarvo-run-XXXXXX").string();
    if (::mkdtemp(runtimeDir.data()) != nullptr)
        ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    ::unsetenv("DISPLAY");
    const bool plugin =
        QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqwayland-generic.so"));
    testdisplays::WaylandServer server;
    const QString socket = qEnvironmentVariable("ZARVO_TEST_WAYLAND_SOCKET", QStringLiteral("zarvo-test-wayland"));
    const bool wayland = !listing && plugin && server.Start(QString::fromStdString(runtimeDir), socket);
    if (wayland) {
        qputenv("WAYLAND_DISPLAY", server.Socket().toUtf8());
        qputenv("QT_QPA_PLATFORM", "wayland");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 1;
    {
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(runtimeDir, ignored);
    return result;
}
