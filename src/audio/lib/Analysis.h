// Spectrum of a block of frames: channels averaged, periodic Hann window,
// real FFT by libavutil's av_tx, magnitudes scaled so that a full-scale sine
// on a bin gives 1 (clamped to 0..1).
#pragma once

namespace audio::lib {

// size is a power of two from 256 to 8192; frames holds size interleaved
// frames of channels; out receives size / 2 magnitudes. False when the size
// is not supported.
bool FftMagnitudes(const float* frames, int channels, int size, float* out);

}  // namespace audio::lib
