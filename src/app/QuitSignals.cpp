/*
 * Turns SIGTERM, SIGINT and SIGHUP into a window close through a pipe. The signal handler writes
 * one byte; a notifier on the read end, owned by the window, drains the pipe and closes the
 * window. A byte written before the notifier exists stays in the pipe, so an early signal still
 * acts once the loop runs.
 */
#include "app/QuitSignals.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int gSignalPipe[2] = {-1, -1};

void OnQuitSignal(int) {
    const char byte = 1;
    // Only async-signal-safe calls here: the loop picks the byte up.
    [[maybe_unused]] const ssize_t written = write(gSignalPipe[1], &byte, 1);
}

}  // namespace

void InstallQuitSignalHandlers() {
    if (gSignalPipe[0] >= 0) return;
    if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

void CloseOnQuitSignals(QWidget& window) {
    if (gSignalPipe[0] < 0) return;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &window);
    QPointer<QWidget> target(&window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [target] {
        char bytes[16];
        // The read end is non-blocking, so this loop stops once the pipe is empty; several queued
        // signals give one close.
        while (read(gSignalPipe[0], bytes, sizeof bytes) > 0) {}
        if (target) target->close();
    });
}
