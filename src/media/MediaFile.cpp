#include "media/MediaFile.h"

#include "base/FileEdit.h"
#include "base/Files.h"
#include "base/Log.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace media {

namespace {

// Bytes read whole around a small read: at the start of the file a tag
// header with the frames after it; elsewhere an end-of-file tag or two,
// one page so that a cold read fetches no more from the disk than needed.
constexpr size_t kHeadWindowBytes = 16 * 1024;
constexpr size_t kOtherWindowBytes = 4 * 1024;

}  // namespace

InputFile::~InputFile() { Close(); }

void InputFile::Close() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor also drops its lock
    fd_ = -1;
    size_ = 0;
    identity_ = {};
    head_ = {};
    others_[0] = others_[1] = {};
    nextOther_ = 0;
}

bool InputFile::Open(const std::string& path) {
    Close();
    if (path.empty()) return false;
    // Non-blocking, so that a FIFO given as a path does not wait for a
    // writer; it is refused below as no regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
    identity_ = base::IdentityOf(st);
    return true;
}

void InputFile::ExpectFewReads() {
    if (fd_ >= 0) ::posix_fadvise(fd_, 0, 0, POSIX_FADV_RANDOM);
}

void InputFile::ExpectSequentialReads() {
    if (fd_ >= 0) ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

std::string InputFile::ReadDirect(std::uint64_t offset, size_t length) {
    std::string out(length, '\0');
    size_t got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd_, out.data() + got, length - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {};
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    return out;
}

std::string InputFile::ReadAt(std::uint64_t offset, size_t length) {
    if (fd_ < 0 || offset >= size_) return {};
    if (length > size_ - offset) length = static_cast<size_t>(size_ - offset);
    for (const Window* w : {&head_, &others_[0], &others_[1]}) {
        if (offset >= w->start && offset - w->start <= w->bytes.size() &&
            length <= w->bytes.size() - (offset - w->start))
            return w->bytes.substr(static_cast<size_t>(offset - w->start), length);
    }
    const bool inHead = offset + length <= kHeadWindowBytes;
    const size_t windowBytes = inHead ? kHeadWindowBytes : kOtherWindowBytes;
    if (length > windowBytes) return ReadDirect(offset, length);
    Window& w = inHead ? head_ : others_[nextOther_];
    if (!inHead) nextOther_ = 1 - nextOther_;
    // Elsewhere a window that ends at the end of the file when the read is
    // near it, so that the tags before the end come with it.
    w.start = inHead ? 0 : std::min(offset, size_ > windowBytes ? size_ - windowBytes : 0);
    w.bytes = ReadDirect(w.start, static_cast<size_t>(std::min<std::uint64_t>(windowBytes, size_ - w.start)));
    if (offset - w.start > w.bytes.size()) return {};
    return w.bytes.substr(static_cast<size_t>(offset - w.start), length);
}

std::string InputFile::ReadTail(size_t length) {
    if (length > size_) length = static_cast<size_t>(size_);
    return ReadAt(size_ - length, length);
}

namespace {
thread_local SaveFailureReason* tCollecting = nullptr;
}  // namespace

SaveFailureReason::SaveFailureReason() : outer_(tCollecting) { tCollecting = this; }

SaveFailureReason::~SaveFailureReason() { tCollecting = outer_; }

void SaveFailureReason::Note(std::string_view reason) {
    if (tCollecting != nullptr && tCollecting->text_.empty()) tCollecting->text_ = reason;
}

bool RefuseSave(const std::string& path, std::string_view reason) {
    base::log::Warning("tags") << "not saving " << path << ": " << reason;
    SaveFailureReason::Note(reason);
    return false;
}

bool ReplaceFileRange(const std::string& path, std::uint64_t offset, std::uint64_t oldLength, std::string_view newBytes,
                      const FileIdentity* planned) {
    return ReplaceFileRanges(path, {{offset, oldLength, std::string(newBytes)}}, planned);
}

bool ReplaceFileRanges(const std::string& path, std::vector<FileRangeEdit> edits, const FileIdentity* planned) {
    // The new file replaces the old one by a rename, which the folder
    // allows: a file the user may not write is refused here.
    if (::access(path.c_str(), W_OK) != 0) return RefuseSave(path, "the file may not be written");
    base::FileEdit edit(path, planned);
    if (!edit.Valid() && edit.ChangedSinceOpened()) return RefuseSave(path, kChangedSinceRead);
    if (!edit.Valid()) return RefuseSave(path, "the file cannot be opened");
    // From the end of the file backwards, so that each offset still holds
    // when its range is replaced. At one offset an insertion comes after
    // the range that begins there, so that its bytes go before that
    // range's and the range is still whole when it is replaced.
    std::sort(edits.begin(), edits.end(), [](const auto& a, const auto& b) {
        return a.offset != b.offset ? a.offset > b.offset : a.oldLength > b.oldLength;
    });
    std::uint64_t limit = edit.Size();  // where the range after this one begins
    for (const FileRangeEdit& e : edits) {
        if (e.offset > edit.Size() || e.oldLength > edit.Size() - e.offset) return false;
        if (e.offset + e.oldLength > limit)
            return RefuseSave(path,
                              "two of the ranges to replace overlap (a tag at the start of the file reaches "
                              "into a tag at its end)");
        limit = e.offset;
    }
    bool changed = false;
    for (const FileRangeEdit& e : edits) {
        if (e.oldLength == e.newBytes.size() && edit.Read(e.offset, e.newBytes.size()) == e.newBytes) continue;
        if (!edit.Delete(e.offset, e.oldLength) || !edit.Insert(e.offset, e.newBytes)) return false;
        changed = true;
    }
    return !changed || CommitFileEdit(path, edit);
}

bool CommitFileEdit(const std::string& path, base::FileEdit& edit) {
    if (edit.Commit()) return true;
    return RefuseSave(path, edit.ChangedSinceOpened()
                                ? kChangedSinceRead
                                : std::string_view("the new file cannot be written in its place"));
}

}  // namespace media
