// How far the resident memory of the test process rose while some work
// ran, for tests that what a server sends cannot make the memory grow.
// Nothing is measured under AddressSanitizer, whose own bookkeeping
// dwarfs the figures, nor where the kernel does not let the peak be reset.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace testing_net {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

// A "VmRSS:"-style figure of /proc/self/status, in bytes.
inline std::optional<int64_t> ProcStatusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key + ":", 0) == 0) return std::stoll(line.substr(key.size() + 1)) * 1024;
    }
    return std::nullopt;
}

// The peak resident size during work, above the resident size before it.
inline std::optional<int64_t> PeakMemoryGrowth(const std::function<void()>& work) {
    std::optional<int64_t> before;
    if (!kUnderAddressSanitizer) {
        // "5" resets the peak to the present size; where that is refused the
        // old peak stays, and nothing can be told.
        std::ofstream("/proc/self/clear_refs") << "5";
        before = ProcStatusBytes("VmRSS");
        const std::optional<int64_t> reset = ProcStatusBytes("VmHWM");
        if (!reset || !before || *reset > *before + (int64_t{1} << 20)) before.reset();
    }
    work();
    const std::optional<int64_t> peak = before ? ProcStatusBytes("VmHWM") : std::nullopt;
    if (!before || !peak || *peak < *before) return std::nullopt;
    return *peak - *before;
}

}  // namespace testing_net
