// The parametric equaliser band and the general biquad filter.
#include "audio/lib/Biquad.h"
#include "audio/lib/EffectBase.h"
#include "audio/lib/EffectFactories.h"
#include "audio/lib/FxParams.h"

namespace audio::lib {
namespace {

// One peaking band. A band at 0 dB passes the signal untouched.
class ParamEqEffect final : public EffectBase<ParamEqParams> {
public:
    // The defaults hold 0 dB gain, so a new band starts bypassed.
    ParamEqEffect() : EffectBase(ParamEqParams{8000.0f, 12.0f, 0.0f}) {}

    void Reset() override { filter_.Reset(); }

    void Process(float* frames, int count) override {
        // A bypassed band leaves the frames untouched and does not advance the filter's memory.
        if (bypass_) return;
        filter_.Process(frames, count);
    }

private:
    bool Valid(const ParamEqParams& p) const override {
        // rate_ is the configured rate, so a check made before Configure measures the centre
        // against the default 44100 Hz.
        return InRange(p.center, 80, 16000) && p.center < rate_ / 3.0 && InRange(p.bandwidth, 1, 36) &&
               InRange(p.gain, -15, 15);
    }
    void Allocate() override { filter_.Configure(channels_); }
    void Apply() override {
        bool wasBypassed = bypass_;
        // A centre that passed the check can reach Nyquist after a later Configure at a lower
        // rate. For example, 16000 Hz accepted at 48000 Hz is bypassed once the rate becomes 22050
        // Hz.
        bypass_ = params_.gain == 0.0f || params_.center >= rate_ / 2.0;
        // Memory left from before the bypass would otherwise be played out when filtering resumes.
        if (wasBypassed && !bypass_) filter_.Reset();
        filter_.SetCoefficients(
            BiquadCoefficients::Peaking(rate_, params_.center, params_.bandwidth / 12.0, params_.gain));
    }

    BiquadFilter filter_;
    bool bypass_ = true;
};

class BiquadEffect final : public EffectBase<BiquadParams> {
public:
    // Defaults: peaking at 1000 Hz, 0 dB, 1 octave wide; q and s are unused and channel -1 filters
    // every channel.
    BiquadEffect() : EffectBase(BiquadParams{kPeaking, 1000.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1}) {}

    void Reset() override { filter_.Reset(); }
    void Process(float* frames, int count) override { filter_.Process(frames, count, params_.channel); }

private:
    bool Valid(const BiquadParams& p) const override {
        // At least one width must be set. The slope counts only for shelves, so Design's slope
        // branch is reached by shelf filters alone.
        bool widthGiven = p.bandwidth > 0 || p.q > 0 || (p.s > 0 && (p.filter == kLowShelf || p.filter == kHighShelf));
        return InRange(p.filter, kLowpass, kHighShelf) && p.center > 0 && p.center < rate_ / 2.0 &&
               InRange(p.gain, -60, 60) && InRange(p.bandwidth, 0, 10) && InRange(p.q, 0, 100) && InRange(p.s, 0, 1) &&
               widthGiven && InRange(p.channel, -1, channels_ - 1);
    }
    void Allocate() override { filter_.Configure(channels_); }
    void Apply() override { filter_.SetCoefficients(Design(params_, rate_)); }

    static BiquadCoefficients Design(const BiquadParams& p, double rate) {
        double w0 = 2 * M_PI * p.center / rate;
        double cw = std::cos(w0), sw = std::sin(w0);
        // a is the square root of the linear gain: 6 dB gives a ≈ 1.41.
        double a = std::pow(10.0, p.gain / 40);
        double alpha;
        // Bandwidth takes precedence over q, and q over the slope.
        if (p.bandwidth > 0)
            alpha = BiquadCoefficients::BandwidthAlpha(w0, p.bandwidth);
        else if (p.q > 0)
            alpha = sw / (2 * p.q);
        else
            alpha = sw / 2 * std::sqrt((a + 1 / a) * (1 / p.s - 1) + 2);
        // sa is used only by the two shelf designs.
        double sa = 2 * std::sqrt(a) * alpha;
        switch (p.filter) {
            case kLowpass:
                return BiquadCoefficients::Normalised((1 - cw) / 2, 1 - cw, (1 - cw) / 2, 1 + alpha, -2 * cw,
                                                      1 - alpha);
            case kHighpass:
                return BiquadCoefficients::Normalised((1 + cw) / 2, -(1 + cw), (1 + cw) / 2, 1 + alpha, -2 * cw,
                                                      1 - alpha);
            case kBandpass:
                return BiquadCoefficients::Normalised(sw / 2, 0, -sw / 2, 1 + alpha, -2 * cw, 1 - alpha);
            case kBandpassQ:
                return BiquadCoefficients::Normalised(alpha, 0, -alpha, 1 + alpha, -2 * cw, 1 - alpha);
            case kNotch:
                return BiquadCoefficients::Normalised(1, -2 * cw, 1, 1 + alpha, -2 * cw, 1 - alpha);
            case kAllpass:
                return BiquadCoefficients::Normalised(1 - alpha, -2 * cw, 1 + alpha, 1 + alpha, -2 * cw, 1 - alpha);
            case kLowShelf:
                return BiquadCoefficients::Normalised(a * ((a + 1) - (a - 1) * cw + sa),
                                                      2 * a * ((a - 1) - (a + 1) * cw),
                                                      a * ((a + 1) - (a - 1) * cw - sa), (a + 1) + (a - 1) * cw + sa,
                                                      -2 * ((a - 1) + (a + 1) * cw), (a + 1) + (a - 1) * cw - sa);
            case kHighShelf:
                return BiquadCoefficients::Normalised(a * ((a + 1) + (a - 1) * cw + sa),
                                                      -2 * a * ((a - 1) + (a + 1) * cw),
                                                      a * ((a + 1) + (a - 1) * cw - sa), (a + 1) - (a - 1) * cw + sa,
                                                      2 * ((a - 1) - (a + 1) * cw), (a + 1) - (a - 1) * cw - sa);
            default:
                // Peaking lands here. With no bandwidth set, it falls back to 1 octave and ignores
                // q.
                return BiquadCoefficients::Peaking(rate, p.center, p.bandwidth > 0 ? p.bandwidth : 1.0, p.gain);
        }
    }

    BiquadFilter filter_;
};

}  // namespace

std::unique_ptr<Effect> MakeParamEq() { return std::make_unique<ParamEqEffect>(); }
std::unique_ptr<Effect> MakeBiquad() { return std::make_unique<BiquadEffect>(); }

}  // namespace audio::lib
