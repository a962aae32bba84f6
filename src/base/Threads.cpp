#include "base/Threads.h"

#include <algorithm>
#include <cstdint>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace base {
namespace {

struct ThreadRecord {
    std::mutex mutex;
    std::condition_variable endedSignal;
    bool ended = false;
    std::atomic<bool> stop{false};
};

struct Entry {
    std::shared_ptr<ThreadRecord> record;
    std::thread thread;
};

// Every thread stays here from its start until it is joined. The registry
// lives until the process ends (never destroyed): a thread still running
// at exit (one that did not end within the bounded wait) is never
// destroyed while joinable, and finds the registry in place.
struct Registry {
    std::mutex mutex;
    int lastHandle = 0;
    std::map<int, Entry> threads;
};

Registry& TheRegistry() {
    static auto* registry = new Registry;
    return *registry;
}

thread_local ThreadRecord* tCurrent = nullptr;

bool Ended(ThreadRecord& record) {
    std::lock_guard lock(record.mutex);
    return record.ended;
}

// Takes the threads that have ended out of the registry (caller holds its
// lock); joining them is then quick, as each has only its return left.
std::vector<std::thread> TakeEnded(Registry& r) {
    std::vector<std::thread> ended;
    for (auto it = r.threads.begin(); it != r.threads.end();) {
        if (Ended(*it->second.record)) {
            ended.push_back(std::move(it->second.thread));
            it = r.threads.erase(it);
        } else {
            ++it;
        }
    }
    return ended;
}

void JoinAll(std::vector<std::thread>& threads) {
    for (std::thread& t : threads) {
        if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
    }
}

std::shared_ptr<ThreadRecord> FindRecord(int handle) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.threads.find(handle);
    return it == r.threads.end() ? nullptr : it->second.record;
}

// Waits until the record says ended, until the deadline at most.
bool WaitEnded(ThreadRecord& record, std::chrono::steady_clock::time_point deadline, bool bounded) {
    std::unique_lock lock(record.mutex);
    if (!bounded) {
        record.endedSignal.wait(lock, [&] { return record.ended; });
        return true;
    }
    return record.endedSignal.wait_until(lock, deadline, [&] { return record.ended; });
}

// Joins the thread of `handle` once it has ended (it may be taken already).
void Reap(int handle) {
    std::thread thread;
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        auto it = r.threads.find(handle);
        if (it == r.threads.end()) return;
        thread = std::move(it->second.thread);
        r.threads.erase(it);
    }
    if (thread.joinable()) thread.join();
}

}  // namespace

int StartThread(std::function<void()> routine) {
    if (!routine) return 0;
    Registry& r = TheRegistry();
    auto record = std::make_shared<ThreadRecord>();
    std::vector<std::thread> ended;
    int handle = 0;
    {
        std::lock_guard lock(r.mutex);
        ended = TakeEnded(r);
        std::thread thread;
        try {
            thread = std::thread([record, routine = std::move(routine)] {
                tCurrent = record.get();
                routine();
                tCurrent = nullptr;
                std::lock_guard recordLock(record->mutex);
                record->ended = true;
                record->endedSignal.notify_all();
            });
        } catch (const std::system_error&) {
            handle = 0;
        }
        if (thread.joinable()) {
            handle = ++r.lastHandle;
            r.threads.emplace(handle, Entry{std::move(record), std::move(thread)});
        }
    }
    JoinAll(ended);
    return handle;
}

int StartThread(std::function<void(intptr_t)> routine, intptr_t argument) {
    if (!routine) return 0;
    return StartThread([routine = std::move(routine), argument] { routine(argument); });
}

ThreadState GetThreadState(int handle) {
    Registry& r = TheRegistry();
    std::shared_ptr<ThreadRecord> record;
    {
        std::lock_guard lock(r.mutex);
        if (handle <= 0 || handle > r.lastHandle) return kThreadNone;
        auto it = r.threads.find(handle);
        if (it == r.threads.end()) return kThreadEnded;
        record = it->second.record;
    }
    return Ended(*record) ? kThreadEnded : kThreadRunning;
}

bool JoinThread(int handle, int timeoutMs) {
    std::shared_ptr<ThreadRecord> record = FindRecord(handle);
    if (!record) return true;
    if (record.get() == tCurrent) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    if (!WaitEnded(*record, deadline, timeoutMs >= 0)) return false;
    Reap(handle);
    return true;
}

void RequestThreadStop(int handle) {
    if (auto record = FindRecord(handle)) record->stop = true;
}

bool StopRequested() { return tCurrent != nullptr && tCurrent->stop.load(); }

void StopThreads(std::span<const int> handles, int timeoutMs) {
    for (int handle : handles) RequestThreadStop(handle);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (int handle : handles) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        JoinThread(handle, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    }
}

bool StopAllThreads(int timeoutMs) {
    std::vector<std::pair<int, std::shared_ptr<ThreadRecord>>> running;
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        for (auto& [handle, entry] : r.threads) {
            if (entry.record.get() == tCurrent) continue;
            entry.record->stop = true;
            running.emplace_back(handle, entry.record);
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    bool allEnded = true;
    for (auto& [handle, record] : running) {
        if (WaitEnded(*record, deadline, true))
            Reap(handle);
        else
            allEnded = false;
    }
    return allEnded;
}

}  // namespace base
