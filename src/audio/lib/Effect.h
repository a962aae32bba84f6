// An effect in a channel's chain: processes interleaved float frames in place
// at the channel's own rate and channel count.
#pragma once

#include <cstdint>
#include <memory>

namespace audio::lib {

class Effect {
public:
    virtual ~Effect() = default;
    // Sizes the effect's state for a rate and channel count; called once
    // before the first Process.
    virtual void Configure(int rate, int channels) = 0;
    // Checks and takes a parameter record of the effect's own layout; false
    // (keeping the old values) when a value lies outside its range.
    virtual bool SetParameters(const void* params) = 0;
    virtual void GetParameters(void* params) const = 0;
    // Forgets the signal history (delay lines, filter memories).
    virtual void Reset() = 0;
    virtual void Process(float* frames, int count) = 0;
};

// A new effect of the given type with its default parameters; nullptr for an
// unknown type.
std::unique_ptr<Effect> MakeEffect(uint32_t type);

}  // namespace audio::lib
