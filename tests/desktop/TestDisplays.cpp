/*
 * Starts the window-system servers the desktop tests run against, all through one launcher that
 * returns null when the program is not on the PATH or does not start within five seconds. XServer
 * and WaylandServer each own their QProcess and stop it when destroyed, first with SIGTERM and
 * then with SIGKILL. A failed Start leaves them without a process, so Display() or Socket() stays
 * empty. RunForOutput uses the same launcher for short commands whose first output line is wanted.
 */
#include "TestDisplays.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <sys/prctl.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace testdisplays {

namespace {

std::unique_ptr<QProcess> Launch(const QString& program, const QStringList& arguments,
                                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    // findExecutable searches PATH, so a missing program gives null here and the caller can skip
    // instead of meeting a start error.
    if (QStandardPaths::findExecutable(program).isEmpty()) return nullptr;
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    // The server ends with the test program, even one that dies or leaves
    // without tearing down.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process->start(program, arguments);
    if (!process->waitForStarted(5000)) return nullptr;
    return process;
}

}  // namespace

// The loop starts at 1 to pass over the program name, and the flag counts at any position.
bool ListingTests(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--gtest_list_tests") return true;
    return false;
}

// mkdtemp fills in the trailing XXXXXX inside path_'s own buffer, so path_ then names the created
// folder; if it fails, XDG_RUNTIME_DIR is not changed.
PrivateRuntimeDir::PrivateRuntimeDir() : path_((std::filesystem::temp_directory_path() / "zarvo-run-XXXXXX").string()) {
    if (::mkdtemp(path_.data()) != nullptr) ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
}

PrivateRuntimeDir::~PrivateRuntimeDir() {
    std::error_code ignored;
    // The error_code overload reports a failure instead of throwing, which matters inside a
    // destructor.
    std::filesystem::remove_all(path_, ignored);
}

void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    // Each wait lasts at most 3 s, so a stubborn process takes about 6 s to stop.
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

XServer::~XServer() {
    if (process_) Stop(*process_);
}

bool XServer::Start() {
    // -displayfd picks a free display and reports its number on stdout.
    process_ =
        Launch(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!process_) return false;
    // Output is read until a newline arrives; if 10 s pass with no output, the loop ends with
    // whatever has arrived.
    QByteArray number;
    while (!number.contains('\n') && process_->waitForReadyRead(10000)) number += process_->readAllStandardOutput();
    number = number.trimmed();
    if (number.isEmpty()) {
        Stop(*process_);
        process_.reset();
        return false;
    }
    // For example, output of "1\n" trims to "1", and the display becomes ":1".
    display_ = QStringLiteral(":") + QString::fromLatin1(number);
    return true;
}

std::unique_ptr<QProcess> StartCompositor(const QString& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    // Xvfb has no GL: the XRender backend, and no user configuration.
    return Launch(QStringLiteral("picom"),
                  {QStringLiteral("--backend"), QStringLiteral("xrender"), QStringLiteral("--config"),
                   QStringLiteral("/dev/null")},
                  environment);
}

WaylandServer::~WaylandServer() {
    if (process_) Stop(*process_);
}

bool WaylandServer::Start(const QString& runtimeDir, const QString& socketName) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    // The server inherits neither display variable from the test process.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("DISPLAY"));
    process_ = Launch(QStringLiteral("weston"),
                      {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=") + socketName,
                       QStringLiteral("--idle-time=0"), QStringLiteral("--width=1280"), QStringLiteral("--height=800")},
                      environment);
    if (!process_) return false;
    // The socket is polled every 50 ms up to 100 times, about 5 s, and polling stops early if
    // weston exits.
    const QString socket = runtimeDir + QLatin1Char('/') + socketName;
    for (int i = 0; i < 100 && !QFileInfo::exists(socket) && process_->state() == QProcess::Running; ++i)
        QThread::msleep(50);
    if (!QFileInfo::exists(socket)) {
        Stop(*process_);
        process_.reset();
        return false;
    }
    socket_ = socketName;
    return true;
}

QString RunForOutput(const QString& program, const QStringList& arguments, int timeoutMs) {
    auto process = Launch(program, arguments);
    if (!process || !process->waitForFinished(timeoutMs)) return {};
    // Only the first line of stdout is kept, trimmed; a timeout and a missing program both give an
    // empty string.
    return QString::fromUtf8(process->readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
}

}  // namespace testdisplays
