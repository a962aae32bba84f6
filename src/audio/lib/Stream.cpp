/*
 * Runs one playing channel. Its decoder's frames pass through the effect chain and are cleared of
 * non-finite samples, then land in a history that feeds levels and data reads. Render resamples
 * them into a fifo of two samples per output frame and adds them to the mix through the volume,
 * pan and pause-gate ramps. Control calls and Render hold mutex_, so the fifo, ramps and decoder
 * change between mixes and never during one. A decode-only stream never renders: GetData pulls
 * from its decoder directly.
 */
#include "audio/lib/Stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "audio/lib/Analysis.h"
#include "audio/lib/Errors.h"

namespace audio::lib {
namespace {

constexpr int kChunkFrames = 1024;
constexpr int kHistoryFrames = 16384;
constexpr int kDefaultRampMs = 10;
constexpr int kPauseRampMs = 5;
constexpr int kLevelMs = 20;

// A sample that is not a finite number (from a damaged file or a faulty
// effect) becomes silence before it reaches the mix, the levels or the
// caller's buffer: one such sample would otherwise poison the whole device.
// Whether any sample is NaN or infinite: their exponent bits are all ones,
// so adding one to the exponent carries into the sign bit. A branch-free
// reduction that the compiler turns into vector code: the check runs on
// every decoded block.
bool AnyNonFinite(const float* samples, size_t count) {
    uint32_t any = 0;
    for (size_t i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, samples + i, 4);
        // Worked case: infinity has bits 0x7F800000, and adding 0x00800000 gives 0x80000000, so
        // the sign bit is set; the largest finite exponent, 0x7F000000, only reaches 0x7F800000.
        any |= (bits & 0x7F800000u) + 0x00800000u;
    }
    return (any & 0x80000000u) != 0;
}

void SilenceNonFinite(float* samples, size_t count) {
    // The common case of all-finite data costs one pass; only a block that fails it is scanned
    // sample by sample.
    if (!AnyNonFinite(samples, count)) return;
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(samples[i])) samples[i] = 0.0f;
}

int FftSize(uint32_t length) {
    // The low three bits pick the transform size: 0 gives 256, 5 gives 8192, and 6 or 7 give 0,
    // which GetData rejects.
    uint32_t kind = length & 0x7;
    return kind <= 5 ? 256 << kind : 0;
}

}  // namespace

void Stream::Ramp::Set(float value, int frames) {
    target = value;
    if (frames <= 0) {
        current = value;
        step = 0.0f;
    } else {
        // The step is taken from where the ramp is now, so a new target set during a glide
        // continues from the current gain: from 1.0 to 0 over 240 frames the step is -1/240.
        step = (target - current) / static_cast<float>(frames);
    }
}

float Stream::Ramp::Next() {
    if (step != 0.0f) {
        current += step;
        // Clamps at the target so rounding in the float steps can never overshoot, and a zero step
        // marks the ramp as settled.
        if ((step > 0.0f && current >= target) || (step < 0.0f && current <= target)) {
            current = target;
            step = 0.0f;
        }
    }
    return current;
}

Stream::Stream(Handle handle, std::unique_ptr<Decoder> decoder, uint32_t flags)
    : handle_(handle), flags_(flags), decoder_(std::move(decoder)) {
    rate_ = decoder_->SampleRate();
    channels_ = decoder_->Channels();
    // Playback speed starts at the decoder's own rate; kAttribFreq changes it later.
    frequency_ = static_cast<float>(rate_);
    history_.Configure(channels_, kHistoryFrames);
    chunk_.resize(static_cast<size_t>(kChunkFrames) * channels_);
}

bool Stream::Play(bool restart) {
    std::lock_guard lock(mutex_);
    if (IsDecodeOnly()) return Fail(Error::kDecode, false);
    int state = State();
    // A channel already playing or stalled only moves to the start on restart; its gate is left as
    // it is.
    if (state == kPlaying || state == kStalled) {
        if (restart) SeekLocked(0);
        return true;
    }
    // Ended means the decoder is done and every resampled frame has been mixed, so a plain Play
    // starts the song over.
    bool ended = decoderDone_ && fifoRead_ == fifo_.size();
    if (restart || ended) SeekLocked(0);
    if (state == kPaused && !restart && !ended) {
        // Resume: glide up from where the pause left the gain.
        gate_.Set(1.0f, RampFrames(kPauseRampMs));
    } else {
        gate_.Set(1.0f, 0);
    }
    fadingOut_.store(false, std::memory_order_release);
    fadeConsumed_ = 0;  // a glide cut short by the resume was heard
    state_.store(kPlaying, std::memory_order_release);
    return true;
}

