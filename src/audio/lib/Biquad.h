// Second-order IIR sections (the RBJ audio-EQ cookbook designs) run in double
// precision, direct form I, one state per channel.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace audio::lib {

struct BiquadCoefficients {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;  // normalised by a0

    static BiquadCoefficients Normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
        return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
    }

    // The cookbook's alpha for a bandwidth in octaves. Near the Nyquist
    // frequency sin(w0) tends to 0 and the sinh overflows; its argument is
    // capped where alpha is already far beyond any audible difference.
    static double BandwidthAlpha(double w0, double octaves) {
        double sw = std::sin(w0);
        return sw * std::sinh(std::min(40.0, std::log(2.0) / 2 * octaves * w0 / sw));
    }

    // Peaking filter; bandwidth in octaves between the -3 dB (mid-gain)
    // points, as FFmpeg's equalizer filter with width_type octave.
    static BiquadCoefficients Peaking(double rate, double center, double octaves, double gainDb) {
        double w0 = 2 * M_PI * center / rate;
        double alpha = BandwidthAlpha(w0, octaves);
        double a = std::pow(10.0, gainDb / 40);
        return Normalised(1 + alpha * a, -2 * std::cos(w0), 1 - alpha * a, 1 + alpha / a, -2 * std::cos(w0),
                          1 - alpha / a);
    }
};

class BiquadFilter {
public:
    void Configure(int channels) {
        state_.assign(static_cast<size_t>(channels) * 4, 0.0);
        channels_ = channels;
    }
    void SetCoefficients(const BiquadCoefficients& c) { c_ = c; }
    void Reset() { std::fill(state_.begin(), state_.end(), 0.0); }

    float Step(int channel, float in) {
        double* s = &state_[static_cast<size_t>(channel) * 4];  // x1, x2, y1, y2
        double y = c_.b0 * in + c_.b1 * s[0] + c_.b2 * s[1] - c_.a1 * s[2] - c_.a2 * s[3];
        if (std::fabs(y) < 1e-30) y = 0;  // no denormals in the feedback path
        s[1] = s[0];
        s[0] = in;
        s[3] = s[2];
        s[2] = y;
        return static_cast<float>(y);
    }

    // Filters interleaved frames; channel -1 filters every channel. One
    // channel at a time with its state in locals: the same arithmetic as
    // Step, without a trip through memory per sample.
    void Process(float* frames, int count, int channel = -1) {
        const BiquadCoefficients k = c_;
        if (channels_ == 2 && channel < 0) {
            // Both sides in one loop: two independent chains run side by
            // side in the processor.
            double* l = &state_[0];
            double* r = &state_[4];
            double lx1 = l[0], lx2 = l[1], ly1 = l[2], ly2 = l[3];
            double rx1 = r[0], rx2 = r[1], ry1 = r[2], ry2 = r[3];
            for (int i = 0; i < count; ++i) {
                double lx = frames[2 * i], rx = frames[2 * i + 1];
                double ly = k.b0 * lx + k.b1 * lx1 + k.b2 * lx2 - k.a1 * ly1 - k.a2 * ly2;
                double ry = k.b0 * rx + k.b1 * rx1 + k.b2 * rx2 - k.a1 * ry1 - k.a2 * ry2;
                if (std::fabs(ly) < 1e-30) ly = 0;
                if (std::fabs(ry) < 1e-30) ry = 0;
                lx2 = lx1, lx1 = lx, ly2 = ly1, ly1 = ly;
                rx2 = rx1, rx1 = rx, ry2 = ry1, ry1 = ry;
                frames[2 * i] = static_cast<float>(ly);
                frames[2 * i + 1] = static_cast<float>(ry);
            }
            l[0] = lx1, l[1] = lx2, l[2] = ly1, l[3] = ly2;
            r[0] = rx1, r[1] = rx2, r[2] = ry1, r[3] = ry2;
            return;
        }
        for (int c = 0; c < channels_; ++c) {
            if (channel >= 0 && c != channel) continue;
            double* s = &state_[static_cast<size_t>(c) * 4];
            double x1 = s[0], x2 = s[1], y1 = s[2], y2 = s[3];
            float* p = frames + c;
            for (int i = 0; i < count; ++i, p += channels_) {
                double x = *p;
                double y = k.b0 * x + k.b1 * x1 + k.b2 * x2 - k.a1 * y1 - k.a2 * y2;
                if (std::fabs(y) < 1e-30) y = 0;  // no denormals in the feedback path
                x2 = x1;
                x1 = x;
                y2 = y1;
                y1 = y;
                *p = static_cast<float>(y);
            }
            s[0] = x1;
            s[1] = x2;
            s[2] = y1;
            s[3] = y2;
        }
    }

private:
    BiquadCoefficients c_;
    std::vector<double> state_;
    int channels_ = 0;
};

}  // namespace audio::lib
