#include "player/ConversionWorker.h"

#include "state/Globals.h"
#include "audio/AudioEngine.h"
#include "base/Threads.h"
#include "player/Conversion.h"
#include "player/Playlist.h"
#include "runtime/UnitWindow.h"
#include "runtime/Workers.h"

#include <array>
#include <memory>
#include <unordered_set>

namespace player {

namespace {

// Rows that a running worker has taken and not yet handed back.
std::unordered_set<uint64_t> sClaimedRows;

void Release(const std::vector<uint64_t>& ids) {
    for (uint64_t id : ids) sClaimedRows.erase(id);
}

void ShowConvertingTitle(const std::string& name) {
    runtime::UnitWindow* window = PlaylistWindow();
    if (!window) return;
    const bool songActive = gObjects.audio && gObjects.audio->IsActive(gPlayback.stream) != 0;
    const std::string title = (songActive ? "Zarvo音乐 7     正在转换列表： " : "正在转换列表： ") + name;
    window->setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
}

// UI thread: one batch of a worker.
void TakeBatch(const std::vector<ConversionResult>& batch, bool finished,
               const std::shared_ptr<std::vector<uint64_t>>& workerRows) {
    std::vector<uint64_t> done;
    done.reserve(batch.size());
    for (const ConversionResult& r : batch) done.push_back(r.rowId);
    Release(done);
    if (ApplyConversionResults(batch) > 0) {
        // The name the row shows now: a tag save since may have renamed it.
        const int entry = EntryOfRowId(batch.back().rowId);
        ShowConvertingTitle(entry > 0 ? PlaylistEntryName(entry) : batch.back().name);
        SavePlaylistSoon();
    }
    if (finished) {
        Release(*workerRows);
        FlushPlaylistSave();
    }
}

}  // namespace

void StartConversionWorker(int& slot, std::initializer_list<int> others) {
    bool allRunning = true;
    for (int handle : others) allRunning = allRunning && base::GetThreadState(handle) == base::kThreadRunning;
    if (allRunning) return;

    std::vector<ConversionJob> jobs;
    for (ConversionJob& job : SnapshotUnconverted(static_cast<size_t>(PlaylistCount()))) {
        if (sClaimedRows.insert(job.rowId).second) jobs.push_back(std::move(job));
    }
    // With nothing to convert no worker starts, so the list is not
    // reported busy for nothing.
    if (jobs.empty()) return;
    auto workerRows = std::make_shared<std::vector<uint64_t>>();
    for (const ConversionJob& job : jobs) workerRows->push_back(job.rowId);

    // The rows are the program's, not a window's: the worker belongs to the
    // application.
    slot = runtime::StartWorker(nullptr, [jobs = std::move(jobs), workerRows](const runtime::ResultPort& ui) {
        RunConversion(
            jobs,
            [workerRows, &ui](std::vector<ConversionResult>&& batch, bool finished) {
                ui.Post([batch = std::move(batch), finished, workerRows] { TakeBatch(batch, finished, workerRows); });
            },
            [] { return base::StopRequested(); });
    });
    if (slot == 0) Release(*workerRows);
}

bool PlaylistWorkerBusy() {
    for (int handle : {gPlaylist.workerThread1, gPlaylist.workerThread4, gPlaylist.workerThread2}) {
        if (base::GetThreadState(handle) == base::kThreadRunning) return true;
    }
    return false;
}

namespace {

std::array<int, 4> WorkerSlots() {
    return {gPlaylist.workerThread1, gPlaylist.workerThread4, gPlaylist.workerThread2, gPlaylist.workerThread3};
}

}  // namespace

void RequestConversionWorkersStop() {
    for (int handle : WorkerSlots()) base::RequestThreadStop(handle);
}

void StopConversionWorkers(int timeoutMs) { base::StopThreads(WorkerSlots(), timeoutMs); }

}  // namespace player
