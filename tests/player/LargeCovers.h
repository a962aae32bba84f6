// Large covers as a music service sends them, and a run of them through the
// cover cache as song changes start the cover lookups; shared by the cover
// memory test and bench/player's cover_memory_bench.
#pragma once

#include <QSize>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace covertest {

// A JPEG of a few hundred KB with gradients and texture (each seed gives
// another picture).
std::string LargeCoverJpeg(uint32_t seed, QSize size = QSize(2500, 2200));

// Three 2500 x 2200 covers, decoded straight to the thumbnail, and one of
// 1900 x 1900, kept whole and so decoded whole.
std::vector<std::string> MixedLargeCovers();

// Covers 0 .. count-1 (download i is downloads[i % size]), three at a time,
// each on a thread of its own as the lookups run: the thread keeps its
// download in the program folder's Pic folder, re-encodes it with a picture
// object of its own, runs afterEach and ends.
void ReencodeOnThreads(const std::vector<std::string>& downloads, int count,
                       const std::function<void()>& afterEach = {});

}  // namespace covertest
