// Where the mixed stereo frames go: an SDL2 device, a paced null sink, or a
// caller that pulls them by hand.
#pragma once

#include <functional>
#include <memory>

#include "audio/lib/AudioLibrary.h"

namespace audio::lib {

// Fills frames interleaved stereo floats (zeroed by the caller). Returns
// false when no channel had anything to play: an output may then rest until
// Wake.
using MixFunction = std::function<bool(float* out, int frames)>;

class Output {
public:
    virtual ~Output() = default;
    virtual OutputKind Kind() const = 0;
    virtual int Rate() const = 0;
    // Starts (or resumes) taking frames from mix.
    virtual void Start() = 0;
    // Stops taking frames and drops what is buffered; Start may follow.
    virtual void Stop() = 0;
    // A channel started to play: an output that rests mixes again at once.
    virtual void Wake() {}
    // A channel was stopped while it sounded: what is mixed ahead of the
    // device is dropped rather than played.
    virtual void DropAhead() {}
    // The device went away (sound server ended, device unplugged): nothing
    // that is mixed is heard any more, and only a new output can help.
    virtual bool Lost() const { return false; }
    // False while the output has let its device go for idleness.
    virtual bool DeviceOpen() const { return true; }
};

// nullptr when no device opens. A failed open leaves SDL's audio shut, so the
// next open chooses its back-end afresh (a sound server may have started).
std::unique_ptr<Output> OpenSdlOutput(int rate, MixFunction mix);
std::unique_ptr<Output> OpenNullOutput(int rate, MixFunction mix);

}  // namespace audio::lib
