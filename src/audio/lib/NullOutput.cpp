// The null output: mixes in real time and discards the frames, for machines
// without sound. While nothing plays it rests until a channel starts.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/lib/Output.h"

namespace audio::lib {
namespace {

// Nothing listens, so nothing asks for a short period: most of the cost of
// playing is waking up (cold caches, the scheduler), and 50 ms blocks wake
// 20 times a second. Positions and end-of-stream still advance in real time,
// a block at a time.
constexpr int kBlockMs = 50;

class NullOutput final : public Output {
public:
    NullOutput(int rate, MixFunction mix) : rate_(rate), mix_(std::move(mix)) {}
    ~NullOutput() override { Stop(); }

    OutputKind Kind() const override { return OutputKind::kNull; }
    int Rate() const override { return rate_; }

    void Start() override {
        std::lock_guard lock(mutex_);
        if (thread_.joinable()) return;
        running_ = true;
        woken_ = true;
        thread_ = std::thread([this] { Run(); });
    }

    void Wake() override {
        {
            std::lock_guard lock(mutex_);
            woken_ = true;
        }
        wake_.notify_all();
    }

    void Stop() override {
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable()) return;
            running_ = false;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    void Run() {
        int frames = rate_ * kBlockMs / 1000;
        std::vector<float> block(static_cast<size_t>(frames) * 2);
        auto next = std::chrono::steady_clock::now();
        std::unique_lock lock(mutex_);
        while (running_) {
            woken_ = false;
            lock.unlock();
            std::fill(block.begin(), block.end(), 0.0f);
            const bool mixed = mix_(block.data(), frames);
            lock.lock();
            if (!mixed) {
                wake_.wait(lock, [this] { return woken_ || !running_; });
                next = std::chrono::steady_clock::now();
                continue;
            }
            next += std::chrono::milliseconds(kBlockMs);
            wake_.wait_until(lock, next, [this] { return !running_; });
        }
    }

    int rate_;
    MixFunction mix_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool running_ = false;
    bool woken_ = false;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<Output> OpenNullOutput(int rate, MixFunction mix) {
    return std::make_unique<NullOutput>(rate, std::move(mix));
}

}  // namespace audio::lib
