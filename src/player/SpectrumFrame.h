// One frame of the spectrum display: 256 magnitudes of a 512-point FFT are
// weighted towards the low frequencies, each bin keeps a peak that falls 2
// pixels per frame, bins are grouped into bars of barWidth + 1 bins (the
// bar barWidth pixels wide, one pixel free after it) and every bar carries
// a cap that falls 1 pixel per frame.
#pragma once

#include <array>
#include <optional>
#include <vector>

namespace player {

constexpr int kSpectrumPoints = 512;

// State kept between frames. Element i - 1 belongs to bin i (1..511); the
// caps of a bar are kept at its last bin.
struct SpectrumState {
    std::array<float, kSpectrumPoints>& bins;
    std::array<float, kSpectrumPoints>& peaks;
    std::array<int, kSpectrumPoints>& caps;
};

// A bar outline and its one-pixel cap line, in board pixels; right and
// bottom are exclusive.
struct SpectrumBar {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int capTop = 0;  // the cap line covers capTop .. capTop + 1
};

// Steps the state by one frame. `magnitudes` holds `count` FFT magnitudes
// (bin 1 is magnitudes[0]); nullptr means no frame (no stream, or the
// request failed): the state stays and no bar is drawn.
std::vector<SpectrumBar> StepSpectrum(SpectrumState state, const float* magnitudes, int count, int height,
                                      int barWidth = 2);

// The smallest rectangle (left, top, right, bottom; right and bottom
// exclusive) whose pixels differ between a board showing `before` and one
// showing `after`: the bars and caps that moved, old and new. All zero when
// nothing moved; nullopt when the frames do not pair up bar by bar (one of
// them has no bars), so the whole board changes.
std::optional<SpectrumBar> ChangedArea(const std::vector<SpectrumBar>& before, const std::vector<SpectrumBar>& after);

}  // namespace player
