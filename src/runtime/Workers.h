// Workers of the UI: a routine on a thread of its own (base::StartThread)
// that belongs to an object of the UI thread, its owner. The worker hands
// its results back through a ResultPort: each call runs on the UI thread
// while the owner lives, and is dropped once the owner is gone, however
// late it comes. When the owner goes, its running workers are asked to
// stop (base::StopRequested, which curl transfers obey) and joined, with
// one bounded wait for all of them.
//
//   runtime::StartWorker(window, [](const runtime::ResultPort& ui) {
//       std::string text = FetchText();
//       ui.Post([text] { ShowText(text); });
//   });
#pragma once

#include <functional>
#include <memory>

class QObject;

namespace runtime {

// How long an owner that goes waits for its workers to end, all together.
inline constexpr int kWorkerStopWaitMs = 5000;
// How long after the quit request the program waits for its workers to end
// before it ends without them, all waits of the quit together: a download
// or a parse still under way never holds the program.
inline constexpr int kQuitWorkerWaitMs = 500;

class ResultPort {
public:
    ResultPort() = default;  // belongs to nobody: drops every call

    // Any thread. Queues `work` for the UI thread; it is dropped when the
    // owner is gone, now or before the call's turn comes.
    void Post(std::function<void()> work) const;
    // False once the owner is gone.
    bool Open() const;

    struct Shared;

private:
    friend ResultPort PortOf(QObject* owner);
    friend int StartWorker(QObject* owner, std::function<void(const ResultPort&)> routine);
    explicit ResultPort(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Shared> shared_;
};

// UI thread. The port that hands results to `owner`; a null owner gives
// one that drops every call.
ResultPort PortOf(QObject* owner);

// UI thread. Starts `routine` on a worker that belongs to `owner` (a null
// owner: to the application). 0 when no thread could be started; the
// routine then does not run.
int StartWorker(QObject* owner, std::function<void(const ResultPort&)> routine);

}  // namespace runtime
