// Workers that belong to an object of the UI thread: their results reach
// the UI thread while the object lives and are dropped once it is gone;
// the object's end stops and joins them.
#include "base/Threads.h"
#include "runtime/Process.h"
#include "runtime/Workers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using runtime::ResultPort;
using runtime::StartWorker;

void RunQueued() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

TEST(Workers, ResultsRunOnTheUiThreadWhileTheOwnerLives) {
    QObject owner;
    std::atomic<bool> posted{false};
    bool ranOnUi = false;
    const int worker = StartWorker(&owner, [&](const ResultPort& ui) {
        EXPECT_TRUE(ui.Open());
        ui.Post([&] { ranOnUi = runtime::OnUiThread(); });
        posted = true;
    });
    ASSERT_NE(worker, 0);
    ASSERT_TRUE(base::JoinThread(worker, 5000));
    EXPECT_FALSE(ranOnUi) << "queued, not run on the worker";
    RunQueued();
    EXPECT_TRUE(ranOnUi);
    EXPECT_FALSE(runtime::PortOf(nullptr).Open());
}

// A result that comes after its receiver is gone, and one queued before it
// went but not yet run: both are dropped, and nothing touches the
// receiver's memory.
TEST(Workers, LateResultsOfAGoneOwnerAreDropped) {
    struct Case {
        const char* name;
        bool postBeforeTheOwnerGoes;
    };
    for (const Case& c : {Case{"posted after", false}, Case{"queued before", true}}) {
        SCOPED_TRACE(c.name);
        auto owner = std::make_unique<QObject>();
        auto ran = std::make_shared<std::atomic<int>>(0);
        std::atomic<bool> stopSeen{false};
        const int worker = StartWorker(owner.get(), [&, ran, early = c.postBeforeTheOwnerGoes](const ResultPort& ui) {
            if (early) {
                ui.Post([ran] { ++*ran; });
                return;
            }
            while (!base::StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            stopSeen = true;
            EXPECT_FALSE(ui.Open());
            ui.Post([ran] { ++*ran; });
        });
        ASSERT_NE(worker, 0);
        if (c.postBeforeTheOwnerGoes) {
            ASSERT_TRUE(base::JoinThread(worker, 5000));
        }
        owner.reset();
        EXPECT_EQ(base::GetThreadState(worker), base::kThreadEnded) << "the owner's end joins its worker";
        EXPECT_EQ(stopSeen, !c.postBeforeTheOwnerGoes);
        RunQueued();
        EXPECT_EQ(*ran, 0);
    }
}

TEST(Workers, AnOwnerKeepsOneWayBackForAllItsWorkers) {
    QObject owner;
    int count = 0;
    int workers[3] = {};
    for (int& worker : workers) worker = StartWorker(&owner, [&](const ResultPort& ui) { ui.Post([&] { ++count; }); });
    for (int worker : workers) ASSERT_TRUE(base::JoinThread(worker, 5000));
    RunQueued();
    EXPECT_EQ(count, 3);
    EXPECT_EQ(owner.children().size(), 1) << "one anchor, however many workers";
}

}  // namespace
