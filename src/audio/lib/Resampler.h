// Converts a channel's interleaved float frames to the output's stereo at the
// output rate: mono is doubled, stereo kept, more channels are mixed down,
// and libswresample changes the rate when the two differ.
#pragma once

#include <vector>

struct SwrContext;

namespace audio::lib {

class Resampler {
public:
    Resampler() = default;
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    bool Configure(int inRate, int inChannels, int outRate);
    // Appends the converted frames of count input frames to out.
    void Convert(const float* in, int count, std::vector<float>& out);
    // Appends what the rate converter still holds (at the end of a stream).
    void Flush(std::vector<float>& out);
    // Drops what the rate converter holds (after a seek).
    void Reset();
    // Output frames per input frame.
    double Ratio() const { return static_cast<double>(outRate_) / inRate_; }

private:
    void Free();

    SwrContext* swr_ = nullptr;
    int inRate_ = 0;
    int inChannels_ = 0;
    int outRate_ = 0;
    bool swrDownmix_ = false;
    std::vector<float> stereo_;
};

}  // namespace audio::lib
