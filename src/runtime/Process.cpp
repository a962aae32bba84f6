#include "runtime/Process.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace runtime {

namespace {

// Set by EndProcess, taken by RunMessageLoop (UI thread only).
std::optional<int> gExitRequest;
// When the running loop was first asked to end, and when the last one was.
std::optional<std::chrono::steady_clock::time_point> gExitRequestedAt;
std::chrono::steady_clock::time_point gLastExitRequest;
// Read by any thread (an exit() may come from a worker).
std::atomic<bool> gInMessageLoop{false};

}  // namespace

void EndProcess(int code) {
    if (!gExitRequestedAt) gExitRequestedAt = std::chrono::steady_clock::now();
    gExitRequest = code;
    QCoreApplication::exit(code);
}

void EndProcessNow(int code) {
    std::fflush(nullptr);
    ::_exit(code);
}

int RunMessageLoop() {
    int code = 0;
    if (!gExitRequest) {
        gInMessageLoop = true;
        code = QCoreApplication::exec();
        gInMessageLoop = false;
    }
    code = gExitRequest.value_or(code);
    gExitRequest.reset();
    gLastExitRequest = gExitRequestedAt.value_or(std::chrono::steady_clock::now());
    gExitRequestedAt.reset();
    return code;
}

std::chrono::steady_clock::time_point LastExitRequestTime() { return gLastExitRequest; }

bool InMessageLoop() { return gInMessageLoop; }

bool ExitRequested() { return gExitRequestedAt.has_value(); }

void ProcessPendingMessages() { QCoreApplication::processEvents(); }

bool OnUiThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void PostToUiThread(std::function<void()> work) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void CallOnUiThread(const std::function<void()>& work) {
    if (OnUiThread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), work, Qt::BlockingQueuedConnection);
}

}  // namespace runtime
