// Quitting never waits for workers: with a lookup held by a service that
// never answers and a worker busy with work that does not look at stop
// requests (a long parse), the program saves its state and ends within two
// seconds of the exit command or of SIGTERM.
//
// The program runs in a child process (this test program again, running
// the disabled test below), since it ends that process.
#include "state/Globals.h"
#include "app/MainWindow.h"
#include "app/ProgramMain.h"
#include "app/QuitSignals.h"
#include "base/Files.h"
#include "base/IniItems.h"
#include "player/PlaylistFile.h"
#include "player/Playlist.h"
#include "player/SongMedia.h"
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
#include <iostream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kModeVariable = "ZARVO_QUIT_TEST_MODE";
constexpr const char* kSongName = "歌手 - 歌名";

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

// The child: the program with busy workers, quit by the exit command or by
// the parent's SIGTERM once it says "ready".
TEST(QuitChild, DISABLED_ProgramWithBusyWorkers) {
    const QByteArray mode = qgetenv(kModeVariable);
    ASSERT_FALSE(mode.isEmpty()) << "run by QuitTest only";
    const int port = SilentService();
    ASSERT_NE(port, 0);
    const std::string settings = qgetenv("ZARVO_HOME").toStdString() + "/Setting.ini";
    ASSERT_TRUE(base::WriteIniItem(settings, "Online", "NetEaseBase", "http://127.0.0.1:" + std::to_string(port)));
    // As the program's entry does.
    InstallQuitSignalHandlers();
    EndAtOnceWhenWorkersLinger();
    RunProgram([&](MainWindow& window) {
        // State the exit handlers save: a new row (its save still pending)
        // and the entry playing.
        player::AddPlaylistRow("/music/" + std::string(kSongName) + ".mp3");
        player::SavePlaylistSoon();
        gPlayback.currentTrackIndex = 1;
        // Lyric and cover lookups that the silent service holds, and work
        // that never looks at stop requests.
        player::SetOnlineLookups(true);
        player::ShowSongLyrics(kSongName);
        player::ShowSongCover(kSongName);
        runtime::StartWorker(&window, [](const runtime::ResultPort&) {
            for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });
        QTimer::singleShot(500, &window, [mode] {
            std::printf("ready\n");
            std::fflush(stdout);
            if (mode != "command") return;
            // The exit dialog's quit choice, as the user gives it.
            runtime::UnitWindow* dialog = CreateExitDialog();
            dialog->Load();
            dialog->Raise(QStringLiteral("标签1"), runtime::UnitEvent::LeftDown);
            dialog->Raise(QStringLiteral("图形按钮1"), runtime::UnitEvent::Click);
        });
    });
    ADD_FAILURE() << "the program waited for its workers";
}

TEST(Quit, EndsWithinTwoSecondsWithWorkersBusyAndItsStateSaved) {
    for (const char* mode : {"command", "signal"}) {
        SCOPED_TRACE(mode);
        QTemporaryDir home;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZARVO_HOME"), home.path());
        env.insert(QString::fromUtf8(kModeVariable), QString::fromUtf8(mode));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_also_run_disabled_tests"),
                       QStringLiteral("--gtest_filter=QuitChild.DISABLED_ProgramWithBusyWorkers")});
        ASSERT_TRUE(program.waitForStarted(10000));
        QByteArray said;
        while (!said.contains("ready\n") && program.state() == QProcess::Running) {
            program.waitForReadyRead(100);
            said += program.readAllStandardOutput();
        }
        ASSERT_TRUE(said.contains("ready\n")) << said.toStdString();
        QElapsedTimer quitting;
        quitting.start();
        if (std::string(mode) == "signal") ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(20000));
        const qint64 elapsedMs = quitting.elapsed();
        said += program.readAllStandardOutput();
        std::cout << mode << ": ended " << elapsedMs << " ms after the request\n";
        EXPECT_LT(elapsedMs, 2000);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << said.toStdString();

        const std::string folder = home.path().toStdString();
        base::ClearIniCache();
        EXPECT_EQ(base::ReadIniItem(folder + "/Setting.ini", "Orther", "NextPlay"), "1");
        const std::string list = base::ReadWholeFile(folder + "/" + std::string(player::kPlaylistFileName));
        EXPECT_NE(list.find("/music/" + std::string(kSongName) + ".mp3"), std::string::npos) << list;
    }
}

}  // namespace
