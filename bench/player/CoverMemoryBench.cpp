// What the program's memory does through a run of large covers, and what
// each of two memory settings buys:
//   threshold  blocks of 1 MB and more mapped on their own (mallopt at
//              start; the program does this)
//   trim       every worker hands the free memory of the pools back when it
//              ends (malloc_trim; the program does not: it bought 1 MB)
// 24 covers as a music service sends them (JPEGs of a few hundred KB: three
// of 2500 x 2200, decoded straight to the thumbnail, and one of 1900 x 1900,
// kept whole and so decoded whole) go through the cover cache three at a
// time, each on a thread of its own, as song changes start the lookups.
// Printed: resident memory before, the peak, and after.
//
// Usage: build/bench/player/cover_memory_bench [threshold|no-threshold] [trim|no-trim] [COVERS]
// (run each setting in a process of its own; the default is the program's
// settings, threshold and no trim, with 24 covers).
#include "base/Files.h"
#include "base/Memory.h"
#include "player/CoverCache.h"
#include "player/GdiImage.h"

#include "LargeCovers.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<double> ResidentMegabytes() {
    const size_t bytes = base::ResidentBytes();
    if (bytes == 0) return std::nullopt;  // cannot be read
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// The most the process has had resident: the kernel's high-water mark, in
// kB in /proc/self/status.
std::optional<double> PeakMegabytes() {
    std::ifstream status("/proc/self/status");
    const std::string key = "VmHWM:";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, key.size(), key) == 0) return std::stod(line.substr(key.size())) / 1024.0;
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    bool threshold = true;
    bool trim = false;
    int covers = 24;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "threshold" || arg == "no-threshold") {
            threshold = arg == "threshold";
        } else if (arg == "trim" || arg == "no-trim") {
            trim = arg == "trim";
        } else if (std::atoi(arg.c_str()) > 0) {
            covers = std::atoi(arg.c_str());
        } else {
            std::fprintf(stderr, "usage: %s [threshold|no-threshold] [trim|no-trim] [COVERS]\n", argv[0]);
            return 2;
        }
    }
    if (threshold) base::ReturnLargeBlocksAtOnce();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    AllowLargestPictures();
    QTemporaryDir home;
    qputenv("ZARVO_HOME", home.path().toUtf8());
    base::CreateFolder(player::CoverCacheFolder());

    const std::vector<std::string> downloads = covertest::MixedLargeCovers();
    // The picture plug-ins are loaded before the start is measured, and what
    // making the covers took does not count.
    (void)DecodePicture(downloads[0], QSize(8, 8));
    base::ReturnFreeMemory();
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts here where the kernel allows it
    const std::optional<double> before = ResidentMegabytes();

    covertest::ReencodeOnThreads(downloads, covers, [trim] {
        if (trim) base::ReturnFreeMemory();
    });
    const std::optional<double> after = ResidentMegabytes(), peak = PeakMegabytes();
    if (!before || !after || !peak) {
        std::fprintf(stderr, "the resident memory cannot be read (/proc/self/statm and VmHWM in /proc/self/status)\n");
        return 1;
    }
    std::printf("%-12s %-7s  %d covers: resident %.1f MB before, peak %.1f MB, %.1f MB after (+%.1f MB)\n",
                threshold ? "threshold" : "no-threshold", trim ? "trim" : "no-trim", covers, *before, *peak, *after,
                *after - *before);
    return 0;
}
