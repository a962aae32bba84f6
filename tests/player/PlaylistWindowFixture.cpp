/*
 * Gives each play-list test a main window bound to the play-list handlers, plus helpers that read
 * the list unit "播放列表框", raise unit events, generate songs, and read the saved file and the open
 * prompt. SetUpTestSuite builds the globals once per program. SetUp resets all state and points
 * XDG_DATA_HOME at a data folder inside the test's home before any Start. Stop undoes Start step
 * by step: workers first, then the window, then the engine and the playback and list globals. This
 * lets one test call Start again after Stop.
 */
#include "PlaylistWindowFixture.h"

#include "state/Globals.h"
#include "audio/AudioEngine.h"
#include "audio/lib/AudioLibrary.h"
#include "base/Files.h"
#include "base/Threads.h"
#include "desktop/DesktopLyricWindow.h"
#include "player/ConversionWorker.h"
#include "player/PlaylistHandlers.h"
#include "player/SingleInstance.h"
#include "runtime/ListView.h"
#include "runtime/UnitEvent.h"
#include "windows/PromptWindow.h"

#include <QCoreApplication>
#include <QLabel>

#include <chrono>
#include <filesystem>
#include <thread>

static void InitArtwork() { Q_INIT_RESOURCE(assets); }

namespace player::test {

namespace {

std::string SongFolder() {
    // Built once per process and named after the process id, so two test programs running at once
    // do not share songs; every later call returns the same folder.
    static const std::string folder = [] {
        std::string dir = std::filesystem::temp_directory_path() / ("zarvo-songs-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir;
    }();
    return folder;
}

void RunQueuedWork() {
    // A fixed five passes rather than a wait for idle, so work posted while one pass runs still
    // gets delivered in a later pass.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace

void PlaylistWindowTest::SetUpTestSuite() {
    InitArtwork();
    audio::lib::SetDefaultOutput(audio::lib::OutputKind::kPull);
    // The globals survive from suite to suite in one program, so they are built only when no
    // earlier suite has built them.
    if (!GlobalsBuilt()) ConstructAllGlobals();
}

void PlaylistWindowTest::SetUp() {
    ResetAllState();
    // The data folder is created before XDG_DATA_HOME points at it, and the variable is
    // overwritten so each test gets its own folder.
    base::CreateFolder(home_ / "data");
    ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
}

void PlaylistWindowTest::TearDown() { Stop(); }

void PlaylistWindowTest::Stop() {
    // Conversion workers are stopped and their queued results drained before the window is reset,
    // so no late result reaches a destroyed window.
    StopConversionWorkers();
    RunQueuedWork();
    if (runtime::UnitWindow* prompt = CurrentPromptWindow()) delete prompt;
    // Start-up opens the desktop lyrics when they were on: their window
    // goes with the test, not with the program's end (the application is
    // gone by then and takes no widget with it).
    if (gObjects.lyricWindow) gObjects.lyricWindow->Destroy();
    // The window goes before the engine is freed; the stream is stopped and freed before the
    // engine itself.
    window_.reset();
    if (gObjects.audio) {
        gObjects.audio->StopAndFree(gPlayback.stream);
        gObjects.audio->Free();
    }
    // Leaves no stream, no current track and an empty path list, so the next Start begins from
    // nothing.
    gPlayback.stream = 0;
    gPlayback.currentTrackIndex = 0;
    gPlaylist.songPaths.clear();
    // Releasing the lock lets a following Start in the same process take it again.
    ReleaseSingleInstanceLock();
    RunQueuedWork();
}

void PlaylistWindowTest::Start() {
    // Handlers are connected before Load, so the events raised by start-up already reach them.
    window_ = std::make_unique<MainWindow>();
    ConnectPlaylistHandlers(*window_);
    window_->Load();
}

void PlaylistWindowTest::WaitForConversion() {
    // Each pass waits at most 10 ms for events and then sleeps 2 ms, which lets the worker's
    // posted results arrive; after 30 s the loop gives up and the assertion fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (PlaylistWorkerBusy() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    RunQueuedWork();
    ASSERT_FALSE(PlaylistWorkerBusy());
}

std::string PlaylistWindowTest::Song(const std::string& name, const std::string& artist, const std::string& title) {
    // A name without a dot gets ".wav": "plain" becomes "<folder>/plain.wav", while "tagged.mp3"
    // is kept as it is; any dot counts as an extension.
    const std::string path = SongFolder() + "/" + name + (name.find('.') == std::string::npos ? ".wav" : "");
    // An existing file is reused, so the artist and title of the first call for a name win for the
    // rest of the program.
    if (!base::FileExists(path)) {
        EXPECT_TRUE(MakeSong(path, 1.5, artist, title)) << path;
    }
    return path;
}

std::string PlaylistWindowTest::Cell(int row, int column) const {
    return window_->List(QStringLiteral("播放列表框"))->Cell(row, column).toStdString();
}

int PlaylistWindowTest::Rows() const { return window_->List(QStringLiteral("播放列表框"))->RowCount(); }

std::vector<std::string> PlaylistWindowTest::Names() const {
    std::vector<std::string> names;
    // Column 2 holds the shown name; Rows is read again on each pass.
    for (int row = 0; row < Rows(); ++row) names.push_back(Cell(row, 2));
    return names;
}

void PlaylistWindowTest::Select(int row) { window_->List(QStringLiteral("播放列表框"))->SetCurrentRow(row); }

void PlaylistWindowTest::Raise(const char* unit, runtime::UnitEvent event) {
    window_->Raise(QString::fromUtf8(unit), event);
}

std::vector<PlaylistEntry> PlaylistWindowTest::SavedEntries() const {
    // A file that does not parse records a non-fatal failure and yields an empty vector, so the
    // caller's size checks fail too instead of crashing.
    auto entries = ParsePlaylistFile(ReadBytes(PlaylistFilePath()));
    EXPECT_TRUE(entries) << "the play-list file does not load";
    return entries.value_or(std::vector<PlaylistEntry>{});
}

std::string PlaylistWindowTest::PromptText() const {
    runtime::UnitWindow* prompt = CurrentPromptWindow();
    if (!prompt) return {};
    // Title and content joined by '|', e.g. "Zarvo提示您：|列表载入失败！"; an empty string when no prompt is
    // open.
    return (prompt->Caption(QStringLiteral("万能标题")) + "|" + prompt->Caption(QStringLiteral("万能内容")))
        .toStdString();
}

void PlaylistWindowTest::ClosePrompt() {
    // Presses the prompt's OK, then drains the work that answer queues.
    OnPromptOk();
    RunQueuedWork();
}

}  // namespace player::test
