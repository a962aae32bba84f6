// The media readers and writers work on files: each fuzz input is written
// to one scratch file of the process, which the target then reads and
// rewrites. The fuzz build's atomic saves skip fsync (see
// ZARVO_ATOMIC_SAVE_NO_FSYNC), which would otherwise be most of the time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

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

// Reads the input as a file of the given type, then writes a changed
// record back into it.
template <typename Reader, typename Writer, typename Change>
void ReadAndRewrite(const uint8_t* data, size_t size, const char* extension, Reader read, Writer write, Change change) {
    const std::string& path = WriteScratch(data, size, extension);
    TagFields fields;
    read(path, fields);
    fields.Title = "fuzz";
    change(fields);
    write(path, fields);
}

}  // namespace media::fuzz
