// Where the mixed stereo frames go: an SDL2 device, a paced null sink, or a
// caller that pulls them by hand.
#pragma once

#include <functional>
#include <memory>

#include "audio/lib/AudioLibrary.h"

namespace audio::lib {

// Fills frames interleaved stereo floats (zeroed by the mixer itself).
using MixFunction = std::function<void(float* out, int frames)>;

class Output {
public:
    virtual ~Output() = default;
    virtual OutputKind Kind() const = 0;
    virtual int Rate() const = 0;
    // Starts (or resumes) taking frames from mix.
    virtual void Start() = 0;
    // Stops taking frames and drops what is buffered; Start may follow.
    virtual void Stop() = 0;
};

// nullptr when no device opens.
std::unique_ptr<Output> OpenSdlOutput(int rate, MixFunction mix);
std::unique_ptr<Output> OpenNullOutput(int rate, MixFunction mix);

}  // namespace audio::lib
