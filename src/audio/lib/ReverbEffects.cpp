// Reverb and I3DL2 reverb on one core: eight parallel damped combs and four
// series all-passes per channel (Schroeder/Moorer). Each comb's loop gain
// gives the requested decay time at low frequencies and the decay time ×
// the high-frequency ratio at the top of the band.
#include <cmath>

#include "audio/lib/DelayLine.h"
#include "audio/lib/EffectBase.h"
#include "audio/lib/EffectFactories.h"
#include "audio/lib/FxParams.h"

namespace audio::lib {
namespace {

constexpr int kCombTuning[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};  // samples at 44.1 kHz
constexpr int kAllpassTuning[4] = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;
constexpr float kInputScale = 0.1f;

class ReverbCore {
public:
    void Configure(int rate, int channels, double density = 1.0) {
        rate_ = rate;
        channels_ = channels;
        double scale = rate / 44100.0 * density;
        combs_.assign(static_cast<size_t>(channels) * 8, Comb{});
        allpasses_.assign(static_cast<size_t>(channels) * 4, Allpass{});
        for (int c = 0; c < channels; ++c) {
            int spread = (c % 2) * kStereoSpread;
            for (int i = 0; i < 8; ++i) {
                Comb& comb = combs_[static_cast<size_t>(c) * 8 + i];
                comb.delay = std::max(1, static_cast<int>((kCombTuning[i] + spread) * scale));
                comb.line.Resize(comb.delay);
            }
            for (int i = 0; i < 4; ++i) {
                Allpass& ap = allpasses_[static_cast<size_t>(c) * 4 + i];
                ap.delay = std::max(1, static_cast<int>((kAllpassTuning[i] + spread) * scale));
                ap.line.Resize(ap.delay);
            }
        }
        SetDecay(decaySeconds_, hfRatio_);
    }

    // Decay time to -60 dB at low frequencies, and its ratio at high ones.
    void SetDecay(double seconds, double hfRatio) {
        decaySeconds_ = seconds;
        hfRatio_ = hfRatio;
        for (Comb& comb : combs_) {
            // Loop gains as natural logarithms: at very short decay times
            // both gains underflow to 0, and the damping
            // (low - high) / (low + high) = tanh((ln low - ln high) / 2)
            // must then come from the logarithms, not from 0 / 0.
            double lnLow = -3.0 * std::log(10.0) * comb.delay / (seconds * rate_);
            double lnHigh = lnLow / hfRatio;
            comb.gain = static_cast<float>(std::exp(lnLow));
            comb.damp = static_cast<float>(std::tanh((lnLow - lnHigh) / 2.0));
        }
    }

    void SetDiffusion(float gain) { allpassGain_ = gain; }

    void Clear() {
        for (Comb& comb : combs_) {
            comb.line.Clear();
            comb.filtered = 0.0f;
        }
        for (Allpass& ap : allpasses_) ap.line.Clear();
    }

    // The reverberated signal of one input sample on channel c.
    float Step(int c, float x) {
        float in = x * kInputScale;
        float sum = 0.0f;
        Comb* comb = &combs_[static_cast<size_t>(c) * 8];
        for (int i = 0; i < 8; ++i) {
            float y = comb[i].line.Oldest();
            // One-pole loop filter: gain `gain` at DC, less towards Nyquist.
            comb[i].filtered = comb[i].gain * (1.0f - comb[i].damp) * y + comb[i].damp * comb[i].filtered;
            if (std::fabs(comb[i].filtered) < 1e-25f) comb[i].filtered = 0.0f;
            comb[i].line.Replace(std::clamp(in + comb[i].filtered, -4.0f, 4.0f));
            sum += y;
        }
        Allpass* ap = &allpasses_[static_cast<size_t>(c) * 4];
        for (int i = 0; i < 4; ++i) {
            float delayed = ap[i].line.Oldest();
            float v = sum + allpassGain_ * delayed;
            ap[i].line.Replace(v);
            sum = delayed - allpassGain_ * v;
        }
        return sum;
    }

private:
    // A loop of exactly `delay` samples: what is read now was written
    // `delay` samples ago, with no modulo on the way.
    struct Loop {
        std::vector<float> samples;
        size_t at = 0;
        void Resize(int length) {
            samples.assign(static_cast<size_t>(length), 0.0f);
            at = 0;
        }
        void Clear() { std::fill(samples.begin(), samples.end(), 0.0f); }
        float Oldest() const { return samples[at]; }
        void Replace(float x) {
            samples[at] = x;
            if (++at == samples.size()) at = 0;
        }
    };
    struct Comb {
        Loop line;
        int delay = 1;
        float gain = 0.0f;
        float damp = 0.0f;
        float filtered = 0.0f;
    };
    struct Allpass {
        Loop line;
        int delay = 1;
    };

    std::vector<Comb> combs_;
    std::vector<Allpass> allpasses_;
    int rate_ = 44100;
    int channels_ = 2;
    double decaySeconds_ = 1.0;
    double hfRatio_ = 0.5;
    float allpassGain_ = 0.5f;
};

// Output = input × in-gain + reverb × mix gain.
class ReverbEffect final : public EffectBase<ReverbParams> {
public:
    ReverbEffect() : EffectBase(ReverbParams{0.0f, 0.0f, 1000.0f, 0.001f}) {}

