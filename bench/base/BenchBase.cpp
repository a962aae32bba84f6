// Timings of the base services the program leans on most: settings read and
// written key by key, and a tag-sized edit at the start of a large file.
// Usage: bench_base [folder]   (default: $TMPDIR or /tmp)
#include "base/FileEdit.h"
#include "base/Files.h"
#include "base/IniItems.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Runs f with indices 0 to calls-1 and times the whole loop as one span, then divides by calls.
// One clock reading around the loop keeps the clock's own cost out of each call. The count must be
// above zero.
template <typename F>
double MicrosecondsPerCall(int calls, F&& f) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) f(i);
    std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / calls;
}

}  // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    // The folder named on the command line wins, then $TMPDIR, then /tmp.
    std::string folder = argc > 1 ? argv[1] : (tmp ? tmp : "/tmp");
    const std::string ini = folder + "/zarvo-bench-Setting.ini";
    const std::string big = folder + "/zarvo-bench-song.mp3";

    std::string text;
    // Seven sections, each holding Key0 to Key3 with CRLF line ends. "Other" and "Orther" sit side
    // by side, so the lookup must pass over a near-identical name.
    for (const char* section : {"Theme", "Download", "Lyric", "Vision", "Other", "Orther", "Mini"}) {
        text += std::string("[") + section + "]\r\n";
        for (int k = 0; k < 4; ++k) text += "Key" + std::to_string(k) + "=value " + std::to_string(k) + "\r\n";
    }
    base::WriteWholeFile(ini, text);
    // i % 4 cycles through the four keys, so each is asked for 25,000 times. The read asks in
    // lower case while the file holds mixed case, and its result is discarded.
    std::printf("ReadIniItem:  %8.2f us\n", MicrosecondsPerCall(100000, [&](int i) {
                    (void)base::ReadIniItem(ini, "orther", "key" + std::to_string(i % 4));
                }));
    std::printf("WriteIniItem: %8.2f us\n", MicrosecondsPerCall(200, [&](int i) {
                    base::WriteIniItem(ini, "Orther", "NextPlay", std::to_string(i));
                }));

    // 100 << 20 is 104,857,600 bytes.
    base::WriteWholeFile(big, std::string(100 << 20, 'a'));
    // Each of the three runs deletes 10 bytes at the start and inserts 4,096, so the file grows by
    // 4,086 bytes per run.
    std::printf("FileEdit of 100 MB: %8.0f us\n", MicrosecondsPerCall(3, [&](int) {
                    base::FileEdit edit(big);
                    edit.Delete(0, 10);
                    edit.Insert(0, std::string(4096, 't'));
                    edit.Commit();
                }));
    base::DeleteFile(ini);
    base::DeleteFile(big);
    return 0;
}
