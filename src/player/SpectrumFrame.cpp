/*
 * StepSpectrum moves per-bin peaks and per-bar caps forward one frame and returns the bars'
 * rectangles. SpectrumState is taken by value but holds references, so every write lands in the
 * caller's arrays and carries over to the next frame. ChangedArea compares two such frames to
 * bound what moved.
 */
#include "player/SpectrumFrame.h"

#include <algorithm>
#include <cmath>

namespace player {

namespace {

constexpr float kEpsilon = 1e-7f;

}  // namespace

std::vector<SpectrumBar> StepSpectrum(SpectrumState state, const float* magnitudes, int count, int height,
                                      int barWidth) {
    std::vector<SpectrumBar> bars;
    // Returns before touching the state, so peaks and caps are frozen rather than falling.
    if (magnitudes == nullptr || barWidth < 1) return bars;
    const int binsPerBar = barWidth + 1;
    const float h = static_cast<float>(height);
    for (int i = 1; i < kSpectrumPoints; ++i) {
        // Bins past count read as 0, so their peaks fall away.
        const float a = i <= count ? magnitudes[i - 1] : 0.0f;
        state.bins[i - 1] = a;
        // Low bins are boosted; from bin 204 up the weight is 0 or negative.
        const float v = (a + a * static_cast<float>(200 - i) * 0.25f) * 40.0f;
        float& peak = state.peaks[i - 1];
        // A peak jumps up to v at once, otherwise drops 2 per frame, and never exceeds the board
        // height.
        if (v > peak + kEpsilon)
            peak = v;
        else if (peak > 2.0f + kEpsilon)
            peak -= 2.0f;
        if (peak > h + kEpsilon) peak = h;

        // With barWidth 2, bars close at bins 3, 6, …, 510 (170 bars). The bar closing at bin 3
        // averages the peaks of bins 1–3 and spans x 0..2.
        if (i % binsPerBar != 0) continue;
        float sum = 0.0f;
        for (int j = i - binsPerBar + 1; j <= i; ++j) sum += state.peaks[j - 1];
        const float s = sum / static_cast<float>(binsPerBar);
        int& cap = state.caps[i - 1];
        // The cap jumps to the truncated average, otherwise falls 1 per frame, bottoming out at 1.
        if (static_cast<float>(cap) < s)
            cap = static_cast<int>(std::trunc(s));
        else if (cap > 1)
            cap -= 1;
        else
            cap = 1;
        SpectrumBar bar;
        bar.left = i - 1 - barWidth;
        bar.right = i - 1;
        bar.top = static_cast<int>(std::trunc(h - s));
        bar.bottom = height;
        bar.capTop = height - cap - 1;
        bars.push_back(bar);
    }
    return bars;
}

std::optional<SpectrumBar> ChangedArea(const std::vector<SpectrumBar>& before, const std::vector<SpectrumBar>& after) {
    if (before.size() != after.size()) return std::nullopt;
    SpectrumBar area;
    bool any = false;
    auto cover = [&](const SpectrumBar& bar) {
        // The cap line may sit above the bar top, so each bar's extent includes it.
        const int top = std::min(bar.top, bar.capTop);
        const int bottom = std::max(bar.bottom, bar.capTop + 1);
        if (!any) {
            area = {bar.left, top, bar.right, bottom, 0};
            any = true;
            return;
        }
        area.left = std::min(area.left, bar.left);
        area.top = std::min(area.top, top);
        area.right = std::max(area.right, bar.right);
        area.bottom = std::max(area.bottom, bottom);
    };
    // Only bars that differ add their old and new extents. With none, area keeps its zero
    // defaults.
    for (size_t i = 0; i < after.size(); ++i) {
        const SpectrumBar& a = before[i];
        const SpectrumBar& b = after[i];
        if (a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom && a.capTop == b.capTop)
            continue;
        cover(a);
        cover(b);
    }
    return area;
}

}  // namespace player
