#include "player/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace player {

namespace {

int sLockFd = -1;

}  // namespace

std::string SingleInstanceLockPath() {
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir && runtimeDir[0] == '/') return std::string(runtimeDir) + "/.zarvomusic1";
    return "/tmp/.zarvomusic1-" + std::to_string(::getuid());
}

bool AcquireSingleInstanceLock() {
    if (sLockFd >= 0) return true;
    const std::string path = SingleInstanceLockPath();
    // Never through a link: someone else's link must not make us lock or
    // create a file elsewhere.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool heldByOther = errno == EWOULDBLOCK;
        ::close(fd);
        return !heldByOther;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size == 0) {
        const char zero = 0;
        [[maybe_unused]] ssize_t written = ::write(fd, &zero, 1);
    }
    sLockFd = fd;  // held until the process ends
    return true;
}

void ReleaseSingleInstanceLock() {
    if (sLockFd >= 0) {
        ::close(sLockFd);  // closing drops the flock
        sLockFd = -1;
    }
}

}  // namespace player
