// The media readers and writers work on files: each fuzz input is written
// to one scratch file of the process, which the target then reads and
// rewrites. The fuzz build's atomic saves skip fsync (see
// ZARVO_ATOMIC_SAVE_NO_FSYNC), which would otherwise be most of the time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <unistd.h>
#include <utility>

#include "media/TagFields.h"

namespace media::fuzz {

// A private folder per process for the scratch files (and the temporary
// files the writers make beside them), removed with them at exit.
class ScratchFolder {
public:
    ScratchFolder() {
        // Memory-backed where there is such a folder: a rename over a file
        // on a disk file system starts writing it out, every run.
        const char* base = std::getenv("TMPDIR");
        std::string folder = base != nullptr && *base != '\0' ? base : "/tmp";
        if (::access("/dev/shm", W_OK) == 0) folder = "/dev/shm";
        std::string pattern = folder + "/zarvo-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

inline const std::string& ScratchPath(const char* extension) {
    static const ScratchFolder folder;
    static const std::string path = folder.Path() + "/scratch." + extension;
    return path;
}

inline const std::string& WriteScratch(const uint8_t* data, size_t size, const char* extension) {
    const std::string& path = ScratchPath(extension);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

// The file's bytes as they stand.
inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What every tag writer guarantees, whatever the input: a save that
// failed left the file byte-identical, and a save that succeeded kept
// bytes [begin, end) of the old file (its audio) in one piece. Aborts
// otherwise, so that the fuzzer reports the input.
inline void RequireKept(std::string_view before, std::string_view after, bool saved, size_t begin, size_t end) {
    if (after == before) return;
    if (!saved) std::abort();
    if (begin > end || end > before.size()) std::abort();
    if (after.find(before.substr(begin, end - begin)) == std::string_view::npos) std::abort();
}

// Reads the input as a file of the given type, then writes a changed
// record back into it. `audio(bytes)`, given the file's bytes before the
// save, names the range [begin, end) that the save must keep (a
// std::pair); see RequireKept.
// Runs a writer: a tag writer taking a save plan gets none, so that it
// plans over its own read.
template <typename Writer>
bool Write(Writer& write, const std::string& path, const TagFields& fields) {
    if constexpr (std::is_invocable_v<Writer&, const std::string&, const TagFields&>)
        return write(path, fields);
    else
        return write(path, fields, nullptr);
}

template <typename Reader, typename Writer, typename Change, typename Audio>
void ReadAndRewrite(const uint8_t* data, size_t size, const char* extension, Reader read, Writer write, Change change,
                    Audio audio) {
    const std::string& path = WriteScratch(data, size, extension);
    const std::string before = ReadWhole(path);
    TagFields fields;
    read(path, fields);
    fields.Title = "fuzz";
    change(fields);
    const bool saved = Write(write, path, fields);
    const auto [begin, end] = audio(std::string_view(before));
    RequireKept(before, ReadWhole(path), saved, begin, end);
}

// A save of the record exactly as the reader showed it changes nothing:
// the file stays byte for byte as it was, whether the writer takes it or
// refuses it. Aborts otherwise.
template <typename Reader, typename Writer>
void RequireUnchangedSave(const uint8_t* data, size_t size, const char* extension, Reader read, Writer write) {
    const std::string& path = WriteScratch(data, size, extension);
    TagFields fields;
    if (!read(path, fields)) return;
    Write(write, path, fields);
    if (ReadWhole(path) != std::string_view(reinterpret_cast<const char*>(data), size)) std::abort();
}

// The same without a range to keep: only a failed save is checked.
template <typename Reader, typename Writer, typename Change>
void ReadAndRewrite(const uint8_t* data, size_t size, const char* extension, Reader read, Writer write, Change change) {
    ReadAndRewrite(data, size, extension, read, write, change,
                   [](std::string_view) { return std::pair<size_t, size_t>(0, 0); });
}

}  // namespace media::fuzz
