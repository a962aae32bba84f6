// Echo, chorus and flanger: effects built on delay lines.
#include <cmath>

#include "audio/lib/DelayLine.h"
#include "audio/lib/EffectBase.h"
#include "audio/lib/EffectFactories.h"
#include "audio/lib/FxParams.h"

namespace audio::lib {
namespace {

// What an echo line may hold: full scale. With feedback up to 100 % the
// repeats then stay bounded whatever the input.
constexpr float kEchoLimit = 1.0f;

// Output = dry × (1 - mix) + delayed × mix; the line takes the input plus the
// delayed signal × feedback. Even channels use the left delay, odd ones the
// right; with pan delay, each side's repeats feed the other side's line.
class EchoEffect final : public EffectBase<EchoParams> {
public:
    // Defaults in EchoParams order: 50 % mix, 50 % feedback, 500 ms on both sides, pan delay off.
    EchoEffect() : EffectBase(EchoParams{50.0f, 50.0f, 500.0f, 500.0f, 0}) {}

    void Reset() override {
        for (auto& line : lines_) line.Clear();
    }

    // Every channel's delayed sample for a frame is read before any line is pushed. With pan
    // delay, a channel therefore takes its partner's repeat from before this frame, whatever the
    // order of the channels.
    void Process(float* frames, int count) override {
        std::vector<float>& delayed = delayed_;
        for (int i = 0; i < count; ++i) {
            float* frame = frames + static_cast<size_t>(i) * channels_;
            // Channels alternate sides: with four channels, 0 and 2 use the left delay and 1 and 3
            // the right.
            for (int c = 0; c < channels_; ++c) delayed[c] = lines_[c].Read(delay_[c % 2]);
            for (int c = 0; c < channels_; ++c) {
                // The XOR pairs 0 with 1 and 2 with 3. With three channels, channel 2 gives 3 % 3
                // = 0, so the unpaired last channel is fed from channel 0.
                int from = params_.panDelay && channels_ > 1 ? (c ^ 1) % channels_ : c;
                float x = Finite(frame[c]);
                // Without the clamp, feedback of 100 % and a steady input of 0.8 would make the
                // line grow 0.8, 1.6, 2.4…; clamped, it stays at 1.
                float fed = std::clamp(x + feedback_ * delayed[from], -kEchoLimit, kEchoLimit);
                lines_[c].Push(fed);
                frame[c] = x * (1.0f - mix_) + delayed[c] * mix_;
            }
        }
    }

private:
    bool Valid(const EchoParams& p) const override {
        return InRange(p.wetDryMix, 0, 100) && InRange(p.feedback, 0, 100) && InRange(p.leftDelay, 1, 2000) &&
               InRange(p.rightDelay, 1, 2000) && (p.panDelay == 0 || p.panDelay == 1);
    }
    void Allocate() override {
        // The lines are cleared here, so Configure drops any echo still sounding.
        lines_.assign(static_cast<size_t>(channels_), DelayLine());
        // At 48000 Hz this gives a capacity of 96002 samples, which covers the 2000 ms maximum
        // (96000 samples) that Apply can derive.
        for (auto& line : lines_) line.Resize(rate_ * 2 + 2);
        delayed_.assign(static_cast<size_t>(channels_), 0.0f);
    }
    void Apply() override {
        mix_ = params_.wetDryMix / 100.0f;
        feedback_ = params_.feedback / 100.0f;
        // Milliseconds become whole samples, rounded: 500 ms at 44100 Hz gives 22050. The floor of
        // 1 keeps the read at least one sample back.
        delay_[0] = std::max(1, static_cast<int>(std::lround(params_.leftDelay * rate_ / 1000.0)));
        delay_[1] = std::max(1, static_cast<int>(std::lround(params_.rightDelay * rate_ / 1000.0)));
    }

    std::vector<DelayLine> lines_;
    std::vector<float> delayed_;
    int delay_[2] = {1, 1};
    float mix_ = 0.5f;
    float feedback_ = 0.5f;
};

// Chorus and flanger: a delay swept by a low-frequency oscillator, with
// feedback, mixed with the dry signal. The flanger's delays are shorter.
class ModulatedDelayEffect final : public EffectBase<ChorusParams> {
public:
    // maxDelayMs bounds the delay that Valid accepts and sizes the lines: 20 ms for the chorus, 4
    // ms for the flanger.
    ModulatedDelayEffect(const ChorusParams& defaults, float maxDelayMs)
        : EffectBase(defaults), maxDelayMs_(maxDelayMs) {}

