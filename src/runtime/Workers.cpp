#include "runtime/Workers.h"

#include "base/Threads.h"

#include <QCoreApplication>
#include <QObject>

#include <mutex>
#include <vector>

namespace runtime {

// What a port and the owner's anchor share: the anchor while it exists.
struct ResultPort::Shared {
    std::mutex mutex;
    QObject* anchor = nullptr;
};

namespace {

// A child of the owner, so it goes with it. Calls are queued to the anchor
// rather than to the owner: Qt drops the calls still queued for an object
// when it is destroyed, and the anchor's pointer is cleared under the lock
// first, so no call can be queued for it afterwards.
class WorkerAnchor : public QObject {
public:
    explicit WorkerAnchor(QObject* owner) : QObject(owner), shared_(std::make_shared<ResultPort::Shared>()) {
        shared_->anchor = this;
    }

    ~WorkerAnchor() override {
        {
            std::lock_guard lock(shared_->mutex);
            shared_->anchor = nullptr;
        }
        base::StopThreads(workers_, kWorkerStopWaitMs);
    }

    const std::shared_ptr<ResultPort::Shared>& shared() const { return shared_; }

    void Adopt(int worker) {
        // Ended workers are forgotten, so a long-lived owner keeps few.
        std::erase_if(workers_, [](int w) { return base::GetThreadState(w) != base::kThreadRunning; });
        workers_.push_back(worker);
    }

private:
    std::shared_ptr<ResultPort::Shared> shared_;
    std::vector<int> workers_;
};

WorkerAnchor* AnchorOf(QObject* owner) {
    for (QObject* child : owner->children()) {
        if (auto* anchor = dynamic_cast<WorkerAnchor*>(child)) return anchor;
    }
    return new WorkerAnchor(owner);
}

}  // namespace

void ResultPort::Post(std::function<void()> work) const {
    if (!shared_) return;
    std::lock_guard lock(shared_->mutex);
    if (shared_->anchor != nullptr) QMetaObject::invokeMethod(shared_->anchor, std::move(work), Qt::QueuedConnection);
}

bool ResultPort::Open() const {
    if (!shared_) return false;
    std::lock_guard lock(shared_->mutex);
    return shared_->anchor != nullptr;
}

ResultPort PortOf(QObject* owner) {
    if (owner == nullptr) return ResultPort();
    return ResultPort(AnchorOf(owner)->shared());
}

int StartWorker(QObject* owner, std::function<void(const ResultPort&)> routine) {
    if (owner == nullptr) owner = QCoreApplication::instance();
    if (owner == nullptr || !routine) return 0;
    WorkerAnchor* anchor = AnchorOf(owner);
    const int worker =
        base::StartThread([port = ResultPort(anchor->shared()), routine = std::move(routine)] { routine(port); });
    if (worker != 0) anchor->Adopt(worker);
    return worker;
}

}  // namespace runtime
