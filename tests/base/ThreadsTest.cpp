#include "base/Random.h"
#include "base/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <vector>

namespace base {
namespace {

TEST(ThreadsTest, StatesFromRunningToEnded) {
    EXPECT_EQ(GetThreadState(0), kThreadNone);
    EXPECT_EQ(GetThreadState(-5), kThreadNone);

    std::atomic<bool> release{false};
    std::atomic<intptr_t> seen{0};
    int handle = StartThread(
        [&](intptr_t argument) {
            while (!release) std::this_thread::yield();
            seen = argument;
        },
        3);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(GetThreadState(handle), kThreadRunning);
    EXPECT_EQ(GetThreadState(handle + 1000), kThreadNone) << "never given out";
    EXPECT_FALSE(JoinThread(handle, 10));

    release = true;
    EXPECT_TRUE(JoinThread(handle));
    EXPECT_EQ(GetThreadState(handle), kThreadEnded);
    EXPECT_EQ(seen, 3);
    EXPECT_TRUE(JoinThread(handle));

    int next = StartThread([] {});
    EXPECT_GT(next, handle) << "handles are never reused";
    EXPECT_TRUE(JoinThread(next));
    EXPECT_EQ(StartThread(std::function<void()>()), 0);
}

TEST(ThreadsTest, CooperativeStop) {
    EXPECT_FALSE(StopRequested());
    int handle = StartThread([] {
        while (!StopRequested()) std::this_thread::yield();
    });
    RequestThreadStop(handle);
    EXPECT_TRUE(JoinThread(handle, 10000));
}

// The exit path: every running thread is asked to stop and joined; one
// that ignores the request is waited for only as long as allowed.
TEST(ThreadsTest, StopAllJoinsWithinTheWait) {
    int polite = StartThread([] {
        while (!StopRequested()) std::this_thread::yield();
    });
    std::atomic<bool> release{false};
    int stubborn = StartThread([&] {
        while (!release) std::this_thread::yield();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(StopAllThreads(100));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(GetThreadState(polite), kThreadEnded);
    EXPECT_EQ(GetThreadState(stubborn), kThreadRunning);

    release = true;
    EXPECT_TRUE(StopAllThreads(10000));
    EXPECT_EQ(GetThreadState(stubborn), kThreadEnded);
}

// Quitting with four busy workers that never look at stop requests: every
// wait of the quit, one after another, ends by the one deadline, so the
// quit takes no longer than it however many waits there are. A polite
// worker is still joined; a later deadline does not move the first.
TEST(ThreadsTest, TheWaitsOfAQuitEndTogetherAtItsDeadline) {
    std::atomic<bool> release{false};
    std::vector<int> busy;
    for (int i = 0; i < 4; ++i)
        busy.push_back(StartThread([&] {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }));
    int polite = StartThread([] {
        while (!StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    const auto start = std::chrono::steady_clock::now();
    SetQuitDeadline(start + std::chrono::milliseconds(500));
    SetQuitDeadline(start + std::chrono::seconds(30));
    EXPECT_FALSE(StopAllThreads(5000));
    EXPECT_EQ(GetThreadState(polite), kThreadEnded);
    StopThreads(busy, 5000);
    for (int handle : busy) EXPECT_FALSE(JoinThread(handle));
    EXPECT_FALSE(JoinThread(busy[0], 5000));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(490));
    EXPECT_LT(took, std::chrono::seconds(1));
    for (int handle : busy) EXPECT_EQ(GetThreadState(handle), kThreadRunning);

    // Outside a quit the waits are their own again.
    ClearQuitDeadline();
    release = true;
    for (int handle : busy) EXPECT_TRUE(JoinThread(handle));
}

TEST(RandomTest, StaysInRangeAndCoversIt) {
    std::set<int64_t> seen;
    for (int i = 0; i < 2000; ++i) {
        int64_t v = RandomInt(1, 5);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 5);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(RandomInt(7, 7), 7);
    int64_t swapped = RandomInt(10, 1);
    EXPECT_TRUE(swapped >= 1 && swapped <= 10);

    SeedRandom(42);
    std::vector<int64_t> first{RandomInt(1, 1000), RandomInt(1, 1000), RandomInt(1, 1000)};
    SeedRandom(42);
    std::vector<int64_t> second{RandomInt(1, 1000), RandomInt(1, 1000), RandomInt(1, 1000)};
    EXPECT_EQ(first, second);
    ReseedRandom();
}

}  // namespace
}  // namespace base
