// Song change: from the double-click on a play-list row to the first audio
// of the new song taken by the output (its position leaves 0), through the
// real SDL output. CPU: the player window with a song playing to the null
// output and the spectrum on, beside `ffplay -nodisp -autoexit` playing the
// same file for the same time.
#include <QAbstractSlider>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "state/Globals.h"
#include "app/MainWindow.h"
#include "audio/AudioEngine.h"
#include "audio/lib/AudioLibrary.h"
#include "player/Playback.h"
#include "player/PlaybackHandlers.h"
#include "player/Spectrum.h"
#include "runtime/ListView.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in a file-scope function. It
// registers the compiled "assets" resource for the window's artwork.
static void InitArtwork() { Q_INIT_RESOURCE(assets); }

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The microsecond parts are added before dividing, so a sum above 1e6 still carries over
// correctly. For example, 2 s + 0.7 s + 0.4 s + 0.5 s gives 3.6 s.
double CpuSeconds(const rusage& usage) {
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// RUSAGE_SELF covers every thread of the process, the audio output threads included.
double SelfCpu() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return CpuSeconds(usage);
}

// Runs through the shell with the source and path in single quotes, so neither may contain a
// single quote. Returns true only when the shell exits with 0.
bool MakeSong(const std::string& path, const char* source) {
    std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i '" + std::string(source) +
                          "' -ac 2 -c:a libmp3lame -b:a 192k '" + path + "'";
    return std::system(command.c_str()) == 0;
}

// The path is pushed before the row is built, so the size is already the new row's 1-based number,
// right-justified to three characters. For example, the second song shows "  2".
void AddRow(MainWindow& window, const std::string& path, const QString& name) {
    gPlaylist.songPaths.push_back(path);
    window.List(QStringLiteral("播放列表框"))
        ->AddRow({QString::fromStdString(path),
                  QString::number(gPlaylist.songPaths.size()).rightJustified(3),
                  name,
                  {},
                  {}});
}

// A single-shot quit ends exec after ms. Because quit-on-last-window is off, this timer is what
// returns control.
void RunEventLoopFor(int ms) {
    QTimer::singleShot(ms, qApp, &QCoreApplication::quit);
    QApplication::exec();
}

