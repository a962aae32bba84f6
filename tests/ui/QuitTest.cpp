// Quitting never waits for workers one after another: with a lookup held by
// a service that never answers, a worker busy with work that does not look
// at stop requests (a long parse) and three tag-conversion workers each
// measuring a long recording without a length header (which takes seconds
// and is not cut short), the program saves its state at once and ends
// within a second of the request: every wait of the quit ends by one
// deadline, kQuitWorkerWaitMs after the request, on the exit command or on
// SIGTERM, and also where the program does not end the process itself (the
// start routine returns: the windows' owners and the exit routine wait no
// longer). The loop ended another way (QCoreApplication::exit), the
// process ended by exit() from inside the loop, and the X server going
// (Qt's X11 layer then calls exit()) quit the same way: the state saved at
// once, the end within the deadline. A second start that was refused ends
// without touching the running program's files.
//
// The program runs in a child process (this test program again, running
// the disabled test below), since it ends that process.
#include "TestDisplays.h"
#include "state/Globals.h"
#include "app/MainWindow.h"
#include "app/ProgramMain.h"
#include "app/QuitSignals.h"
#include "base/Files.h"
#include "base/IniItems.h"
#include "base/Threads.h"
#include "player/AddFiles.h"
#include "player/PlaylistFile.h"
#include "player/Playlist.h"
#include "player/SingleInstance.h"
#include "player/SongMedia.h"
#include "runtime/RecordingDesktopServices.h"
#include "runtime/UnitWindow.h"
#include "runtime/Workers.h"
#include "windows/ExitDialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kModeVariable = "ZARVO_QUIT_TEST_MODE";
constexpr const char* kLongSongVariable = "ZARVO_QUIT_TEST_LONG_SONG";
// The runtime folder whose lock the running program (the parent) holds.
constexpr const char* kRuntimeVariable = "ZARVO_QUIT_TEST_RUNTIME";
constexpr const char* kSongName = "歌手 - 歌名";
constexpr const char* kQuitNowFile = "quit-now";

// A service on 127.0.0.1 that takes connections (the system completes them)
// and never answers. Gives its port; the socket lives as long as the process.
int SilentService() {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

// An MP3 of many hours in the smallest frames and without a length header
// (copies of one hour, each with a tag of its own): its length is measured
// by walking every frame, a few seconds of work. Empty when it cannot be made.
std::string MakeLongSong(const std::string& folder) {
    const std::string hour = folder + "/hour.mp3", path = folder + "/long.mp3";
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i anullsrc=r=8000:cl=mono -t 3600 -c:a libmp3lame "
        "-b:a 8k -write_xing 0 '" +
        hour + "' </dev/null";
    if (std::system(command.c_str()) != 0) return {};
    const std::string bytes = base::ReadWholeFile(hour);
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 80 && out; ++i) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !bytes.empty() && out ? path : std::string();
}

void SayReady() {
    std::printf("ready\n");
    std::fflush(stdout);
}

