// Play-list timings.
//
// Start-up: a play-list file of 10,000 converted rows; the time from
// building the main window (start-up handlers bound) to the first paint of
// 播放列表框, and the resident memory after loading.
//
// Conversion: 10,000 new rows made from the audio files of CORPUS_DIR
// (repeated when there are fewer), added at once; the time until the last
// row is converted and shown, and the longest gap of a 10 ms probe timer on
// the UI thread meanwhile (a stall of the window). TagLib reading the tags
// and audio properties of the same files is timed beside it.
//
// Usage: SDL_AUDIODRIVER=dummy xvfb-run build/bench/player/playlist_bench CORPUS_DIR
// (bench/tag_bench/make_corpus.sh and make_format_corpus.sh build corpora).
#include "state/Globals.h"
#include "app/MainWindow.h"
#include "audio/lib/AudioLibrary.h"
#include "base/Files.h"
#include "player/AddFiles.h"
#include "player/Conversion.h"
#include "player/ConversionWorker.h"
#include "player/Playlist.h"
#include "player/PlaylistFile.h"
#include "player/PlaylistHandlers.h"
#include "runtime/ListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

static void InitArtwork() { Q_INIT_RESOURCE(assets); }

namespace {

constexpr size_t kRows = 10000;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

long RssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// Notes the first paint of a widget.
class FirstPaint : public QObject {
public:
    Clock::time_point at{};
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && at == Clock::time_point{}) at = Clock::now();
        return false;
    }
};

std::unique_ptr<MainWindow> OpenMainWindow() {
    auto window = std::make_unique<MainWindow>();
    player::ConnectPlaylistHandlers(*window);
    return window;
}

void StartupBench(const std::string& home) {
    std::vector<player::PlaylistEntry> rows;
    for (size_t i = 0; i < kRows; ++i) {
        rows.push_back({home + "/music/歌手" + std::to_string(i % 97) + "/歌曲" + std::to_string(i) + ".mp3",
                        "歌手" + std::to_string(i % 97) + "-歌曲" + std::to_string(i), "03:4" + std::to_string(i % 10),
                        "真"});
    }
    player::WritePlaylistFile(player::PlaylistFilePath(), rows);

    FirstPaint paint;
    const auto start = Clock::now();
    auto window = OpenMainWindow();
    window->List(QStringLiteral("播放列表框"))->viewport()->installEventFilter(&paint);
    window->Load();
    while (paint.at == Clock::time_point{} && Clock::now() - start < std::chrono::seconds(10))
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("startup rows=%zu first_paint_ms=%.1f rss_mb=%.1f (limits 300 ms, 150 MB)\n",
                static_cast<size_t>(window->List(QStringLiteral("播放列表框"))->RowCount()), Ms(paint.at - start),
                RssKb() / 1024.0);
    // One save of the whole list, as the UI thread makes it.
    const auto saveStart = Clock::now();
    player::SavePlaylistFile();
    std::printf("save rows=%zu save_ms=%.1f\n", kRows, Ms(Clock::now() - saveStart));
    player::StopConversionWorkers();
    window->close();
    gPlaylist.songPaths.clear();
}

std::vector<std::string> CorpusFiles(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

double TaglibMs(const std::vector<std::string>& files) {
    const auto start = Clock::now();
    size_t sink = 0;
    for (const std::string& path : files) {
        TagLib::FileRef file(path.c_str(), true, TagLib::AudioProperties::Average);
        if (file.isNull()) continue;
        if (TagLib::Tag* tag = file.tag()) sink += tag->artist().size() + tag->title().size();
        if (TagLib::AudioProperties* props = file.audioProperties())
            sink += static_cast<size_t>(props->lengthInSeconds());
    }
    std::fprintf(stderr, "(taglib sink %zu)\n", sink);
    return Ms(Clock::now() - start);
}

void ConversionBench(const std::string& corpus) {
    const std::vector<std::string> distinct = CorpusFiles(corpus);
    if (distinct.empty()) {
        std::printf("conversion: no files in %s\n", corpus.c_str());
        return;
    }
    std::vector<std::string> files;
    for (size_t i = 0; i < kRows; ++i) files.push_back(distinct[i % distinct.size()]);
    // Warm the cache.
    for (const std::string& f : distinct) base::ReadWholeFile(f);

    player::WritePlaylistFile(player::PlaylistFilePath(), {});
    auto window = OpenMainWindow();
    window->Load();
    QApplication::processEvents();

    double longestGap = 0;
    auto lastTick = Clock::now();
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longestGap = std::max(longestGap, Ms(now - lastTick));
        lastTick = now;
    });
    probe.start();

    const auto start = Clock::now();
    lastTick = start;
    player::AddFilesToPlaylist(files);
    runtime::ListView* list = window->List(QStringLiteral("播放列表框"));
    auto converted = [&] {
        return list->RowCount() > 0 && list->Cell(list->RowCount() - 1, 4) == QStringLiteral("真");
    };
    while (!converted() && Clock::now() - start < std::chrono::seconds(120))
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double convertMs = Ms(Clock::now() - start);
    probe.stop();
    const double taglibMs = TaglibMs(files);
    // The worker's own reading without the window, for comparison.
    std::vector<player::ConversionJob> jobs;
    for (size_t i = 0; i < files.size(); ++i) jobs.push_back({i + 1, files[i], "x"});
    const auto workerStart = Clock::now();
    player::RunConversion(jobs, [](std::vector<player::ConversionResult>&&, bool) {});
    std::printf("worker_only_ms=%.0f\n", Ms(Clock::now() - workerStart));
    std::printf(
        "conversion rows=%zu distinct_files=%zu convert_ms=%.0f longest_ui_gap_ms=%.1f taglib_ms=%.0f "
        "(limits 3000 ms, 50 ms gap)\n",
        files.size(), distinct.size(), convertMs, longestGap, taglibMs);
    player::StopConversionWorkers();
    window->close();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    InitArtwork();
    audio::lib::SetDefaultOutput(audio::lib::OutputKind::kNull);
    QTemporaryDir home;
    qputenv("ZARVO_HOME", home.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    ConstructAllGlobals();
    StartupBench(home.path().toStdString());
    if (argc > 1)
        ConversionBench(argv[1]);
    else
        std::printf("conversion: give a corpus folder to time it\n");
    return 0;
}
