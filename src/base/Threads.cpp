#include "base/Threads.h"

#include <algorithm>
#include <cstdint>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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

using Clock = std::chrono::steady_clock;

// The quit's deadline in ticks of the clock; none while it holds the
// largest value.
constexpr Clock::rep kNoQuitDeadline = std::numeric_limits<Clock::rep>::max();
std::atomic<Clock::rep> gQuitDeadline{kNoQuitDeadline};

// Until when a wait of timeoutMs (negative: no limit) may last: its own
// limit or the quit's deadline, whichever comes first; none for a wait
// without limit outside a quit.
std::optional<Clock::time_point> WaitUntil(int timeoutMs) {
    std::optional<Clock::time_point> until;
    if (timeoutMs >= 0) until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const Clock::rep quit = gQuitDeadline.load();
    if (quit != kNoQuitDeadline) {
        const Clock::time_point quitAt{Clock::duration(quit)};
        if (!until || quitAt < *until) until = quitAt;
    }
    return until;
}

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

// Waits until the record says ended, until the deadline at most (none:
// without limit).
bool WaitEnded(ThreadRecord& record, std::optional<Clock::time_point> deadline) {
    std::unique_lock lock(record.mutex);
    if (!deadline) {
        record.endedSignal.wait(lock, [&] { return record.ended; });
        return true;
    }
    return record.endedSignal.wait_until(lock, *deadline, [&] { return record.ended; });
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

// JoinThread with the deadline worked out.
bool JoinUntil(int handle, std::optional<Clock::time_point> deadline) {
    std::shared_ptr<ThreadRecord> record = FindRecord(handle);
    if (!record) return true;
    if (record.get() == tCurrent) return false;
    if (!WaitEnded(*record, deadline)) return false;
    Reap(handle);
    return true;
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

bool JoinThread(int handle, int timeoutMs) { return JoinUntil(handle, WaitUntil(timeoutMs)); }

void RequestThreadStop(int handle) {
    if (auto record = FindRecord(handle)) record->stop = true;
}

bool StopRequested() { return tCurrent != nullptr && tCurrent->stop.load(); }

void StopThreads(std::span<const int> handles, int timeoutMs) {
    for (int handle : handles) RequestThreadStop(handle);
    const std::optional<Clock::time_point> deadline = WaitUntil(std::max(timeoutMs, 0));
    for (int handle : handles) JoinUntil(handle, deadline);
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
    const std::optional<Clock::time_point> deadline = WaitUntil(std::max(timeoutMs, 0));
    bool allEnded = true;
    for (auto& [handle, record] : running) {
        if (WaitEnded(*record, deadline))
            Reap(handle);
        else
            allEnded = false;
    }
    return allEnded;
}

void SetQuitDeadline(std::chrono::steady_clock::time_point deadline) {
    Clock::rep wanted = deadline.time_since_epoch().count();
    Clock::rep now = gQuitDeadline.load();
    while (wanted < now && !gQuitDeadline.compare_exchange_weak(now, wanted)) {}
}

void ClearQuitDeadline() { gQuitDeadline = kNoQuitDeadline; }

}  // namespace base
