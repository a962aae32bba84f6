// One channel: a decoder, its effect chain, playback state, position and
// attributes, and the conversion of its frames to the output format.
//
// Every method takes the stream's own mutex. The output's mixing thread takes
// it while it renders the stream; the device callback never does.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/lib/AudioLibrary.h"
#include "audio/lib/Decoder.h"
#include "audio/lib/Effect.h"
#include "audio/lib/History.h"
#include "audio/lib/Resampler.h"

namespace audio::lib {

class Stream {
public:
    Stream(Handle handle, std::unique_ptr<Decoder> decoder, uint32_t flags);

    Handle GetHandle() const { return handle_; }
    bool IsDecodeOnly() const { return (flags_ & kStreamDecode) != 0; }
    int State() const { return state_.load(std::memory_order_acquire); }
    // Playing, or paused and still gliding to silence: the mixer renders it.
    bool Sounding() const {
        int state = State();
        return state == kPlaying || state == kStalled || fadingOut_.load(std::memory_order_acquire);
    }

    // Playback state changes; false with LastError set when refused.
    bool Play(bool restart);
    bool Pause();
    void Stop();

    int64_t LengthBytes();
    int64_t PositionBytes();
    bool SetPositionBytes(int64_t bytes);
    int BytesPerFrame() const { return 2 * channels_; }
    int Rate() const { return rate_; }
    int64_t FilePosition(uint32_t mode);

    bool SetAttribute(uint32_t attribute, float value, int slideMs);
    bool GetAttribute(uint32_t attribute, float* value);

    int32_t Level();
    bool Id3v1Block(uint8_t block[128]);
    int32_t GetData(void* buffer, uint32_t length);

    bool AddEffect(Handle fx, uint32_t type, int priority);
    bool RemoveEffect(Handle fx);
    bool SetEffectParameters(Handle fx, const void* params);
    bool GetEffectParameters(Handle fx, void* params);
    bool ResetEffect(Handle fx);

    void AddSync(Handle sync, SyncProc proc, void* user);
    bool RemoveSync(Handle sync);

    // Mixes the next frames of this channel into mix (stereo at outRate).
    // Returns true when the channel reached its end during this call; the
    // caller then runs FireEndSyncs outside every lock.
    bool Render(float* mix, int frames, int outRate);
    void FireEndSyncs();

private:
    struct Ramp {
        float current = 1.0f;
        float target = 1.0f;
        float step = 0.0f;
        void Set(float value, int frames);
        float Next();
    };
    struct FxSlot {
        Handle handle;
        int priority;
        std::unique_ptr<Effect> effect;
    };
    struct SyncSlot {
        Handle handle;
        SyncProc proc;
        void* user;
    };

    int DecodeProcessed(float* out, int maxFrames);
    void SeekLocked(int64_t frame);
    // Ends the glide of a pause: what it played is given back to the fifo,
    // so that the resume starts where the pause was asked for.
    void EndPauseGlide();
    int64_t PositionFramesLocked() const;
    int RampFrames(int ms) const;
    FxSlot* FindEffect(Handle fx);

    const Handle handle_;
    const uint32_t flags_;
    std::mutex mutex_;
    std::unique_ptr<Decoder> decoder_;
    int rate_;
    int channels_;
    std::atomic<int> state_{kStopped};
    bool decoderDone_ = false;
    int64_t decodedFrames_ = 0;

    float frequency_;
    Ramp volume_;
    Ramp pan_{0.0f, 0.0f, 0.0f};
    // Pause and resume glide through this gain instead of cutting.
    Ramp gate_;
    std::atomic<bool> fadingOut_{false};
    size_t fadeConsumed_ = 0;  // fifo frames played by the glide of a pause
    int outRate_ = 44100;

    std::vector<FxSlot> effects_;
    std::vector<SyncSlot> syncs_;
    History history_;
    Resampler resampler_;
    std::vector<float> chunk_;
    std::vector<float> fifo_;
    size_t fifoRead_ = 0;
};

}  // namespace audio::lib
