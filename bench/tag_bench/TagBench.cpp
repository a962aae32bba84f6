// Reads the tags and stream information of every file in a folder with our
// readers and with TagLib (tags and audio properties), warm cache, and
// prints the time each side took. The last line is
//   ours_ms=… taglib_ms=… ratio=…
// with ratio = ours / TagLib (below 1: ours is faster).
//
// Usage: tag_bench CORPUS_DIR [ROUNDS]
#include "media/Mp4Tags.h"
#include "media/TagDispatch.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Our side: one reader per file. Files the dispatch does not take (MP4)
// get their reader here.
size_t ReadOurs(const std::string& path) {
    media::TagFields record;
    if (!media::ReadTagsByExtension(path, record)) media::ReadMp4Tags(path, &record);
    return record.Title.size() + record.Duration.size() + record.Picture.size();
}

size_t ReadTaglib(const std::string& path) {
    TagLib::FileRef file(path.c_str(), true, TagLib::AudioProperties::Average);
    if (file.isNull()) return 0;
    size_t n = 0;
    if (TagLib::Tag* tag = file.tag()) {
        n += tag->title().size() + tag->artist().size() + tag->album().size() + tag->comment().size() +
             tag->genre().size() + tag->year() + tag->track();
    }
    if (TagLib::AudioProperties* props = file.audioProperties()) {
        n += static_cast<size_t>(props->lengthInSeconds() + props->bitrate() + props->sampleRate() +
                                 props->channels());
    }
    return n;
}

// Best of `rounds` passes over all files, in milliseconds.
template <typename Reader>
double BestPass(const std::vector<std::string>& files, int rounds, Reader read, size_t& sink) {
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        for (const auto& file : files) sink += read(file);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        best = std::min(best, ms);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tag_bench CORPUS_DIR [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], error)) {
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
    if (error || files.empty()) {
        std::fprintf(stderr, "tag_bench: no files in %s\n", argv[1]);
        return 1;
    }
    std::sort(files.begin(), files.end());
    size_t sink = 0;
    // Warm the cache (and both libraries) first.
    for (const auto& file : files) sink += ReadOurs(file) + ReadTaglib(file);
    const double ours = BestPass(files, rounds, ReadOurs, sink);
    const double taglib = BestPass(files, rounds, ReadTaglib, sink);
    std::printf("files=%zu rounds=%d checksum=%zu\n", files.size(), rounds, sink);
    std::printf("ours_ms=%.1f taglib_ms=%.1f ratio=%.2f\n", ours, taglib, ours / taglib);
    return 0;
}
