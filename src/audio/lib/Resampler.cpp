/*
 * Wraps libswresample behind a Configure, Convert, Flush and Reset cycle for converting channel
 * audio to stereo at the output rate. Configure creates the conversion context only when the rate
 * differs or the input has more than two channels. While no context exists, Convert copies frames
 * straight through. Mono input is doubled into the stereo_ scratch buffer before conversion.
 */
#include "audio/lib/Resampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace audio::lib {

Resampler::~Resampler() { Free(); }

void Resampler::Free() { swr_free(&swr_); }

// Keeps the existing context when the settings match. Otherwise it frees the context and rebuilds
// it.
bool Resampler::Configure(int inRate, int inChannels, int outRate) {
    if (swr_ != nullptr && inRate == inRate_ && inChannels == inChannels_ && outRate == outRate_) return true;
    Free();
    inRate_ = inRate;
    inChannels_ = inChannels;
    outRate_ = outRate;
    swrDownmix_ = inChannels > 2;
    // Pass-through case: swr_ stays null, and Convert appends the frames unchanged.
    if (inRate == outRate && !swrDownmix_) return true;
    AVChannelLayout inLayout{};
    AVChannelLayout outLayout = AV_CHANNEL_LAYOUT_STEREO;
    // Mono reaches libswresample already doubled by Convert, so the input layout is stereo unless
    // the converter itself has to downmix.
    av_channel_layout_default(&inLayout, swrDownmix_ ? inChannels : 2);
    int rc = swr_alloc_set_opts2(&swr_, &outLayout, AV_SAMPLE_FMT_FLT, outRate, &inLayout, AV_SAMPLE_FMT_FLT, inRate, 0,
                                 nullptr);
    av_channel_layout_uninit(&inLayout);
    // On failure swr_ is null again, and Configure reports false.
    if (rc < 0 || swr_init(swr_) < 0) {
        Free();
        return false;
    }
    return true;
}

void Resampler::Convert(const float* in, int count, std::vector<float>& out) {
    if (count <= 0) return;
    const float* stereo = in;
    if (inChannels_ == 1) {
        stereo_.resize(static_cast<size_t>(count) * 2);
        for (int i = 0; i < count; ++i) stereo_[2 * i] = stereo_[2 * i + 1] = in[i];
        stereo = stereo_.data();
    }
    if (swr_ == nullptr) {
        out.insert(out.end(), stereo, stereo + static_cast<size_t>(count) * 2);
        return;
    }
    // Grows out by the converter's upper bound on output frames, then shrinks it to the count
    // swr_convert actually produced. An error result appends nothing.
    int room = swr_get_out_samples(swr_, count);
    size_t old = out.size();
    out.resize(old + static_cast<size_t>(room) * 2);
    auto* dst = reinterpret_cast<uint8_t*>(out.data() + old);
    auto* src = reinterpret_cast<const uint8_t*>(stereo);
    int got = swr_convert(swr_, &dst, room, &src, count);
    out.resize(old + static_cast<size_t>(got > 0 ? got : 0) * 2);
}

void Resampler::Flush(std::vector<float>& out) {
    if (swr_ == nullptr) return;
    // Converting with no input drains the samples the rate converter still holds.
    int room = swr_get_out_samples(swr_, 0);
    if (room <= 0) return;
    size_t old = out.size();
    out.resize(old + static_cast<size_t>(room) * 2);
    auto* dst = reinterpret_cast<uint8_t*>(out.data() + old);
    int got = swr_convert(swr_, &dst, room, nullptr, 0);
    out.resize(old + static_cast<size_t>(got > 0 ? got : 0) * 2);
}

void Resampler::Reset() {
    if (swr_ == nullptr) return;
    // Closing and re-initializing discards the buffered history while keeping the configured
    // options.
    swr_close(swr_);
    swr_init(swr_);
}

}  // namespace audio::lib