bool Stream::Pause() {
    std::lock_guard lock(mutex_);
    int state = State();
    if (state == kPaused) return Fail(Error::kAlready, false);
    if (state == kStopped) return Fail(Error::kNotPlaying, false);
    // The channel reports paused at once; the mixer plays a few more
    // milliseconds down to silence.
    gate_.Set(0.0f, RampFrames(kPauseRampMs));
    fadingOut_.store(true, std::memory_order_release);
    state_.store(kPaused, std::memory_order_release);
    return true;
}

void Stream::Stop() {
    std::lock_guard lock(mutex_);
    // Stop leaves the decoder and fifo where they are: a later Play without restart continues from
    // there unless the song had ended.
    state_.store(kStopped, std::memory_order_release);
    fadingOut_.store(false, std::memory_order_release);
    fadeConsumed_ = 0;
    gate_.Set(1.0f, 0);
    history_.Clear();
}

int64_t Stream::LengthBytes() {
    std::lock_guard lock(mutex_);
    int64_t frames = decoder_->LengthFrames();
    // A negative length from the decoder means it is not known.
    return frames < 0 ? Fail(Error::kNotAvailable, int64_t{-1}) : frames * BytesPerFrame();
}

int64_t Stream::PositionFramesLocked() const {
    if (IsDecodeOnly()) return decoder_->PositionFrames();
    // Frames handed to the output minus those still waiting in the fifo (the
    // glide of a pause gives its frames back when it ends).
    double pending = static_cast<double>(fifo_.size() - fifoRead_ + fadeConsumed_ * 2) / 2.0 * frequency_ / outRate_;
    return std::max<int64_t>(0, decodedFrames_ - static_cast<int64_t>(std::llround(pending)));
}

int64_t Stream::PositionBytes() {
    std::lock_guard lock(mutex_);
    return PositionFramesLocked() * BytesPerFrame();
}

bool Stream::SetPositionBytes(int64_t bytes) {
    std::lock_guard lock(mutex_);
    int64_t length = decoder_->LengthFrames();
    int64_t frame = bytes / BytesPerFrame();
    if (bytes < 0 || (length >= 0 && frame > length)) return Fail(Error::kPosition, false);
    SeekLocked(frame);
    // The decoder must land on the exact frame; the one exception is a seek to the very end of a
    // finished decoder.
    if (decoder_->PositionFrames() != frame && !(decoderDone_ && frame >= decoder_->LengthFrames()))
        return Fail(Error::kPosition, false);
    return true;
}

void Stream::SeekLocked(int64_t frame) {
    // Everything buffered from the old position is dropped, and effects are reset so no tail of
    // the old audio sounds at the new one.
    bool ok = decoder_->Seek(frame);
    decodedFrames_ = decoder_->PositionFrames();
    decoderDone_ = !ok || decoder_->AtEnd();
    fifo_.clear();
    fifoRead_ = 0;
    fadeConsumed_ = 0;
    resampler_.Reset();
    history_.Clear();
    for (auto& slot : effects_) slot.effect->Reset();
}

int64_t Stream::FilePosition(uint32_t mode) {
    std::lock_guard lock(mutex_);
    ByteSource& source = decoder_->Source();
    switch (mode) {
        case kFilePosCurrent:
            return source.Position();
        case kFilePosDownload:
        case kFilePosBuffer:
            return source.Available();
        case kFilePosEnd:
            return source.Size();
        case kFilePosStart:
            return 0;
        case kFilePosConnected:
            // Only a non-local source reports a connection; a local one has none to report.
            return source.IsLocal() ? Fail(Error::kNotAvailable, int64_t{-1}) : 1;
        default:
            return Fail(Error::kIllegalType, int64_t{-1});
    }
}

// Counts frames at the output rate; the product is widened so that large times cannot overflow: 10
// ms at 48000 gives 480.
int Stream::RampFrames(int ms) const { return static_cast<int>(static_cast<int64_t>(ms) * outRate_ / 1000); }

