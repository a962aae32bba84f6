// Distortion, compressor and gargle: effects that work on the level of the
// signal.
#include <cmath>

#include "audio/lib/Biquad.h"
#include "audio/lib/DelayLine.h"
#include "audio/lib/EffectBase.h"
#include "audio/lib/EffectFactories.h"
#include "audio/lib/FxParams.h"

namespace audio::lib {
namespace {

// Low pass before a soft clipper whose drive grows with the edge, then the
// post-EQ band is lifted and the result scaled by the gain.
class DistortionEffect final : public EffectBase<DistortionParams> {
public:
    // Defaults: -18 dB gain, 15 % edge, 2400 Hz post-EQ centre and width, 8000 Hz pre-lowpass.
    DistortionEffect() : EffectBase(DistortionParams{-18.0f, 15.0f, 2400.0f, 2400.0f, 8000.0f}) {}

    // Clears both the one-pole states and the band filter's memory.
    void Reset() override {
        std::fill(lowpass_.begin(), lowpass_.end(), 0.0f);
        band_.Reset();
    }

    void Process(float* frames, int count) override {
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < channels_; ++c) {
                float& x = frames[static_cast<size_t>(i) * channels_ + c];
                // One-pole low pass: each sample the state moves the coefficient's fraction of the
                // way toward the input.
                lowpass_[c] += lowpassCoefficient_ * (Finite(x) - lowpass_[c]);
                // Dividing by tanh(drive) makes a full-scale input come out at ±1. The default
                // edge of 15 % gives a drive of 5.5.
                float shaped = std::tanh(drive_ * lowpass_[c]) / std::tanh(drive_);
                // The band-passed copy is added to the shaped signal, so the post-EQ band is
                // raised relative to the rest.
                x = gain_ * (shaped + band_.Step(c, shaped));
            }
        }
    }

private:
    bool Valid(const DistortionParams& p) const override {
        return InRange(p.gain, -60, 0) && InRange(p.edge, 0, 100) && InRange(p.postEqCenterFrequency, 100, 8000) &&
               InRange(p.postEqBandwidth, 100, 8000) && InRange(p.preLowpassCutoff, 100, 8000);
    }
    void Allocate() override {
        lowpass_.assign(static_cast<size_t>(channels_), 0.0f);
        band_.Configure(channels_);
    }
    void Apply() override {
        gain_ = DbToGain(params_.gain);
        // Edge 0..100 % maps to a drive of 1..31.
        drive_ = 1.0f + params_.edge / 100.0f * 30.0f;
        // The cutoff is capped at 0.45 of the rate: at 11025 Hz an 8000 Hz setting becomes 4961
        // Hz.
        double cutoff = std::min<double>(params_.preLowpassCutoff, rate_ * 0.45);
        // An 8000 Hz cutoff at 44100 Hz gives 1 − exp(−1.14), about 0.68.
        lowpassCoefficient_ = static_cast<float>(1.0 - std::exp(-2 * M_PI * cutoff / rate_));
        double centre = std::min<double>(params_.postEqCenterFrequency, rate_ * 0.45);
        double w0 = 2 * M_PI * centre / rate_;
        // The band's Q is centre / bandwidth; the defaults 2400 / 2400 give Q = 1.
        double alpha = std::sin(w0) / (2 * (centre / params_.postEqBandwidth));
        band_.SetCoefficients(
            BiquadCoefficients::Normalised(alpha, 0, -alpha, 1 + alpha, -2 * std::cos(w0), 1 - alpha));
    }

    std::vector<float> lowpass_;
    BiquadFilter band_;
    float gain_ = 1.0f;
    float drive_ = 1.0f;
    float lowpassCoefficient_ = 1.0f;
};

// Feed-forward compressor: a peak envelope over all channels with attack and
// release times; above the threshold the level rises by 1/ratio; the audio
// is delayed by the predelay so that the gain acts ahead of transients.
class CompressorEffect final : public EffectBase<CompressorParams> {
public:
    // Defaults: 0 dB makeup gain, 10 ms attack, 200 ms release, -20 dB threshold, ratio 3, 4 ms
    // predelay.
    CompressorEffect() : EffectBase(CompressorParams{0.0f, 10.0f, 200.0f, -20.0f, 3.0f, 4.0f}) {}

    void Reset() override {
        envelope_ = 0.0f;
        for (auto& line : lines_) line.Clear();
    }

