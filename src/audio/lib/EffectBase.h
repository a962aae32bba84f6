// Common frame of the effects: the parameter record of type P is checked as a
// whole, kept, and turned into the effect's working values by Apply.
#pragma once

#include <cmath>
#include <cstring>

#include "audio/lib/Effect.h"

namespace audio::lib {

// True when lo <= value <= hi (never for NaN); the bounds are taken in the
// field's own type, so that a float field may hold 0.999 exactly as given.
template <typename T>
bool InRange(T value, double lo, double hi) {
    return value >= static_cast<T>(lo) && value <= static_cast<T>(hi);
}

inline float DbToGain(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

// A sample that is not a finite number enters an effect as silence, so that
// its delay lines and filters never hold one.
inline float Finite(float x) { return std::isfinite(x) ? x : 0.0f; }

template <typename P>
class EffectBase : public Effect {
public:
    explicit EffectBase(const P& defaults) : params_(defaults) {}

    void Configure(int rate, int channels) override {
        rate_ = rate;
        channels_ = channels;
        Allocate();
        Apply();
    }

    bool SetParameters(const void* params) override {
        P candidate;
        std::memcpy(&candidate, params, sizeof candidate);
        if (!Valid(candidate)) return false;
        params_ = candidate;
        Apply();
        return true;
    }

    void GetParameters(void* params) const override { std::memcpy(params, &params_, sizeof params_); }

protected:
    virtual bool Valid(const P& p) const = 0;
    // Sizes buffers for rate_ and channels_.
    virtual void Allocate() {}
    // Derives the working values from params_.
    virtual void Apply() = 0;

    P params_;
    int rate_ = 44100;
    int channels_ = 2;
};

}  // namespace audio::lib