// The child: the program with busy workers, quit by the exit command or by
// the parent's SIGTERM once it says "ready"; or, in mode "refused", a second
// start that the parent's lock refuses.
TEST(QuitChild, DISABLED_ProgramWithBusyWorkers) {
    const QByteArray mode = qgetenv(kModeVariable);
    ASSERT_FALSE(mode.isEmpty()) << "run by QuitTest only";
    InstallQuitSignalHandlers();
    if (mode != "returning") EndAtOnceWhenWorkersLinger();
    if (mode == "refused") {
        // The test main gave this process a runtime folder of its own.
        ::setenv("XDG_RUNTIME_DIR", qgetenv(kRuntimeVariable).constData(), 1);
        EXPECT_EQ(RunProgram([](MainWindow& window) {
                      // The start was refused: only the prompt shows.
                      EXPECT_TRUE(gPrompt.exitOnClose);
                      EXPECT_FALSE(window.isVisible());
                      QTimer::singleShot(500, &window, &SayReady);
                  }),
                  0);
        return;
    }
    const int port = SilentService();
    ASSERT_NE(port, 0);
    const std::string home = qgetenv("ZARVO_HOME").toStdString();
    ASSERT_TRUE(
        base::WriteIniItem(home + "/Setting.ini", "Online", "NetEaseBase", "http://127.0.0.1:" + std::to_string(port)));
    // The loader's conversion worker takes the play list's unconverted row.
    const std::string longSong = qgetenv(kLongSongVariable).toStdString();
    ASSERT_TRUE(player::WritePlaylistFile(player::PlaylistFilePath(), {{longSong, "", "", ""}}));
    runtime::ScopedFakeDesktop desktop;
    RunProgram([&](MainWindow& window) {
        // State the exit handlers save: a new row (its save still pending)
        // and the entry playing.
        player::AddPlaylistRow("/music/" + std::string(kSongName) + ".mp3");
        player::SavePlaylistSoon();
        gPlayback.currentTrackIndex = 1;
        // The add-files and add-folder conversion workers, busy as well.
        player::AddFilesToPlaylist({longSong});
        desktop.fake.folderToBrowse = base::FolderOfPath(longSong);
        player::OnMenuAddFolder();
        for (int slot : {gPlaylist.workerThread1, gPlaylist.workerThread4, gPlaylist.workerThread2})
            ASSERT_EQ(base::GetThreadState(slot), base::kThreadRunning);
        // Lyric and cover lookups that the silent service holds, and work
        // that never looks at stop requests.
        player::SetOnlineLookups(true);
        player::ShowSongLyrics(kSongName);
        player::ShowSongCover(kSongName);
        runtime::StartWorker(&window, [](const runtime::ResultPort&) {
            for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });
        QTimer::singleShot(500, &window, [mode] {
            SayReady();
            if (mode == "signal" || mode == "display") return;
            if (mode == "quit" || mode == "exit") {
                // Ended from elsewhere once the parent asks (a file of that name).
                auto* asked = new QTimer(QCoreApplication::instance());
                QObject::connect(asked, &QTimer::timeout, [mode] {
                    if (!base::FileExists(qgetenv("ZARVO_HOME").toStdString() + "/" + kQuitNowFile)) return;
                    // The loop ended without asking the windows to close.
                    if (mode == "quit") QCoreApplication::exit(0);
                    // What Qt's X11 layer does when the display goes.
                    if (mode == "exit") std::exit(1);
                });
                asked->start(5);
                return;
            }
            // The exit dialog's quit choice, as the user gives it.
            runtime::UnitWindow* dialog = CreateExitDialog();
            dialog->Load();
            dialog->Raise(QStringLiteral("标签1"), runtime::UnitEvent::LeftDown);
            dialog->Raise(QStringLiteral("图形按钮1"), runtime::UnitEvent::Click);
        });
    });
    if (mode == "returning") {
        // The workers that never end stay behind; the process ends here.
        std::fflush(nullptr);
        ::_exit(0);
    }
    ADD_FAILURE() << "the program waited for its workers";
}

// Starts the child in `mode` and waits for its "ready"; false when it never
// said it.
bool StartChild(QProcess& program, const char* mode, const QProcessEnvironment& base, QByteArray* output = nullptr) {
    QProcessEnvironment env = base;
    env.insert(QString::fromUtf8(kModeVariable), QString::fromUtf8(mode));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_also_run_disabled_tests"),
                   QStringLiteral("--gtest_filter=QuitChild.DISABLED_ProgramWithBusyWorkers")});
    if (!program.waitForStarted(10000)) return false;
    QByteArray said;
    QElapsedTimer waiting;
    waiting.start();
    while (!said.contains("ready\n") && program.state() == QProcess::Running && waiting.elapsed() < 60000) {
        program.waitForReadyRead(100);
        said += program.readAllStandardOutput();
    }
    if (output) *output = said;
    if (said.contains("ready\n")) return true;
    std::cout << said.toStdString();
    program.kill();
    program.waitForFinished();
    return false;
}

