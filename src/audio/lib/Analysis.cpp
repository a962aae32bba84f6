/*
 * Computes a magnitude spectrum of interleaved float frames: the channels are averaged, a Hann
 * window is applied, and a real FFT is run through a cached av_tx context. TransformFor keeps one
 * Transform per supported size in thread-local slots and creates each on first use. FftMagnitudes
 * then reuses that size's context, window and buffers without any locking.
 */
#include "audio/lib/Analysis.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

#include <cmath>
#include <memory>
#include <vector>

namespace audio::lib {
namespace {

// One transform context and its buffers per size and thread, so that calls
// from several threads never share state.
struct Transform {
    AVTXContext* context = nullptr;
    av_tx_fn run = nullptr;
    int size = 0;
    std::vector<float> window;
    float* input = nullptr;
    AVComplexFloat* output = nullptr;
    // Sum of the window's values, used to undo the window's loss of amplitude; for a periodic Hann
    // window it is n / 2, e.g. 128 for n = 256.
    double windowSum = 0.0;

    ~Transform() {
        av_tx_uninit(&context);
        av_free(input);
        av_free(output);
    }

    bool Init(int n) {
        float scale = 1.0f;
        if (av_tx_init(&context, &run, AV_TX_FLOAT_RDFT, 0, n, &scale, 0) < 0) return false;
        input = static_cast<float*>(av_malloc(sizeof(float) * (n + 2)));
        output = static_cast<AVComplexFloat*>(av_malloc(sizeof(AVComplexFloat) * (n / 2 + 1)));
        if (input == nullptr || output == nullptr) return false;
        window.resize(n);
        windowSum = 0.0;
        for (int i = 0; i < n; ++i) {
            // Dividing by n rather than n - 1 gives the periodic form of the window.
            window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * i / n));
            windowSum += window[i];
        }
        size = n;
        return true;
    }
};

Transform* TransformFor(int size) {
    // Six slots for the sizes 256, 512, 1024, 2048, 4096 and 8192.
    thread_local std::unique_ptr<Transform> transforms[6];
    int slot = 0;
    while ((256 << slot) < size && slot < 5) ++slot;
    // The loop stops at the first size not below the request, so any size that is not exactly one
    // of the six fails. For 1000 the loop stops at 1024, which differs; for 16384 it stops at slot
    // 5 (8192).
    if ((256 << slot) != size) return nullptr;
    if (transforms[slot] == nullptr) {
        auto t = std::make_unique<Transform>();
        // A failed Init leaves the slot empty, the destructor frees whatever was allocated, and
        // the next call tries again.
        if (!t->Init(size)) return nullptr;
        transforms[slot] = std::move(t);
    }
    return transforms[slot].get();
}

}  // namespace

bool FftMagnitudes(const float* frames, int channels, int size, float* out) {
    Transform* t = TransformFor(size);
    if (t == nullptr || channels < 1) return false;
    float average = 1.0f / static_cast<float>(channels);
    for (int i = 0; i < size; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c) sum += frames[static_cast<size_t>(i) * channels + c];
        t->input[i] = sum * average * t->window[i];
    }
    // The last argument is the stride in bytes between output values.
    t->run(t->context, t->output, t->input, sizeof(float));
    // A full-scale sine on a bin gives a raw magnitude of windowSum / 2, so multiplying by 2 /
    // windowSum brings it to 1. The DC bin has no mirrored half and takes half that factor.
    float scale = static_cast<float>(2.0 / t->windowSum);
    // Only size / 2 bins are written; the Nyquist bin, output[size / 2], is dropped.
    for (int k = 0; k < size / 2; ++k) {
        float m = std::hypot(t->output[k].re, t->output[k].im) * (k == 0 ? scale / 2 : scale);
        out[k] = std::isfinite(m) ? std::min(m, 1.0f) : 0.0f;
    }
    return true;
}

}  // namespace audio::lib
