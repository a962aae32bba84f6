/*
 * Builds FileIdentity values from status results, either for a path or from a status call already
 * made.
 */
#include "base/FileIdentity.h"

#include <sys/stat.h>

namespace base {

FileIdentity IdentityOf(const struct ::stat& st) {
    // Nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return IdentityOf(st);
}

}  // namespace base
