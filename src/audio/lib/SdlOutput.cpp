// SDL2 output. A mixing thread of ours fills a single-producer,
// single-consumer ring; SDL's callback only copies from the ring, so it never
// waits on a lock that a control call may hold (SDL_CloseAudioDevice waits
// for the callback to return).
//
// The mixing thread runs only while there is something to mix: each
// callback wakes it to top the ring up again, and when no channel plays it
// rests until a channel starts. The callback never blocks; it signals the
// thread through an atomic counter.
//
// Sizes: the device buffer (what the sound server holds) and the ring's
// fill together are the delay from a start to the first sound. The device
// buffer is 93 ms: on a loaded machine 23 and 46 ms dropped out several
// times a minute under PulseAudio. The ring holds one device buffer and a
// little more, and grows when the device found it short while a channel
// played. What is mixed ahead for a channel that is stopped or freed is
// dropped, so that the next song does not wait behind it.
//
// Idle: SDL keeps writing silence to a device even while it is paused (a
// sound server wakes the player a hundred times a second for it, and the
// server cannot suspend its sink). When nothing has played for a while the
// mixing thread closes the device; the next channel that plays opens it
// again from the mixing thread. A device that then fails to open counts as
// lost, so that the player's usual recovery takes over.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/lib/Output.h"

namespace audio::lib {
namespace {

std::atomic<int> idleCloseMs{10000};

constexpr int kRingFrames = 16384;  // power of two
constexpr int kBlockFrames = 256;
constexpr int kDeviceFrames = 4096;
constexpr int kFillMarginFrames = 512;
constexpr int kFillStepFrames = 1024;
// Half the ring less a margin: after a drop the mixing thread may write a
// full fill ahead while the device still reads the fill before it.
constexpr int kMaxFillFrames = kRingFrames / 2 - 2 * kBlockFrames;

// What the mixing thread is doing, as the callback sees it.
enum Phase : int {
    kResting,  // nothing to mix: the callback plays what is left, then silence
    kFilling,  // a channel started: the callback waits for a full ring
    kRunning,  // mixing: a short ring is a dropout
};

class SdlOutput final : public Output {
public:
    SdlOutput(int rate, MixFunction mix) : rate_(rate), mix_(std::move(mix)), ring_(kRingFrames * 2) {}

    ~SdlOutput() override {
        Stop();
        CloseDevice();
        // Shut SDL's audio with its device, so that the next output chooses
        // the back-end afresh.
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open() {
        subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        return subsystem_ && OpenDevice();
    }

    OutputKind Kind() const override { return OutputKind::kSdl; }
    int Rate() const override { return rate_; }

    void Start() override {
        if (running_.exchange(true)) return;
        phase_.store(kResting);
        // A first round of mixing: channels may already be playing.
        Signal();
        thread_ = std::thread([this] { Produce(); });
        std::lock_guard lock(deviceMutex_);
        if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
    }

    void Stop() override {
        if (!running_.exchange(false)) return;
        Signal();
        thread_.join();
        // The mixing thread is gone: the device is ours alone. A device
        // closed for idleness runs no callback either.
        if (device_ == 0) {
            read_.store(write_.load());
            phase_.store(kResting);
            return;
        }
        SDL_PauseAudioDevice(device_, 1);
        // Paused: the callback no longer runs, so the ring can be emptied.
        SDL_LockAudioDevice(device_);
        read_.store(write_.load());
        phase_.store(kResting);
        SDL_UnlockAudioDevice(device_);
    }

    void Wake() override { Signal(); }

    void DropAhead() override {
        // The callback skips to here: frames the mixing thread writes from
        // now on are the new ones.
        uint64_t upTo = write_.load(std::memory_order_acquire);
        uint64_t old = dropUpTo_.load(std::memory_order_relaxed);
        while (old < upTo && !dropUpTo_.compare_exchange_weak(old, upTo, std::memory_order_release)) {}
    }

    bool Lost() const override {
        if (reopenFailed_.load()) return true;
        std::lock_guard lock(deviceMutex_);
        return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
    }

    bool DeviceOpen() const override {
        std::lock_guard lock(deviceMutex_);
        return device_ != 0;
    }

private:
    // Opens the device paused; the ring starts empty.
    bool OpenDevice() {
        SDL_AudioSpec want{};
        want.freq = rate_;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = kDeviceFrames;
        want.callback = &SdlOutput::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device == 0) return false;
        read_.store(write_.load());
        fill_.store(std::min(kMaxFillFrames, static_cast<int>(have.samples) + kFillMarginFrames));
        std::lock_guard lock(deviceMutex_);
        device_ = device;
        return true;
    }

    void CloseDevice() {
        std::lock_guard lock(deviceMutex_);
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        device_ = 0;
    }

    void Signal() {
        signal_.fetch_add(1);
        signal_.notify_one();
        // A mixing thread resting with a deadline waits on the condition.
        if (restingTimed_.load()) {
            std::lock_guard lock(restMutex_);
            restCondition_.notify_one();
        }
    }

