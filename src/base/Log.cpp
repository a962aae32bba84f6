/*
 * Turns ZARVO_LOG into a threshold, the index of the most detailed level to write, and writes each
 * enabled line whole to standard error. The threshold is read on first use and again only when
 * ReadEnvironment is called, and Enabled compares a level's index with it.
 */
#include "base/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace base::log {
namespace {

constexpr int kNothing = -1;

// The most detailed level written, or kNothing.
int LevelFromSetting(const char* setting) {
    const std::string_view text = setting ? setting : "";
    if (text.empty() || text == "0") return kNothing;
    if (text == "error") return static_cast<int>(Level::Error);
    if (text == "warning") return static_cast<int>(Level::Warning);
    if (text == "debug") return static_cast<int>(Level::Debug);
    return static_cast<int>(Level::Info);  // "1", "info" or any other word
}

std::atomic<int>& Threshold() {
    static std::atomic<int> threshold{LevelFromSetting(std::getenv("ZARVO_LOG"))};
    return threshold;
}

constexpr std::string_view kLevelNames[] = {"error", "warning", "info", "debug"};

}  // namespace

// Error is 0 and Debug 3, so the threshold kNothing (-1) lets no level through and Debug lets
// every level through.
bool Enabled(Level level) { return static_cast<int>(level) <= Threshold().load(std::memory_order_relaxed); }

void Write(Level level, std::string_view area, std::string_view text) {
    if (!Enabled(level)) return;
    // Text ends at the line: a trailing line break of the caller is dropped.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    std::string line = "zarvo ";
    line += kLevelNames[static_cast<int>(level)];
    line += ' ';
    line += area;
    line += ": ";
    line += text;
    line += '\n';
    static std::mutex mutex;
    // One lock around the write and the flush keeps lines from different threads apart.
    std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void ReadEnvironment() { Threshold().store(LevelFromSetting(std::getenv("ZARVO_LOG"))); }

}  // namespace base::log
