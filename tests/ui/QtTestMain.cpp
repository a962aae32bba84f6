// GoogleTest main for tests that need widgets: one QApplication for the whole
// run, on the offscreen platform and SDL's dummy sound driver unless others
// were asked for. Without a driver named SDL tries the machine's own, which
// fails where there is no sound card, and a test that plays a song would
// then leave an error prompt open for the tests after it.
#include <QApplication>
#include <QFontDatabase>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Each test starts from the state the first one found, whatever ran before:
// - Windows a test closed are deleted only when an event loop comes round
//   (a closed prompt would still be "the open prompt" for the next test),
//   so deletions still pending are carried out.
// - Qt keeps font engines and their rasterised glyphs for the life of the
//   application, and a glyph drawn by one test can come out a few pixels
//   different from the same glyph drawn first in another, which makes
//   picture comparisons depend on the order. Adding an application font
//   makes Qt drop every cached engine; removing it again leaves the font set
//   as it was.
class StartEachTestAfresh : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        static const QString kAnyFontFile = QStringLiteral("/usr/share/fonts/truetype/dseg/DSEG7Classic-Regular.ttf");
        QFontDatabase::removeApplicationFont(QFontDatabase::addApplicationFont(kAnyFontFile));
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    // Each test process has a runtime folder of its own, so the program's
    // single-instance lock never sees a test running beside it.
    std::string runtimeDir = (std::filesystem::temp_directory_path() / "zarvo-run-XXXXXX").string();
    if (::mkdtemp(runtimeDir.data()) != nullptr) ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new StartEachTestAfresh);
    int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(runtimeDir, ignored);
    // A whole-program run (the shuffled one) names the exit code CTest takes
    // for "skipped": a run in which nothing failed but a test skipped ends
    // with it, so that the skip shows there as it does in the run of that
    // test alone.
    const char* skipCode = std::getenv("ZARVO_TEST_SKIP_EXIT_CODE");
    if (result == 0 && skipCode != nullptr && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        result = std::atoi(skipCode);
    return result;
}
