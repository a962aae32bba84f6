// Atomic replacement of a file: the new content is written to a temporary
// file in the target's folder, synced, and renamed over the target, so a
// reader sees either the old file or the whole new one, never a mix.
//
//   base::AtomicFile out;
//   if (!out.Begin("/path/Setting.ini")) return false;
//   out.Write(bytes);
//   return out.Commit();          // false: the target is unchanged
//
// Dropping an AtomicFile without Commit removes the temporary file. The
// writer holds a lock on its temporary file while it works; a writer
// killed mid-way leaves the file behind, and the next AtomicFile begun in
// that folder removes it (see RemoveStaleTempFiles). The replacement is a
// new file: hard links to the old one keep the old content.
#pragma once

#include "base/FileIdentity.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace base {

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file next to `target`. A symbolic link is
    // followed, so the file it names is replaced and the link stays. An
    // existing read-only target (see IsWritable) is refused.
    // The replacement keeps the permission bits (and, where allowed, the
    // owner) of an existing target; a new file gets 0666 less the umask.
    bool Begin(const std::string& target);

    // Appends bytes. After the first failure every further call fails and
    // Commit() refuses to replace the target.
    bool Write(std::string_view bytes);

    // Leaves a hole of `count` zero bytes (the file stays sparse there).
    bool Skip(uint64_t count);

    uint64_t Written() const { return offset_; }

    // Makes Commit() replace the target only while it is still in this
    // state, checked right before the rename: a file another program put
    // there meanwhile (in place or by a rename over it) is left as it is.
    void ReplaceOnlyIf(const FileIdentity& expected) { expected_ = expected; }
    // After a failed Commit(): whether the target was no longer in that state.
    bool TargetChanged() const { return targetChanged_; }

    // Permission bits the replacement gets in place of those Begin() chose.
    bool SetMode(mode_t mode);

    // Syncs the temporary file, renames it over the target and syncs the
    // folder (a build with ZARVO_ATOMIC_SAVE_NO_FSYNC, as for fuzzing,
    // skips both syncs). Returns false, with the target untouched, on any
    // failure.
    bool Commit();

    // Removes the temporary file; the target is untouched.
    void Abandon();

    // The path that Commit() replaces (the target with links resolved).
    const std::string& ResolvedTarget() const { return target_; }

private:
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    uint64_t offset_ = 0;
    bool failed_ = false;
    std::optional<FileIdentity> expected_;
    bool targetChanged_ = false;
};

// Removes the temporary files of this program in `folder` (".NAME.zarvo-"
// and six characters) that belong to this user (any, for root) and whose
// writer is gone: no process holds their lock. Returns how many were
// removed.
int RemoveStaleTempFiles(const std::string& folder);

// Test hook: after `bytes` more bytes have been written by any AtomicFile
// of the calling thread, writes fail as if the disk were full. A negative
// value switches the hook off.
void FailWritesAfterForTesting(int64_t bytes);

// False for a read-only file: one without any write permission bit, or
// one this process may not write.
bool IsWritable(const std::string& path, const struct stat& st);

// The process's file-creation mask, read without changing it.
mode_t CurrentUmask();

// The path with every symbolic link resolved when it names an existing
// file; otherwise the path itself.
std::string ResolveExistingPath(const std::string& path);

}  // namespace base
