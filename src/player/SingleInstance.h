// The lock that keeps a second instance of the program from starting: the
// hidden file .zarvomusic1 in $XDG_RUNTIME_DIR (else /tmp/.zarvomusic1-<uid>),
// held with flock for the life of the process, so a crashed instance never
// blocks the next start.
#pragma once

#include <string>

namespace player {

std::string SingleInstanceLockPath();

// True when this process holds the lock (now or from an earlier call);
// false when another process holds it. A lock file that cannot be created
// or opened lets the program run without a lock (true).
bool AcquireSingleInstanceLock();

// Lets the lock go (tests that start the window more than once).
void ReleaseSingleInstanceLock();

}  // namespace player