    void Process(float* frames, int count) override {
        for (int i = 0; i < count; ++i) {
            float* frame = frames + static_cast<size_t>(i) * channels_;
            float peak = 0.0f;
            // The loudest channel drives one shared gain, so every channel is turned down by the
            // same amount.
            for (int c = 0; c < channels_; ++c) peak = std::max(peak, std::fabs(Finite(frame[c])));
            float coefficient = peak > envelope_ ? attack_ : release_;
            // The envelope moves toward the peak; a coefficient nearer 1 moves it more slowly. The
            // attack coefficient applies while the peak is rising.
            envelope_ = peak + coefficient * (envelope_ - peak);
            // The 1e-9 floor keeps silence at -180 dB instead of taking log10(0).
            float levelDb = 20.0f * std::log10(std::max(envelope_, 1e-9f));
            float over = levelDb - params_.threshold;
            // With the envelope at -8 dB, a -20 dB threshold and ratio 3: 12 dB over gives 12 ×
            // 2/3 = 8 dB of reduction, so the gain becomes about 0.4.
            float reduction = over > 0.0f ? over * (1.0f - 1.0f / params_.ratio) : 0.0f;
            float gain = DbToGain(params_.gain - reduction);
            for (int c = 0; c < channels_; ++c) {
                lines_[c].Push(Finite(frame[c]));
                // Read(1) straight after Push returns the sample just pushed, so a predelay under
                // one sample passes audio undelayed. Read(n) returns the sample pushed n−1 frames
                // earlier.
                frame[c] = gain * (predelay_ > 0 ? lines_[c].Read(predelay_) : lines_[c].Read(1));
            }
        }
    }

private:
    bool Valid(const CompressorParams& p) const override {
        return InRange(p.gain, -60, 60) && InRange(p.attack, 0.01, 500) && InRange(p.release, 50, 3000) &&
               InRange(p.threshold, -60, 0) && InRange(p.ratio, 1, 100) && InRange(p.predelay, 0, 4);
    }
    void Allocate() override {
        lines_.assign(static_cast<size_t>(channels_), DelayLine());
        // At 48000 Hz the capacity is 194, enough for the 4 ms maximum predelay of 192 samples.
        for (auto& line : lines_) line.Resize(static_cast<int>(0.004 * rate_) + 2);
    }
    void Apply() override {
        // The time constant in samples sets the coefficient: 10 ms at 48000 Hz is 480 samples,
        // giving exp(−1/480) ≈ 0.998.
        attack_ = static_cast<float>(std::exp(-1.0 / (params_.attack / 1000.0 * rate_)));
        release_ = static_cast<float>(std::exp(-1.0 / (params_.release / 1000.0 * rate_)));
        // The predelay is truncated to whole samples.
        predelay_ = static_cast<int>(params_.predelay / 1000.0 * rate_);
    }

    std::vector<DelayLine> lines_;
    float envelope_ = 0.0f;
    float attack_ = 0.0f;
    float release_ = 0.0f;
    int predelay_ = 0;
};

// Amplitude modulation by a triangle or square wave at the given rate.
class GargleEffect final : public EffectBase<GargleParams> {
public:
    // Defaults: 20 Hz with the triangle wave.
    GargleEffect() : EffectBase(GargleParams{20, 0}) {}

    void Reset() override { phase_ = 0.0; }

    void Process(float* frames, int count) override {
        double step = static_cast<double>(params_.rateHz) / rate_;
        for (int i = 0; i < count; ++i) {
            // The square wave is 1 for the first half period and 0 for the second. The triangle
            // rises 0 to 1 over the first half and falls back over the second. Each channel of the
            // frame gets the same factor.
            float m = params_.waveShape == 1 ? (phase_ < 0.5 ? 1.0f : 0.0f)
                                             : static_cast<float>(phase_ < 0.5 ? 2 * phase_ : 2 - 2 * phase_);
            for (int c = 0; c < channels_; ++c) {
                float& x = frames[static_cast<size_t>(i) * channels_ + c];
                x = Finite(x) * m;
            }
            phase_ += step;
            if (phase_ >= 1.0) phase_ -= 1.0;
        }
    }

private:
    bool Valid(const GargleParams& p) const override {
        return InRange(p.rateHz, 1, 1000) && (p.waveShape == 0 || p.waveShape == 1);
    }
    // Process reads params_ directly, so there is nothing to derive.
    void Apply() override {}

    double phase_ = 0.0;
};

}  // namespace

std::unique_ptr<Effect> MakeDistortion() { return std::make_unique<DistortionEffect>(); }
std::unique_ptr<Effect> MakeCompressor() { return std::make_unique<CompressorEffect>(); }
std::unique_ptr<Effect> MakeGargle() { return std::make_unique<GargleEffect>(); }

}  // namespace audio::lib