    void Reset() override {
        for (auto& line : lines_) line.Clear();
        phase_ = 0.0;
    }

    void Process(float* frames, int count) override {
        // step is the LFO advance per frame in periods: 1.1 Hz at 44100 Hz gives about 2.5e-5.
        double step = params_.frequency / rate_;
        double centre = params_.delay * rate_ / 1000.0;
        // With the chorus defaults at 48000 Hz, centre is 768 samples and a 10 % depth gives a
        // swing of 76.8.
        double swing = centre * params_.depth / 100.0;
        for (int i = 0; i < count; ++i) {
            float* frame = frames + static_cast<size_t>(i) * channels_;
            for (int c = 0; c < channels_; ++c) {
                // Odd channels run ahead or behind by phaseOffset_; Lfo wraps the sum itself.
                double lfo = Lfo(phase_ + (c % 2 == 1 ? phaseOffset_ : 0.0));
                // The sweep covers centre ± swing/2, shifted by one sample so that a 0 ms delay
                // still reads at least one sample back. With the numbers above, the delay moves
                // between 730.6 and 807.4.
                double delay = 1.0 + centre + swing * lfo * 0.5;
                float x = Finite(frame[c]);
                float wet = lines_[c].ReadFractional(delay);
                // Negative feedback inverts each repeat before it re-enters the line; the
                // flanger's default is -50 %.
                lines_[c].Push(std::clamp(x + feedback_ * wet, -1.0f, 1.0f));
                frame[c] = x * (1.0f - mix_) + wet * mix_;
            }
            // One phase serves all channels, advanced once per frame.
            phase_ += step;
            if (phase_ >= 1.0) phase_ -= 1.0;
        }
    }

private:
    // -1..1 over one period.
    double Lfo(double phase) const {
        // The floor brings any phase into 0..1: 0.1 plus an offset of -0.5 gives -0.4, which
        // becomes 0.6.
        phase -= std::floor(phase);
        if (params_.waveform == 1) return std::sin(2 * M_PI * phase);
        // The triangle gives -1 at 0, 0 at 0.25, 1 at 0.5 and 0 again at 0.75.
        return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    }
    bool Valid(const ChorusParams& p) const override {
        return InRange(p.wetDryMix, 0, 100) && InRange(p.depth, 0, 100) && InRange(p.feedback, -99, 99) &&
               InRange(p.frequency, 0, 10) && (p.waveform == 0 || p.waveform == 1) &&
               InRange(p.delay, 0, maxDelayMs_) && InRange(p.phase, 0, 4);
    }
    void Allocate() override {
        lines_.assign(static_cast<size_t>(channels_), DelayLine());
        // For the chorus at 48000 Hz: 20 × 2 × 48000 / 1000 + 4 = 1924 samples, above the longest
        // sweep of 1.5 × the maximum delay plus one.
        int capacity = static_cast<int>(maxDelayMs_ * 2 * rate_ / 1000.0) + 4;
        for (auto& line : lines_) line.Resize(capacity);
    }
    void Apply() override {
        mix_ = params_.wetDryMix / 100.0f;
        feedback_ = params_.feedback / 100.0f;
        // The chorus default 3 gives +0.25 of a period; the flanger default 2 gives 0, both sides
        // in step.
        phaseOffset_ = (params_.phase - 2) * 0.25;  // quarter periods: -180 .. 180 degrees
    }

    float maxDelayMs_;
    std::vector<DelayLine> lines_;
    double phase_ = 0.0;
    double phaseOffset_ = 0.0;
    float mix_ = 0.5f;
    float feedback_ = 0.0f;
};

}  // namespace

std::unique_ptr<Effect> MakeEcho() { return std::make_unique<EchoEffect>(); }
std::unique_ptr<Effect> MakeChorus() {
    // Chorus defaults in ChorusParams order, with a 20 ms ceiling on the delay.
    return std::make_unique<ModulatedDelayEffect>(ChorusParams{50.0f, 10.0f, 25.0f, 1.1f, 1, 16.0f, 3}, 20.0f);
}
std::unique_ptr<Effect> MakeFlanger() {
    // The flanger uses the same effect with full depth, -50 % feedback and a 4 ms ceiling.
    return std::make_unique<ModulatedDelayEffect>(ChorusParams{50.0f, 100.0f, -50.0f, 0.25f, 1, 2.0f, 2}, 4.0f);
}

}  // namespace audio::lib
