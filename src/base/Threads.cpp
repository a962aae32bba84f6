#include "base/Threads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace base {
namespace {

struct ThreadRecord {
    std::mutex mutex;
    std::condition_variable endedSignal;
    bool ended = false;
    std::atomic<bool> stop{false};
};

// The registry lives until the process ends (never destroyed), so detached
// threads that end during exit still find it.
struct Registry {
    std::mutex mutex;
    int lastHandle = 0;
    std::map<int, std::shared_ptr<ThreadRecord>> running;
};

Registry& TheRegistry() {
    static auto* registry = new Registry;
    return *registry;
}

thread_local ThreadRecord* tCurrent = nullptr;

std::shared_ptr<ThreadRecord> FindRunning(int handle) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.running.find(handle);
    return it == r.running.end() ? nullptr : it->second;
}

}  // namespace

int StartThread(std::function<void()> routine) {
    if (!routine) return 0;
    Registry& r = TheRegistry();
    auto record = std::make_shared<ThreadRecord>();
    std::unique_lock lock(r.mutex);
    int handle = r.lastHandle + 1;
    try {
        std::thread([handle, record, routine = std::move(routine)] {
            tCurrent = record.get();
            routine();
            tCurrent = nullptr;
            {
                Registry& reg = TheRegistry();
                std::lock_guard regLock(reg.mutex);
                reg.running.erase(handle);
            }
            std::lock_guard recordLock(record->mutex);
            record->ended = true;
            record->endedSignal.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return 0;
    }
    // Registered before the lock is released, so the thread's own removal
    // (which needs the lock) always comes after this.
    r.lastHandle = handle;
    r.running.emplace(handle, std::move(record));
    return handle;
}

int StartThread(std::function<void(intptr_t)> routine, intptr_t argument) {
    if (!routine) return 0;
    return StartThread([routine = std::move(routine), argument] { routine(argument); });
}

ThreadState GetThreadState(int handle) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (handle <= 0 || handle > r.lastHandle) return kThreadNone;
    return r.running.count(handle) ? kThreadRunning : kThreadEnded;
}

bool JoinThread(int handle, int timeoutMs) {
    std::shared_ptr<ThreadRecord> record = FindRunning(handle);
    if (!record) return true;
    if (record.get() == tCurrent) return false;
    std::unique_lock lock(record->mutex);
    if (timeoutMs < 0) {
        record->endedSignal.wait(lock, [&] { return record->ended; });
        return true;
    }
    return record->endedSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                        [&] { return record->ended; });
}

void RequestThreadStop(int handle) {
    if (auto record = FindRunning(handle)) record->stop = true;
}

bool StopRequested() { return tCurrent != nullptr && tCurrent->stop.load(); }

}  // namespace base
