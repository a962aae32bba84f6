// The media readers and writers work on files: each fuzz input is written
// to one scratch file of the process, which the target then reads and
// rewrites.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace media::fuzz {

inline const std::string& ScratchPath(const char* extension) {
    static const std::string path =
        "/tmp/zarvo-fuzz-" + std::to_string(::getpid()) + "." + extension;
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

}  // namespace media::fuzz
