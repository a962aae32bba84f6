// Parameter records of the effects, 32-bit fields with nothing between them;
// FxSetParameters and FxGetParameters take the record of the effect's type.
#pragma once

#include <cstdint>

namespace audio::lib {

struct EchoParams {    // defaults 50, 50, 500, 500, 0
    float wetDryMix;   // 0..100 %
    float feedback;    // 0..100 %
    float leftDelay;   // 1..2000 ms
    float rightDelay;  // 1..2000 ms
    int32_t panDelay;  // 0 or 1: swap the sides on every repeat
};

struct ReverbParams {       // defaults 0, 0, 1000, 0.001
    float inGain;           // -96..0 dB
    float reverbMix;        // -96..0 dB
    float reverbTime;       // 0.001..3000 ms
    float highFreqRtRatio;  // 0.001..0.999
};

struct ParamEqParams {  // defaults 8000, 12, 0
    float center;       // 80..16000 Hz, below a third of the rate
    float bandwidth;    // 1..36 semitones
    float gain;         // -15..15 dB
};

struct ChorusParams {  // chorus defaults 50, 10, 25, 1.1, 1, 16, 3
    float wetDryMix;   // 0..100 %
    float depth;       // 0..100 %
    float feedback;    // -99..99 %
    float frequency;   // 0..10 Hz
    int32_t waveform;  // 0 triangle, 1 sine
    float delay;       // chorus 0..20 ms, flanger 0..4 ms
    int32_t phase;     // 0..4: -180, -90, 0, 90, 180 degrees
};
using FlangerParams = ChorusParams;  // defaults 50, 100, -50, 0.25, 1, 2, 2

struct DistortionParams {         // defaults -18, 15, 2400, 2400, 8000
    float gain;                   // -60..0 dB
    float edge;                   // 0..100 %
    float postEqCenterFrequency;  // 100..8000 Hz
    float postEqBandwidth;        // 100..8000 Hz
    float preLowpassCutoff;       // 100..8000 Hz
};

struct CompressorParams {  // defaults 0, 10, 200, -20, 3, 4
    float gain;            // -60..60 dB
    float attack;          // 0.01..500 ms
    float release;         // 50..3000 ms
    float threshold;       // -60..0 dB
    float ratio;           // 1..100
    float predelay;        // 0..4 ms
};

struct GargleParams {   // defaults 20, 0
    int32_t rateHz;     // 1..1000
    int32_t waveShape;  // 0 triangle, 1 square
};

struct I3dl2ReverbParams {    // defaults -1000, -100, 0, 1.49, 0.83, -2602, 0.007, 200, 0.011, 100, 100, 5000
    int32_t room;             // -10000..0 mB
    int32_t roomHf;           // -10000..0 mB
    float roomRolloffFactor;  // 0..10
    float decayTime;          // 0.1..20 s
    float decayHfRatio;       // 0.1..2
    int32_t reflections;      // -10000..1000 mB
    float reflectionsDelay;   // 0..0.3 s
    int32_t reverb;           // -10000..2000 mB
    float reverbDelay;        // 0..0.1 s
    float diffusion;          // 0..100 %
    float density;            // 0..100 %
    float hfReference;        // 20..20000 Hz
};

struct BiquadParams {  // defaults: peaking, 1000 Hz, 0 dB, 1 octave
    int32_t filter;    // BiquadFilterType
    float center;      // Hz, 1 .. below half the rate
    float gain;        // -60..60 dB (peaking and shelves)
    float bandwidth;   // octaves, 0.01..10 (0: use q)
    float q;           // 0.01..100 (0: use bandwidth or s)
    float s;           // shelf slope 0.01..1 (0: use q)
    int32_t channel;   // -1 all channels, else a single channel index
};

enum BiquadFilterType : int32_t {
    kLowpass = 0,
    kHighpass,
    kBandpass,
    kBandpassQ,
    kNotch,
    kAllpass,
    kPeaking,
    kLowShelf,
    kHighShelf
};

}  // namespace audio::lib
