// The last frames a channel produced (after its effects), kept for levels,
// sample data and FFT frames.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace audio::lib {

class History {
public:
    void Configure(int channels, int capacityFrames) {
        channels_ = channels;
        capacity_ = capacityFrames;
        samples_.assign(static_cast<size_t>(channels) * capacityFrames, 0.0f);
        Clear();
    }
    void Clear() {
        write_ = 0;
        filled_ = 0;
    }
    int Channels() const { return channels_; }
    int Filled() const { return filled_; }

    void Push(const float* frames, int count) {
        if (count >= capacity_) {
            frames += static_cast<size_t>(count - capacity_) * channels_;
            count = capacity_;
        }
        // At most two blocks: up to the end of the ring, then from its start.
        int first = std::min(count, capacity_ - write_);
        std::copy_n(frames, static_cast<size_t>(first) * channels_,
                    samples_.begin() + static_cast<std::ptrdiff_t>(write_) * channels_);
        std::copy_n(frames + static_cast<size_t>(first) * channels_, static_cast<size_t>(count - first) * channels_,
                    samples_.begin());
        write_ = (write_ + count) % capacity_;
        filled_ = std::min(capacity_, filled_ + count);
    }

    // Copies the latest count frames (oldest first) into out; frames never
    // produced are silence.
    void CopyLatest(float* out, int count) const {
        int missing = std::max(0, count - filled_);
        std::fill_n(out, static_cast<size_t>(missing) * channels_, 0.0f);
        int have = count - missing;
        int start = (write_ - have + capacity_) % capacity_;
        for (int i = 0; i < have; ++i) {
            int frame = (start + i) % capacity_;
            std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(frame) * channels_, channels_,
                        out + static_cast<size_t>(missing + i) * channels_);
        }
    }

    // Absolute peak of channel c over the latest count frames.
    float Peak(int c, int count) const {
        count = std::min(count, filled_);
        float peak = 0.0f;
        for (int i = 1; i <= count; ++i) {
            int frame = (write_ - i + capacity_) % capacity_;
            peak = std::max(peak, std::abs(samples_[static_cast<size_t>(frame) * channels_ + c]));
        }
        return peak;
    }

private:
    std::vector<float> samples_;
    int channels_ = 1;
    int capacity_ = 1;
    int write_ = 0;
    int filled_ = 0;
};

}  // namespace audio::lib