bool Stream::SetAttribute(uint32_t attribute, float value, int slideMs) {
    std::lock_guard lock(mutex_);
    if (!std::isfinite(value)) return Fail(Error::kIllegalParam, false);
    // Nothing sounds on a stopped channel: a new volume or pan holds from
    // its first sample. A playing one glides there, without a click.
    if (State() == kStopped) slideMs = 0;
    switch (attribute) {
        case kAttribVol:
            if (value < 0.0f) return Fail(Error::kIllegalParam, false);
            volume_.Set(value, RampFrames(slideMs < 0 ? kDefaultRampMs : slideMs));
            return true;
        case kAttribPan:
            if (value < -1.0f || value > 1.0f) return Fail(Error::kIllegalParam, false);
            pan_.Set(value, RampFrames(slideMs < 0 ? kDefaultRampMs : slideMs));
            return true;
        case kAttribFreq:
            // Zero restores the decoder's own rate; the speed takes effect at the next Render
            // without a glide.
            if (value == 0.0f) value = static_cast<float>(rate_);
            if (value < 100.0f || value > 768000.0f) return Fail(Error::kIllegalParam, false);
            frequency_ = value;
            return true;
        default:
            return Fail(Error::kIllegalType, false);
    }
}

bool Stream::GetAttribute(uint32_t attribute, float* value) {
    std::lock_guard lock(mutex_);
    if (value == nullptr) return Fail(Error::kIllegalParam, false);
    switch (attribute) {
        case kAttribVol:
            *value = volume_.target;
            return true;
        case kAttribPan:
            *value = pan_.target;
            return true;
        case kAttribFreq:
            *value = frequency_;
            return true;
        default:
            return Fail(Error::kIllegalType, false);
    }
}

int32_t Stream::Level() {
    std::lock_guard lock(mutex_);
    int state = State();
    if (state != kPlaying && state != kStalled) return Fail(Error::kNotPlaying, int32_t{-1});
    // The peak covers the last 20 ms of source frames, 882 at 44100, and never fewer than one.
    int frames = std::max(1, rate_ * kLevelMs / 1000);
    auto scaled = [](float peak) { return static_cast<uint32_t>(std::min(32768.0f, std::round(peak * 32768.0f))); };
    uint32_t left = scaled(history_.Peak(0, frames));
    uint32_t right = scaled(history_.Peak(channels_ > 1 ? 1 : 0, frames));
    // Left peak in the low 16 bits, right in the high; a mono stream reports channel 0 on both
    // sides, and a full-scale peak gives 32768.
    return static_cast<int32_t>((right << 16) | left);
}

bool Stream::Id3v1Block(uint8_t block[128]) {
    std::unique_ptr<ByteSource> reader;
    {
        std::lock_guard lock(mutex_);
        // Read outside the lock from the clone, so a slow source does not hold up the mixer.
        reader = decoder_->Source().Clone();  // leaves the decoder's position alone
    }
    if (reader == nullptr) return Fail(Error::kNotAvailable, false);
    int64_t size = reader->Size();
    if (size < 128 || !reader->SeekTo(size - 128)) return Fail(Error::kNotAvailable, false);
    int got = 0;
    while (got < 128) {
        // Read may return fewer bytes than asked, so it loops until all 128 arrive or a read
        // fails.
        int n = reader->Read(block + got, 128 - got);
        if (n <= 0) return Fail(Error::kNotAvailable, false);
        got += n;
    }
    if (std::memcmp(block, "TAG", 3) != 0) return Fail(Error::kNotAvailable, false);
    return true;
}

int Stream::DecodeProcessed(float* out, int maxFrames) {
    int n = decoder_->Read(out, maxFrames);
    if (n > 0) {
        // Effects run before the check so a non-finite sample they produce is silenced too, and
        // the history only ever holds cleaned frames.
        for (auto& slot : effects_) slot.effect->Process(out, n);
        SilenceNonFinite(out, static_cast<size_t>(n) * channels_);
        history_.Push(out, n);
    }
    return n;
}

