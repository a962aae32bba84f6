// Reads the tags and stream information of every file in a folder with our
// readers and with TagLib (tags and audio properties), and prints the time
// each side took. The last line is
//   ours_ms=… taglib_ms=… ratio=…
// with ratio = ours / TagLib (below 1: ours is faster).
//
// Usage: tag_bench CORPUS_DIR [ROUNDS] [--cold]
// Warm by default: the files are in the page cache. With --cold, every
// file's cached pages are dropped (posix_fadvise DONTNEED) before each pass
// of either side, so each pass reads from the disk; the corpus must lie on
// a disk, not on tmpfs. Rounds alternate between the sides.
#include "media/Mp4Tags.h"
#include "media/TagDispatch.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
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
        n += static_cast<size_t>(props->lengthInSeconds() + props->bitrate() + props->sampleRate() + props->channels());
    }
    return n;
}

// Drops the files' pages from the page cache (written back first).
void DropFromCache(const std::vector<std::string>& files) {
    for (const auto& file : files) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// One pass over all files, in milliseconds.
template <typename Reader>
double Pass(const std::vector<std::string>& files, bool cold, Reader read, size_t& sink) {
    if (cold) DropFromCache(files);
    const auto start = Clock::now();
    for (const auto& file : files) sink += read(file);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    bool cold = false;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--cold")
            cold = true;
        else
            args.push_back(argv[i]);
    }
    if (args.empty()) {
        std::fprintf(stderr, "usage: tag_bench CORPUS_DIR [ROUNDS] [--cold]\n");
        return 2;
    }
    const int rounds = args.size() > 1 ? std::max(1, std::atoi(args[1].c_str())) : 3;
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(args[0], error)) {
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
    if (error || files.empty()) {
        std::fprintf(stderr, "tag_bench: no files in %s\n", args[0].c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());
    size_t sink = 0;
    // Warm the cache (and both libraries) first.
    for (const auto& file : files) sink += ReadOurs(file) + ReadTaglib(file);
    // Best of the rounds for each side, the sides taking turns.
    double ours = 1e300, taglib = 1e300;
    for (int round = 0; round < rounds; ++round) {
        ours = std::min(ours, Pass(files, cold, ReadOurs, sink));
        taglib = std::min(taglib, Pass(files, cold, ReadTaglib, sink));
    }
    std::printf("files=%zu rounds=%d cache=%s checksum=%zu\n", files.size(), rounds, cold ? "cold" : "warm", sink);
    std::printf("ours_ms=%.1f taglib_ms=%.1f ratio=%.2f\n", ours, taglib, ours / taglib);
    return 0;
}
