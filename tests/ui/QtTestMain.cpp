// GoogleTest main for tests that need widgets: one QApplication for the whole
// run, on the offscreen platform unless another one was asked for.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each test process has a runtime folder of its own, so the program's
    // single-instance lock never sees a test running beside it.
    std::string runtimeDir = (std::filesystem::temp_directory_path() / "zarvo-run-XXXXXX").string();
    if (::mkdtemp(runtimeDir.data()) != nullptr)
        ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(runtimeDir, ignored);
    return result;
}
