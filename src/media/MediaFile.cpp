#include "media/MediaFile.h"

#include "base/FileEdit.h"
#include "base/Files.h"

#include <unistd.h>

namespace media {

bool InputFile::Open(const std::string& path) {
    file_.Close();
    size_ = 0;
    if (!base::FileExists(path)) return false;
    if (!file_.Open(path, base::File::Access::Read, base::File::Share::DenyWrite)) return false;
    const int64_t size = file_.Size();
    if (size < 0) {
        file_.Close();
        return false;
    }
    size_ = static_cast<std::uint64_t>(size);
    return true;
}

std::string InputFile::ReadAt(std::uint64_t offset, size_t length) {
    if (!file_.IsOpen() || offset >= size_) return {};
    if (length > size_ - offset) length = static_cast<size_t>(size_ - offset);
    if (!file_.Seek(static_cast<int64_t>(offset))) return {};
    return file_.Read(length);
}

std::string InputFile::ReadTail(size_t length) {
    if (length > size_) length = static_cast<size_t>(size_);
    return ReadAt(size_ - length, length);
}

bool ReplaceFileRange(const std::string& path, std::uint64_t offset, std::uint64_t oldLength,
                      std::string_view newBytes) {
    // The new file replaces the old one by a rename, which the folder
    // allows: a file the user may not write is refused here.
    if (::access(path.c_str(), W_OK) != 0) return false;
    base::FileEdit edit(path);
    if (!edit.Valid() || offset > edit.Size() || oldLength > edit.Size() - offset) return false;
    if (oldLength == newBytes.size() && edit.Read(offset, newBytes.size()) == newBytes) return true;
    return edit.Delete(offset, oldLength) && edit.Insert(offset, newBytes) && edit.Commit();
}

}  // namespace media
