// One state of a file: which file it is (device and inode) and its size
// and modification time. Another writer's change (in place or by a rename
// over it) gives another identity; one that keeps the size within the
// file system's timestamp granularity cannot be told.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct stat;

namespace base {

struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t mtimeNs = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity a status call gave.
FileIdentity IdentityOf(const struct ::stat& st);

// The identity of the file the path names now (links followed); none when
// it names nothing.
std::optional<FileIdentity> IdentityOfPath(const std::string& path);

}  // namespace base