    // Nothing plays: waits for a signal after `seen`. With the device open
    // the wait has a deadline, after which the device is closed.
    void Rest(uint32_t seen) {
        bool open = false;
        {
            std::lock_guard lock(deviceMutex_);
            open = device_ != 0;
        }
        if (!open) {
            signal_.wait(seen);
            return;
        }
        restingTimed_.store(true);
        bool signalled = false;
        {
            std::unique_lock lock(restMutex_);
            signalled = restCondition_.wait_for(lock, std::chrono::milliseconds(idleCloseMs.load()),
                                                [&] { return signal_.load() != seen; });
        }
        restingTimed_.store(false);
        if (!signalled) CloseDevice();
    }

    // A channel plays again after the device was closed for idleness.
    void ReopenIfClosed() {
        {
            std::lock_guard lock(deviceMutex_);
            if (device_ != 0) return;
        }
        if (!OpenDevice()) {
            reopenFailed_.store(true);
            return;
        }
        std::lock_guard lock(deviceMutex_);
        SDL_PauseAudioDevice(device_, 0);
    }

    static void Callback(void* user, Uint8* stream, int bytes) {
        auto* self = static_cast<SdlOutput*>(user);
        auto* out = reinterpret_cast<float*>(stream);
        const int frames = bytes / static_cast<int>(2 * sizeof(float));
        const int phase = self->phase_.load(std::memory_order_acquire);
        if (phase == kFilling) {
            std::memset(out, 0, static_cast<size_t>(bytes));
            return;
        }
        uint64_t read = self->read_.load(std::memory_order_relaxed);
        uint64_t write = self->write_.load(std::memory_order_acquire);
        read = std::max(read, std::min(write, self->dropUpTo_.load(std::memory_order_acquire)));
        int available = static_cast<int>(std::min<uint64_t>(write - read, static_cast<uint64_t>(frames)));
        for (int i = 0; i < available; ++i) {
            size_t at = ((read + i) & (kRingFrames - 1)) * 2;
            out[2 * i] = self->ring_[at];
            out[2 * i + 1] = self->ring_[at + 1];
        }
        std::memset(out + 2 * available, 0, static_cast<size_t>(frames - available) * 2 * sizeof(float));
        self->read_.store(read + available, std::memory_order_release);
        if (phase == kRunning && available < frames) {
            // A dropout while playing: keep more ahead from now on.
            int fill = self->fill_.load(std::memory_order_relaxed);
            self->fill_.store(std::min(kMaxFillFrames, fill + kFillStepFrames), std::memory_order_relaxed);
        }
        if (phase != kResting) self->Signal();
    }

    void Produce() {
        std::vector<float> block(kBlockFrames * 2);
        while (true) {
            const uint32_t seen = signal_.load(std::memory_order_acquire);
            if (!running_.load(std::memory_order_acquire)) return;
            const uint64_t write = write_.load(std::memory_order_relaxed);
            // Frames dropped ahead count as played: the new ones are mixed now.
            const uint64_t read = std::max(read_.load(std::memory_order_acquire),
                                           std::min(write, dropUpTo_.load(std::memory_order_acquire)));
            if (static_cast<int>(write - read) + kBlockFrames > fill_.load(std::memory_order_relaxed)) {
                phase_.store(kRunning, std::memory_order_release);
                signal_.wait(seen, std::memory_order_acquire);
                continue;
            }
            std::fill(block.begin(), block.end(), 0.0f);
            if (!mix_(block.data(), kBlockFrames)) {
                // Nothing plays: rest until a channel starts (or a signal
                // came while mixing, which may mean the same).
                phase_.store(kResting, std::memory_order_release);
                Rest(seen);
                continue;
            }
            ReopenIfClosed();
            if (phase_.load(std::memory_order_relaxed) == kResting) phase_.store(kFilling, std::memory_order_release);
            for (int i = 0; i < kBlockFrames; ++i) {
                size_t at = ((write + i) & (kRingFrames - 1)) * 2;
                ring_[at] = block[2 * i];
                ring_[at + 1] = block[2 * i + 1];
            }
            write_.store(write + kBlockFrames, std::memory_order_release);
        }
    }

    int rate_;
    MixFunction mix_;
    bool subsystem_ = false;
    mutable std::mutex deviceMutex_;  // the device is opened and closed by the mixing thread
    SDL_AudioDeviceID device_ = 0;
    std::atomic<bool> reopenFailed_{false};
    std::mutex restMutex_;
    std::condition_variable restCondition_;
    std::atomic<bool> restingTimed_{false};
    std::vector<float> ring_;
    std::atomic<uint64_t> read_{0};
    std::atomic<uint64_t> write_{0};
    std::atomic<uint64_t> dropUpTo_{0};
    std::atomic<int> fill_{kDeviceFrames + kFillMarginFrames};
    std::atomic<int> phase_{kResting};
    std::atomic<uint32_t> signal_{0};
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace

void SetSdlIdleClose(std::chrono::milliseconds after) { idleCloseMs.store(static_cast<int>(after.count())); }

std::unique_ptr<Output> OpenSdlOutput(int rate, MixFunction mix) {
    auto output = std::make_unique<SdlOutput>(rate, std::move(mix));
    if (!output->Open()) return nullptr;
    return output;
}

}  // namespace audio::lib
