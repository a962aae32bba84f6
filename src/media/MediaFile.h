// File access for the tag readers and writers.
//
// Readers open a file once (others may read it but not write it meanwhile)
// and read its head and tail in a few calls. Writers replace one byte range
// through base::FileEdit, so the file is either the old one or the whole new
// one, never a mixture.
#pragma once

#include "base/FileEdit.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace media {

using base::FileIdentity;

class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False when the path does not name a regular file that can be opened
    // for reading while others are kept from writing it. One open and one
    // status call: a cold read of many files pays for little else.
    bool Open(const std::string& path);
    void Close();
    std::uint64_t Size() const { return size_; }
    // The state of the file when it was opened: a writer that plans over
    // what it read hands it to ReplaceFileRanges.
    const FileIdentity& Identity() const { return identity_; }

    // Tells the system that only a few pieces of the file will be read, so
    // that a cold read fetches those and no read-ahead around them.
    void ExpectFewReads();
    // Undoes that before reading a long stretch from start to end.
    void ExpectSequentialReads();

    // Up to `length` bytes from `offset`; fewer at the end of the file,
    // none past it or on a read error. Small reads are served from windows
    // read whole (one at the start, two elsewhere), so readers that probe
    // the head, the tail and the start of the audio in turn cost a read
    // for each.
    std::string ReadAt(std::uint64_t offset, size_t length);
    // The last `length` bytes (fewer when the file is shorter).
    std::string ReadTail(size_t length);

private:
    struct Window {
        std::uint64_t start = 0;
        std::string bytes;
    };
    std::string ReadDirect(std::uint64_t offset, size_t length);

    int fd_ = -1;
    std::uint64_t size_ = 0;
    FileIdentity identity_;
    Window head_;       // from the start of the file
    Window others_[2];  // the last two windows read elsewhere
    size_t nextOther_ = 0;
};

// Largest tag, header or metadata block a reader loads whole: anything
// bigger is broken or hostile, and loading it would cost that much memory.
inline constexpr std::uint64_t kMaxTagBytes = 64u << 20;

// A writer leaving the file as it is: logs why, for the developer, and
// gives the writer's result, false. The reason also goes to the thread's
// SaveFailureReason, when one is collecting.
bool RefuseSave(const std::string& path, std::string_view reason);

// The reason given where a file is no longer the one a save read.
inline constexpr std::string_view kChangedSinceRead = "the file changed after it was read for the save";

// Collects, while it lives, the reason the first refusal or failure of a
// save on this thread gave (the text the log gets), so that the caller can
// tell the user why a save failed. Collectors nest: the innermost collects.
class SaveFailureReason {
public:
    SaveFailureReason();
    ~SaveFailureReason();
    SaveFailureReason(const SaveFailureReason&) = delete;
    SaveFailureReason& operator=(const SaveFailureReason&) = delete;

    const std::string& Text() const { return text_; }

    // Gives the collecting reason `reason` unless it holds one already.
    static void Note(std::string_view reason);

private:
    SaveFailureReason* outer_;
    std::string text_;
};

// Replaces `oldLength` bytes at `offset` with `newBytes`. False, with the
// file unchanged, when the range lies outside the file, the file may not
// be written, or any step fails.
bool ReplaceFileRange(const std::string& path, std::uint64_t offset, std::uint64_t oldLength, std::string_view newBytes,
                      const FileIdentity* planned = nullptr);

// Commits the edit (see base::FileEdit::Commit); a failure is refused with
// its reason: the file changed since the edit opened it, or the new file
// could not be written in its place.
bool CommitFileEdit(const std::string& path, base::FileEdit& edit);

// One range of the file and the bytes that replace it.
struct FileRangeEdit {
    std::uint64_t offset = 0;
    std::uint64_t oldLength = 0;
    std::string newBytes;
};

// Replaces several ranges of the file (offsets in the file as it stands;
// the ranges must not overlap) in one rewrite: the file is either the old
// one or the whole new one. An insertion (no old bytes) at the offset
// where another range begins goes before that range's new bytes. Ranges whose bytes stay the same are left out;
// without any other, nothing is written. False as above, and when ranges
// overlap. `planned`, the identity of the file the edits were planned
// over (InputFile::Identity): where the file is no longer in that state
// (another program changed or replaced it since), nothing is written.
bool ReplaceFileRanges(const std::string& path, std::vector<FileRangeEdit> edits,
                       const FileIdentity* planned = nullptr);

}  // namespace media
