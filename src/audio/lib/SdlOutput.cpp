// SDL2 output. A mixing thread of ours fills a single-producer,
// single-consumer ring; SDL's callback only copies from the ring, so it never
// waits on a lock that a control call may hold (SDL_CloseAudioDevice waits
// for the callback to return).
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/lib/Output.h"

namespace audio::lib {
namespace {

constexpr int kRingFrames = 8192;          // power of two
constexpr int kTargetFillFrames = 2048;    // ~46 ms ahead of the device
constexpr int kBlockFrames = 256;
constexpr int kDeviceFrames = 1024;

bool EnsureSdlAudio() {
    static std::mutex mutex;
    static bool ready = false;
    std::lock_guard lock(mutex);
    if (!ready) ready = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return ready;
}

class SdlOutput final : public Output {
public:
    SdlOutput(int rate, MixFunction mix) : rate_(rate), mix_(std::move(mix)), ring_(kRingFrames * 2) {}

    ~SdlOutput() override {
        Stop();
        if (device_ != 0) SDL_CloseAudioDevice(device_);
    }

    bool Open() {
        SDL_AudioSpec want{};
        want.freq = rate_;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = kDeviceFrames;
        want.callback = &SdlOutput::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        return device_ != 0;
    }

    OutputKind Kind() const override { return OutputKind::kSdl; }
    int Rate() const override { return rate_; }

    void Start() override {
        if (running_.exchange(true)) return;
        thread_ = std::thread([this] { Produce(); });
        SDL_PauseAudioDevice(device_, 0);
    }

    void Stop() override {
        if (!running_.exchange(false)) return;
        thread_.join();
        SDL_PauseAudioDevice(device_, 1);
        // Paused: the callback no longer runs, so the ring can be emptied.
        SDL_LockAudioDevice(device_);
        read_.store(write_.load());
        SDL_UnlockAudioDevice(device_);
    }

private:
    static void Callback(void* user, Uint8* stream, int bytes) {
        auto* self = static_cast<SdlOutput*>(user);
        auto* out = reinterpret_cast<float*>(stream);
        int frames = bytes / static_cast<int>(2 * sizeof(float));
        uint64_t read = self->read_.load(std::memory_order_relaxed);
        uint64_t write = self->write_.load(std::memory_order_acquire);
        int available = static_cast<int>(std::min<uint64_t>(write - read, static_cast<uint64_t>(frames)));
        for (int i = 0; i < available; ++i) {
            size_t at = ((read + i) & (kRingFrames - 1)) * 2;
            out[2 * i] = self->ring_[at];
            out[2 * i + 1] = self->ring_[at + 1];
        }
        std::memset(out + 2 * available, 0, static_cast<size_t>(frames - available) * 2 * sizeof(float));
        self->read_.store(read + available, std::memory_order_release);
    }

    void Produce() {
        std::vector<float> block(kBlockFrames * 2);
        while (running_.load(std::memory_order_acquire)) {
            uint64_t write = write_.load(std::memory_order_relaxed);
            uint64_t read = read_.load(std::memory_order_acquire);
            if (write - read + kBlockFrames > kTargetFillFrames) {
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
                continue;
            }
            std::fill(block.begin(), block.end(), 0.0f);
            mix_(block.data(), kBlockFrames);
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
    SDL_AudioDeviceID device_ = 0;
    std::vector<float> ring_;
    std::atomic<uint64_t> read_{0};
    std::atomic<uint64_t> write_{0};
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace

std::unique_ptr<Output> OpenSdlOutput(int rate, MixFunction mix) {
    if (!EnsureSdlAudio()) return nullptr;
    auto output = std::make_unique<SdlOutput>(rate, std::move(mix));
    if (!output->Open()) return nullptr;
    return output;
}

}  // namespace audio::lib