// The first audio of the new song is watched from a thread of its own: the
// handler goes on (it stores the entry in Setting.ini) while the output
// already mixes the new stream.
void SongChange(MainWindow& window) {
    std::vector<double> toAudio, handler;
    auto* list = window.List(QStringLiteral("播放列表框"));
    for (int i = 0; i < 21; ++i) {
        list->SetCurrentRow(i % 2);
        // The stream open before the double-click is taken first, so the watcher can tell when a
        // different one appears.
        const int previous = gObjects.audio->GetOpenedStream();
        const auto start = Clock::now();
        Clock::time_point heard{};
        // Polls every 100 µs for up to 2 s. It first waits for a stream other than previous, then
        // for that stream's position to pass 0. heard is written by this thread and only read
        // after join.
        std::thread watch([&] {
            int stream = previous;
            while (Clock::now() - start < std::chrono::seconds(2)) {
                if (stream == previous) stream = gObjects.audio->GetOpenedStream();
                if (stream != previous && gObjects.audio->GetPosition(stream) > 0) {
                    heard = Clock::now();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
        // Raise runs the handler on this thread, so handled is the time until it returns.
        window.Raise(QStringLiteral("播放列表框"), runtime::UnitEvent::DoubleClick);
        const double handled = Ms(Clock::now() - start);
        watch.join();
        if (i > 0) {  // the first change opens the decoders cold
            handler.push_back(handled);
            // A change never heard within 2 s is recorded as 2000 ms.
            toAudio.push_back(heard == Clock::time_point{} ? 2000.0 : Ms(heard - start));
        }
        RunEventLoopFor(150);  // let the clocks and the fade run between changes
    }
    // With 20 samples, index 10 is the upper of the two middle values, and back() is the maximum.
    std::sort(toAudio.begin(), toAudio.end());
    std::sort(handler.begin(), handler.end());
    std::printf("song change (20 double-clicks after a first one, 3-min MP3s, SDL output)\n");
    std::printf("  handler (incl. saving NextPlay) median %6.2f ms   max %6.2f ms\n", handler[10], handler.back());
    std::printf("  to the first audio mixed        median %6.2f ms   max %6.2f ms   (goal <= 50 ms)\n", toAudio[10],
                toAudio.back());
}

// The child keeps any SDL_AUDIODRIVER already set (overwrite 0) and exits with 127 if exec fails.
// The parent stops it with SIGTERM after the given seconds, and wait4 collects the child's CPU
// seconds.
double FfplayCpu(const std::string& path, int seconds) {
    pid_t child = fork();
    if (child == 0) {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        execlp("ffplay", "ffplay", "-nodisp", "-autoexit", "-loglevel", "quiet", path.c_str(), nullptr);
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return CpuSeconds(usage);
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen is chosen only when neither a display nor a platform is given.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    InitArtwork();
    QTemporaryDir home;
    // ZARVO_HOME points at the temporary folder before any global or window is built.
    qputenv("ZARVO_HOME", home.path().toUtf8());
    const std::string songA = home.path().toStdString() + "/a.mp3";
    const std::string songB = home.path().toStdString() + "/b.mp3";
    if (!MakeSong(songA, "sine=f=440:d=180") || !MakeSong(songB, "anoisesrc=d=180:c=pink:a=0.3:r=44100")) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }
    // The first argument gives the CPU span, at least 2 s and 10 s by default. Both "1" and a
    // non-number (atoi gives 0) become 2.
    const int cpuSeconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;

    ConstructAllGlobals();
    audio::lib::SetDefaultOutput(audio::lib::OutputKind::kSdl);
    if (!gObjects.audio->Init()) {
        std::fprintf(stderr, "no audio output (try SDL_AUDIODRIVER=dummy)\n");
        return 1;
    }
    {
        MainWindow window;
        player::ConnectPlaybackHandlers(window);
        window.show();
        AddRow(window, songA, QStringLiteral("正弦 - 440"));
        AddRow(window, songB, QStringLiteral("噪声 - 粉红"));
        RunEventLoopFor(300);
        SongChange(window);

        // CPU with the null output, spectrum on.
        player::StopPlayback();
        // The output kind can only change between Free and Init, so playback stops first.
        gObjects.audio->Free();
        audio::lib::SetDefaultOutput(audio::lib::OutputKind::kNull);
        gObjects.audio->Init();
        // A toggle, which turns the spectrum on from the state it starts in.
        player::OnSpectrumToggle();
        // Row 1 is the pink-noise song, the same file ffplay plays afterwards.
        window.List(QStringLiteral("播放列表框"))->SetCurrentRow(1);
        window.Raise(QStringLiteral("播放列表框"), runtime::UnitEvent::DoubleClick);
        // The first 500 ms, which include opening the song, are left out of the measured span.
        RunEventLoopFor(500);
        const double before = SelfCpu();
        QElapsedTimer wall;
        wall.start();
        RunEventLoopFor(cpuSeconds * 1000);
        // CPU seconds divided by wall seconds. For example, 0.2 s of CPU over 10 s gives 2%.
        const double ours = (SelfCpu() - before) / (wall.elapsed() / 1000.0) * 100.0;
        // Divides by the nominal seconds rather than a measured wall time.
        const double theirs = FfplayCpu(songB, cpuSeconds) / cpuSeconds * 100.0;
        std::printf("\nCPU of one core over %d s, pink-noise MP3, spectrum on (platform %s)\n", cpuSeconds,
                    qPrintable(QApplication::platformName()));
        std::printf("  zarvo player  %5.2f %%   (goal <= 3 %%)\n", ours);
        std::printf("  ffplay -nodisp %5.2f %%\n", theirs);
        player::StopPlayback();
    }
    gObjects.audio->Free();
    DestroyAllGlobals();
    return 0;
}