    void Reset() override { core_.Clear(); }

    void Process(float* frames, int count) override {
        for (int i = 0; i < count; ++i) {
            float* frame = frames + static_cast<size_t>(i) * channels_;
            for (int c = 0; c < channels_; ++c) {
                float x = Finite(frame[c]) * inGain_;
                frame[c] = x + mix_ * core_.Step(c, x);
            }
        }
    }

private:
    bool Valid(const ReverbParams& p) const override {
        return InRange(p.inGain, -96, 0) && InRange(p.reverbMix, -96, 0) && InRange(p.reverbTime, 0.001, 3000) &&
               InRange(p.highFreqRtRatio, 0.001, 0.999);
    }
    void Allocate() override { core_.Configure(rate_, channels_); }
    void Apply() override {
        inGain_ = DbToGain(params_.inGain);
        mix_ = params_.reverbMix <= -96.0f ? 0.0f : DbToGain(params_.reverbMix);
        core_.SetDecay(params_.reverbTime / 1000.0, params_.highFreqRtRatio);
    }

    ReverbCore core_;
    float inGain_ = 1.0f;
    float mix_ = 1.0f;
};

// I3DL2 reverb: room level and its high-frequency part shape the input, early
// reflections are one delayed tap, the late reverb starts after its own
// delay; levels in millibels.
class I3dl2ReverbEffect final : public EffectBase<I3dl2ReverbParams> {
public:
    I3dl2ReverbEffect()
        : EffectBase(I3dl2ReverbParams{-1000, -100, 0.0f, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100.0f, 100.0f,
                                       5000.0f}) {}

    void Reset() override {
        core_.Clear();
        for (auto& line : predelay_) line.Clear();
        std::fill(lowpass_.begin(), lowpass_.end(), 0.0f);
    }

    void Process(float* frames, int count) override {
        for (int i = 0; i < count; ++i) {
            float* frame = frames + static_cast<size_t>(i) * channels_;
            for (int c = 0; c < channels_; ++c) {
                float x = Finite(frame[c]);
                // Room filter: full level below the reference, roomHf above.
                lowpass_[c] += lowpassCoefficient_ * (x - lowpass_[c]);
                float room = room_ * (lowpass_[c] + roomHf_ * (x - lowpass_[c]));
                predelay_[c].Push(room);
                float early = reflections_ * predelay_[c].Read(reflectionsDelay_);
                float late = reverb_ * core_.Step(c, predelay_[c].Read(lateDelay_));
                frame[c] = x + early + late;
            }
        }
    }

private:
    bool Valid(const I3dl2ReverbParams& p) const override {
        return InRange(p.room, -10000, 0) && InRange(p.roomHf, -10000, 0) && InRange(p.roomRolloffFactor, 0, 10) &&
               InRange(p.decayTime, 0.1, 20) && InRange(p.decayHfRatio, 0.1, 2) &&
               InRange(p.reflections, -10000, 1000) && InRange(p.reflectionsDelay, 0, 0.3) &&
               InRange(p.reverb, -10000, 2000) && InRange(p.reverbDelay, 0, 0.1) && InRange(p.diffusion, 0, 100) &&
               InRange(p.density, 0, 100) && InRange(p.hfReference, 20, 20000);
    }
    void Allocate() override {
        predelay_.assign(static_cast<size_t>(channels_), DelayLine());
        for (auto& line : predelay_) line.Resize(static_cast<int>(0.41 * rate_) + 2);
        lowpass_.assign(static_cast<size_t>(channels_), 0.0f);
    }
    void Apply() override {
        auto millibels = [](int32_t mb) { return mb <= -10000 ? 0.0f : DbToGain(mb / 100.0); };
        room_ = millibels(params_.room);
        roomHf_ = millibels(params_.roomHf);
        reflections_ = millibels(params_.reflections);
        reverb_ = millibels(params_.reverb);
        reflectionsDelay_ = std::max(1, static_cast<int>(params_.reflectionsDelay * rate_));
        lateDelay_ = std::max(1, static_cast<int>((params_.reflectionsDelay + params_.reverbDelay) * rate_));
        double hf = std::min<double>(params_.hfReference, rate_ * 0.45);
        lowpassCoefficient_ = static_cast<float>(1.0 - std::exp(-2 * M_PI * hf / rate_));
        if (density_ != params_.density) {
            density_ = params_.density;
            core_.Configure(rate_, channels_, 0.5 + 0.5 * density_ / 100.0);
        }
        core_.SetDiffusion(0.7f * params_.diffusion / 100.0f);
        core_.SetDecay(params_.decayTime, params_.decayHfRatio);
    }

    ReverbCore core_;
    std::vector<DelayLine> predelay_;
    std::vector<float> lowpass_;
    float room_ = 1.0f, roomHf_ = 1.0f, reflections_ = 1.0f, reverb_ = 1.0f;
    float lowpassCoefficient_ = 0.5f;
    int reflectionsDelay_ = 1, lateDelay_ = 1;
    float density_ = -1.0f;
};

}  // namespace

std::unique_ptr<Effect> MakeReverb() { return std::make_unique<ReverbEffect>(); }
std::unique_ptr<Effect> MakeI3dl2Reverb() { return std::make_unique<I3dl2ReverbEffect>(); }

}  // namespace audio::lib
