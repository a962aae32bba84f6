// A circular delay line of one channel, read at whole or fractional delays.
#pragma once

#include <algorithm>
#include <vector>

namespace audio::lib {

class DelayLine {
public:
    void Resize(int capacity) {
        buffer_.assign(static_cast<size_t>(std::max(capacity, 1)) + 2, 0.0f);
        write_ = 0;
    }
    void Clear() { std::fill(buffer_.begin(), buffer_.end(), 0.0f); }
    int Capacity() const { return static_cast<int>(buffer_.size()) - 2; }

    void Push(float x) {
        buffer_[write_] = x;
        if (++write_ == buffer_.size()) write_ = 0;
    }
    // The sample pushed delay samples ago (1 <= delay <= Capacity() + 1).
    float Read(int delay) const {
        size_t d = std::min(static_cast<size_t>(std::max(delay, 1)), buffer_.size() - 1);
        return buffer_[write_ >= d ? write_ - d : write_ + buffer_.size() - d];
    }
    // Linear interpolation between whole delays (delay >= 1).
    float ReadFractional(double delay) const {
        int whole = static_cast<int>(delay);
        float frac = static_cast<float>(delay - whole);
        float a = Read(std::max(whole, 1));
        float b = Read(std::max(whole + 1, 1));
        return a + (b - a) * frac;
    }

private:
    std::vector<float> buffer_;
    size_t write_ = 0;
};

}  // namespace audio::lib