TEST(Quit, SavesAtOnceAndEndsWithinASecondOfTheRequest) {
    constexpr qint64 kBoundMs = 1000;
    QTemporaryDir songs;
    const std::string longSong = MakeLongSong(songs.path().toStdString());
    ASSERT_FALSE(longSong.empty()) << "ffmpeg could not make the song";
    for (const char* mode : {"command", "signal", "returning", "quit", "exit", "display"}) {
        SCOPED_TRACE(mode);
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // "display": the program on an X server of its own, which goes.
        std::unique_ptr<testdisplays::XServer> server;
        if (std::string(mode) == "display") {
            server = std::make_unique<testdisplays::XServer>();
            if (!server->Start()) {
                std::cout << "display: left out, needs Xvfb\n";
                continue;
            }
            env.insert(QStringLiteral("DISPLAY"), server->Display());
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        }
        env.insert(QStringLiteral("ZARVO_HOME"), home.path());
        env.insert(QString::fromUtf8(kLongSongVariable), QString::fromStdString(longSong));
        QProcess program;
        ASSERT_TRUE(StartChild(program, mode, env));
        const std::string folder = home.path().toStdString();
        const std::string settings = folder + "/Setting.ini";
        const std::string list = folder + "/" + std::string(player::kPlaylistFileName);
        const std::string row = "/music/" + std::string(kSongName) + ".mp3";
        ASSERT_EQ(base::ReadWholeFile(list).find(row), std::string::npos) << "saved before the quit";

        QElapsedTimer quitting;
        quitting.start();
        if (std::string(mode) == "signal") ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        if (std::string(mode) == "quit" || std::string(mode) == "exit") {
            ASSERT_TRUE(base::WriteWholeFile(folder + "/" + kQuitNowFile, ""));
        }
        server.reset();
        // The state files are written before the wait for the workers.
        qint64 savedMs = -1;
        while (!program.waitForFinished(5) && quitting.elapsed() < 20000) {
            if (savedMs < 0 && base::ReadWholeFile(settings).find("NextPlay=1") != std::string::npos &&
                base::ReadWholeFile(list).find(row) != std::string::npos)
                savedMs = quitting.elapsed();
        }
        ASSERT_EQ(program.state(), QProcess::NotRunning);
        const qint64 elapsedMs = quitting.elapsed();
        std::cout << mode << ": saved after " << savedMs << " ms, ended " << elapsedMs << " ms after the request\n";
        EXPECT_LT(elapsedMs, kBoundMs);
        EXPECT_GE(savedMs, 0) << "the state was saved only as the program ended";
        EXPECT_LT(savedMs, runtime::kQuitWorkerWaitMs) << "the saves waited for the workers";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        // exit(1) is how Qt's X11 layer ends the process.
        EXPECT_EQ(program.exitCode(), std::string(mode) == "exit" || std::string(mode) == "display" ? 1 : 0);

        base::ClearIniCache();
        EXPECT_EQ(base::ReadIniItem(settings, "Orther", "NextPlay"), "1");
        EXPECT_NE(base::ReadWholeFile(list).find(row), std::string::npos);
    }
}

TEST(Quit, ARefusedStartEndedBySigtermWritesNothing) {
    QTemporaryDir home;
    // The running program: its lock (in the runtime folder the test main
    // gave this process), its settings and its play list.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZARVO_HOME"), home.path());
    env.insert(QString::fromUtf8(kRuntimeVariable), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    const std::string lockPath = player::SingleInstanceLockPath();
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const std::string settings = home.path().toStdString() + "/Setting.ini";
    const std::string list = home.path().toStdString() + "/" + std::string(player::kPlaylistFileName);
    const std::string settingsBytes = "[Orther]\r\nNextPlay=5\r\nMode=2\r\n";
    const std::string listBytes =
        std::string(player::kPlaylistFileHeader) + "\r\n/m/a.mp3|  1|a|00:01|真\r\n/m/b.mp3|  2|b|00:01|真";
    ASSERT_TRUE(base::WriteWholeFile(settings, settingsBytes));
    ASSERT_TRUE(base::WriteWholeFile(list, listBytes));

    QProcess program;
    QByteArray said;
    ASSERT_TRUE(StartChild(program, "refused", env, &said));
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(10000));
    said += program.readAllStandardOutput();
    EXPECT_FALSE(said.contains("Failure")) << said.toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(base::ReadWholeFile(settings), settingsBytes);
    EXPECT_EQ(base::ReadWholeFile(list), listBytes);
    ::close(lock);
}

}  // namespace
