// The media readers and writers work on files: each fuzz input is written
// to one scratch file of the process, which the target then reads and
// rewrites.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "media/TagFields.h"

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

// Reads the input as a file of the given type, then writes a changed
// record back into it.
template <typename Reader, typename Writer, typename Change>
void ReadAndRewrite(const uint8_t* data, size_t size, const char* extension, Reader read, Writer write,
                    Change change) {
    const std::string& path = WriteScratch(data, size, extension);
    TagFields fields;
    read(path, fields);
    fields.Title = "fuzz";
    change(fields);
    write(path, fields);
}

}  // namespace media::fuzz