int32_t Stream::GetData(void* buffer, uint32_t length) {
    std::lock_guard lock(mutex_);
    if (buffer == nullptr) return Fail(Error::kIllegalParam, int32_t{-1});
    // With the top bit set the request is for a spectrum, and no other bits but the three size
    // bits may be set.
    if (length & 0x80000000u) {
        int size = FftSize(length);
        if (size == 0 || (length & 0x7FFFFFF8u) != 0) return Fail(Error::kIllegalParam, int32_t{-1});
        std::vector<float> frames(static_cast<size_t>(size) * channels_);
        if (IsDecodeOnly()) {
            int got = DecodeProcessed(frames.data(), size);
            if (got <= 0) return Fail(Error::kNotAvailable, int32_t{-1});
            // A short read at the end of a decode-only stream is padded with silence up to the
            // transform size.
            std::fill(frames.begin() + static_cast<std::ptrdiff_t>(got) * channels_, frames.end(), 0.0f);
        } else {
            if (State() == kStopped) return Fail(Error::kNotPlaying, int32_t{-1});
            history_.CopyLatest(frames.data(), size);
        }
        if (!FftMagnitudes(frames.data(), channels_, size, static_cast<float*>(buffer)))
            return Fail(Error::kIllegalParam, int32_t{-1});
        // Half the transform size in floats: a 1024-point request returns 512 floats, 2048 bytes.
        return size / 2 * static_cast<int32_t>(sizeof(float));
    }
    bool asFloat = (length & kDataFloat) != 0;
    // Otherwise the low 28 bits are a byte count: 4096 bytes of 16-bit stereo is 1024 frames.
    uint32_t bytes = length & 0x0FFFFFFFu;
    int sampleSize = asFloat ? 4 : 2;
    int frames = static_cast<int>(bytes / static_cast<uint32_t>(sampleSize * channels_));
    if (frames <= 0) return 0;
    std::vector<float> data(static_cast<size_t>(frames) * channels_);
    if (IsDecodeOnly()) {
        frames = DecodeProcessed(data.data(), frames);
        if (frames <= 0) return Fail(Error::kNotAvailable, int32_t{-1});
    } else {
        if (State() == kStopped) return Fail(Error::kNotPlaying, int32_t{-1});
        history_.CopyLatest(data.data(), frames);
    }
    size_t samples = static_cast<size_t>(frames) * channels_;
    if (asFloat) {
        std::memcpy(buffer, data.data(), samples * sizeof(float));
    } else {
        auto* out = static_cast<int16_t*>(buffer);
        for (size_t i = 0; i < samples; ++i)
            out[i] = static_cast<int16_t>(std::lrint(std::clamp(data[i] * 32768.0f, -32768.0f, 32767.0f)));
    }
    return static_cast<int32_t>(samples * sampleSize);
}

Stream::FxSlot* Stream::FindEffect(Handle fx) {
    for (auto& slot : effects_)
        if (slot.handle == fx) return &slot;
    return nullptr;
}

bool Stream::AddEffect(Handle fx, uint32_t type, int priority) {
    auto effect = MakeEffect(type);
    if (effect == nullptr) return Fail(Error::kIllegalType, false);
    // Configured at the source rate, since effects run on decoded frames before resampling.
    effect->Configure(rate_, channels_);
    std::lock_guard lock(mutex_);
    // Higher priorities run first; equal ones in the order they were added.
    auto at =
        std::find_if(effects_.begin(), effects_.end(), [&](const FxSlot& slot) { return slot.priority < priority; });
    effects_.insert(at, FxSlot{fx, priority, std::move(effect)});
    return true;
}

bool Stream::RemoveEffect(Handle fx) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(effects_.begin(), effects_.end(), [&](const FxSlot& slot) { return slot.handle == fx; });
    if (it == effects_.end()) return Fail(Error::kHandle, false);
    effects_.erase(it);
    return true;
}

bool Stream::SetEffectParameters(Handle fx, const void* params) {
    std::lock_guard lock(mutex_);
    FxSlot* slot = FindEffect(fx);
    if (slot == nullptr) return Fail(Error::kHandle, false);
    if (params == nullptr || !slot->effect->SetParameters(params)) return Fail(Error::kIllegalParam, false);
    return true;
}

bool Stream::GetEffectParameters(Handle fx, void* params) {
    std::lock_guard lock(mutex_);
    FxSlot* slot = FindEffect(fx);
    if (slot == nullptr) return Fail(Error::kHandle, false);
    if (params == nullptr) return Fail(Error::kIllegalParam, false);
    slot->effect->GetParameters(params);
    return true;
}

bool Stream::ResetEffect(Handle fx) {
    std::lock_guard lock(mutex_);
    FxSlot* slot = FindEffect(fx);
    if (slot == nullptr) return Fail(Error::kHandle, false);
    slot->effect->Reset();
    return true;
}

void Stream::AddSync(Handle sync, SyncProc proc, void* user) {
    std::lock_guard lock(mutex_);
    syncs_.push_back(SyncSlot{sync, proc, user});
}

bool Stream::RemoveSync(Handle sync) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(syncs_.begin(), syncs_.end(), [&](const SyncSlot& s) { return s.handle == sync; });
    if (it == syncs_.end()) return Fail(Error::kHandle, false);
    syncs_.erase(it);
    return true;
}

void Stream::FireEndSyncs() {
    std::vector<SyncSlot> syncs;
    {
        std::lock_guard lock(mutex_);
        // The callbacks run on a copy with the lock released, so one that calls back into this
        // stream does not wait on the lock held here.
        syncs = syncs_;
    }
    for (const auto& s : syncs) s.proc(s.handle, handle_, 0, s.user);
}

