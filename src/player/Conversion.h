// The work of the tag-conversion worker, apart from any window: for each
// new row, read the file's tags and length and make its display name and
// duration. The worker works from a snapshot of (row id, path, name) taken
// on the UI thread and hands its results back in batches; it never touches
// the list itself, so a row removed meanwhile simply ignores its result.
#pragma once

#include "media/TagFields.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace player {

struct ConversionJob {
    uint64_t rowId = 0;
    std::string path;
    std::string currentName;  // the name the row shows now
    uint64_t namedAt = 0;     // the play list's rename stamp when the job was taken
};

struct ConversionResult {
    uint64_t rowId = 0;
    std::string name;
    std::string duration;
    uint64_t namedAt = 0;  // the job's: a row renamed after it keeps its newer name
};

// "mm:ss" of a length in seconds (minutes may pass 59); "" for a negative
// length (a file that cannot be decoded).
std::string FormatPlayTime(double seconds);

// The tags and stream information of one file: M4A files through their own
// reader, every other type by its extension. A file that cannot be read
// gives empty fields.
media::TagFields ReadSongTags(const std::string& path);

// Reads tags and length of one file. A file without tags keeps a name made
// from its current name; a file that cannot be decoded gets no duration.
ConversionResult ConvertEntry(const ConversionJob& job);

struct BatchPolicy {
    std::chrono::milliseconds interval{100};  // longest wait before handing results on
    size_t maxBatch = 256;                    // most results in one batch
    unsigned threads = 0;                     // files read at once; 0: one per core, at most 8
};

// Called with each batch; `finished` is true for the last call, which comes
// once at the end (possibly with no results), also after a stop.
using BatchSink = std::function<void(std::vector<ConversionResult>&& batch, bool finished)>;

// Converts the jobs, several files at a time, and hands the results on in
// job order. `stopRequested` is asked on the calling thread before each
// group of files (before each file with one thread); when it says yes the
// run ends early.
void RunConversion(const std::vector<ConversionJob>& jobs, const BatchSink& deliver,
                   const std::function<bool()>& stopRequested = {}, BatchPolicy policy = {});

}  // namespace player
