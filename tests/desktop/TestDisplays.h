// Real window systems for tests that need one: Xvfb on a free display with
// picom compositing it, and weston's headless Wayland compositor. Each
// server belongs to the object that started it and ends with it; a server
// whose program is not installed simply does not start, and the tests that
// need it skip.
#pragma once

#include <QProcess>
#include <QString>

#include <memory>
#include <string>

namespace testdisplays {

class XServer {
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Xvfb on the first free display; false when it cannot run.
    bool Start();
    // ":N" while running, else empty.
    QString Display() const { return display_; }

private:
    std::unique_ptr<QProcess> process_;
    QString display_;
};

// Starts picom on the display and keeps it running while the returned
// process lives; null when picom is missing. The caller waits until the
// desktop reports a compositor.
std::unique_ptr<QProcess> StartCompositor(const QString& display);

class WaylandServer {
public:
    WaylandServer() = default;
    ~WaylandServer();
    WaylandServer(const WaylandServer&) = delete;
    WaylandServer& operator=(const WaylandServer&) = delete;

    // weston's headless backend with its socket in the runtime folder; false
    // when weston is missing or its socket did not appear.
    bool Start(const QString& runtimeDir, const QString& socketName);
    QString Socket() const { return socket_; }

private:
    std::unique_ptr<QProcess> process_;
    QString socket_;
};

// Whether GoogleTest was only asked to list the tests: no server is needed.
bool ListingTests(int argc, char** argv);

// A fresh folder set as XDG_RUNTIME_DIR for the whole test program, so that
// sockets and the program's lock never meet those of a run beside it;
// removed with the object.
class PrivateRuntimeDir {
public:
    PrivateRuntimeDir();
    ~PrivateRuntimeDir();
    PrivateRuntimeDir(const PrivateRuntimeDir&) = delete;
    PrivateRuntimeDir& operator=(const PrivateRuntimeDir&) = delete;
    QString Path() const { return QString::fromStdString(path_); }

private:
    std::string path_;
};

// Stops a process started here: SIGTERM, then SIGKILL if it lingers.
void Stop(QProcess& process);

// The first line a program prints for these arguments, or empty when it
// cannot run.
QString RunForOutput(const QString& program, const QStringList& arguments, int timeoutMs = 5000);

}  // namespace testdisplays