void Stream::EndPauseGlide() {
    // Rewinds over the frames heard during the pause glide so they play again on resume; this
    // needs the fifo not to have been compacted meanwhile, which Render skips while a glide runs.
    fifoRead_ -= fadeConsumed_ * 2;
    fadeConsumed_ = 0;
    fadingOut_.store(false, std::memory_order_release);
}

bool Stream::Render(float* mix, int frames, int outRate) {
    std::lock_guard lock(mutex_);
    int state = State();
    // Returns true only when the channel has just stopped, from ending or from a rate the
    // resampler cannot take.
    const bool fadingOut = state == kPaused && fadingOut_.load(std::memory_order_relaxed);
    if (state != kPlaying && state != kStalled && !fadingOut) return false;
    int glideLeft = 0;
    if (fadingOut) {
        // The rest of the glide to silence, then nothing until resumed.
        glideLeft = gate_.step < 0.0f ? static_cast<int>(std::ceil(gate_.current / -gate_.step)) : 0;
        frames = std::min(frames, glideLeft);
        if (frames <= 0) {
            EndPauseGlide();
            return false;
        }
    }
    // A network stream short of bytes waits (stalled) instead of blocking
    // the output; it plays on by itself once the download catches up.
    if (!decoderDone_ && fifoRead_ == fifo_.size() && decoder_->Source().Starved()) {
        if (fadingOut) {
            EndPauseGlide();
        } else
            state_.store(kStalled, std::memory_order_release);
        return false;
    }
    if (state == kStalled) state_.store(kPlaying, std::memory_order_release);
    if (outRate != outRate_) {
        outRate_ = outRate;
        // Frames already resampled for the old output rate are dropped rather than played at the
        // wrong speed.
        fifo_.clear();
        fifoRead_ = 0;
        fadeConsumed_ = 0;
    }
    if (!resampler_.Configure(static_cast<int>(std::lround(frequency_)), channels_, outRate_)) {
        state_.store(kStopped, std::memory_order_release);
        return true;
    }
    auto pending = [&] { return static_cast<int>((fifo_.size() - fifoRead_) / 2); };
    // Compacts the fifo once more than half of it has been read, which keeps it from growing
    // without bound.
    if (!fadingOut && fifoRead_ > 0 && fifoRead_ * 2 > fifo_.size()) {
        fifo_.erase(fifo_.begin(), fifo_.begin() + static_cast<std::ptrdiff_t>(fifoRead_));
        fifoRead_ = 0;
    }
    auto decodeMore = [&] {
        int n = DecodeProcessed(chunk_.data(), kChunkFrames);
        if (n > 0) {
            decodedFrames_ += n;
            resampler_.Convert(chunk_.data(), n, fifo_);
        } else {
            decoderDone_ = true;
            resampler_.Flush(fifo_);
        }
    };
    while (pending() < frames && !decoderDone_) decodeMore();
    int count = std::min(frames, pending());
    const float* src = fifo_.data() + fifoRead_;
    auto gains = [](float volume, float pan) {
        // Linear pan only lowers the far side: volume 1 at pan 0.5 gives left 0.5 and right 1.
        return std::pair{volume * (pan > 0.0f ? 1.0f - pan : 1.0f), volume * (pan < 0.0f ? 1.0f + pan : 1.0f)};
    };
    if (volume_.step == 0.0f && pan_.step == 0.0f && gate_.step == 0.0f) {
        // Neither volume, pan nor the pause gate is gliding: the same gains
        // for every frame.
        auto [left, right] = gains(volume_.current * gate_.current, pan_.current);
        for (int i = 0; i < count; ++i) {
            mix[2 * i] += src[2 * i] * left;
            mix[2 * i + 1] += src[2 * i + 1] * right;
        }
    } else {
        for (int i = 0; i < count; ++i) {
            auto [left, right] = gains(volume_.Next() * gate_.Next(), pan_.Next());
            mix[2 * i] += src[2 * i] * left;
            mix[2 * i + 1] += src[2 * i + 1] * right;
        }
    }
    fifoRead_ += static_cast<size_t>(count) * 2;
    if (fadingOut) {
        // Silent now: the resume starts again where the pause was asked for,
        // so the position neither moves while paused nor jumps.
        fadeConsumed_ += static_cast<size_t>(count);
        if (count >= glideLeft || gate_.current <= 0.0f) {
            gate_.Set(0.0f, 0);
            EndPauseGlide();
        }
        return false;
    }
    // A song whose last frame was just mixed ends now, not one block later.
    if (pending() == 0 && !decoderDone_) decodeMore();
    if (decoderDone_ && pending() == 0) {
        state_.store(kStopped, std::memory_order_release);
        return true;
    }
    return false;
}

}  // namespace audio::lib
