#include "player/CoverCache.h"

#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "player/GdiImage.h"
#include "player/SongNames.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>

#include <mutex>

namespace player {

std::string CoverCacheFolder() { return base::ProgramFolder() + "/Pic/"; }

std::string CoverDownloadPath(std::string_view name) { return CoverCacheFolder() + SafeFileName(name) + ".dpc"; }

std::string CoverDisplayPath(std::string_view name) { return CoverCacheFolder() + "d" + SafeFileName(name) + ".dpc"; }

int CoverJpegQualityFor(int64_t size, int previous) {
    const int64_t megabytes = size / 1048576;
    if (megabytes > 8) return 20;
    if (megabytes < 8) return 70;
    return previous;
}

namespace {

// The thumbnail of a large cover: decoded straight to 90 x 90 (stretched
// like a background picture on the 90 x 90 board), stored as PNG.
std::string Thumbnail(std::string_view download) {
    const QImage small = DecodePicture(download, QSize(kCoverThumbnailSide, kCoverThumbnailSide));
    if (small.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(small)) return {};
    return bytes.toStdString();
}

}  // namespace

CoverMade ReencodeCover(GdiImage& image, std::string_view name, int quality) {
    static std::mutex serialise;
    std::lock_guard lock(serialise);

    const std::string downloadPath = CoverDownloadPath(name);
    const std::string download = base::ReadWholeFile(downloadPath);
    const QSize size = PictureSizeOf(download);
    const bool large = size.width() > kLargeCoverSide || size.height() > kLargeCoverSide;
    std::string display;
    if (large) {
        // Only the thumbnail is kept: the picture is decoded straight to its
        // size and never held whole (a 2500 x 2200 cover would take 22 MB).
        display = Thumbnail(download);
    } else {
        image.LoadFromBytes(download);
        display = image.SaveToBytes(GdiImage::kJpeg, quality);
        image.Clear();
    }
    // A download that is no picture leaves no display copy behind.
    if (!display.empty()) base::WriteWholeFile(CoverDisplayPath(name), display);
    base::DeleteFile(downloadPath);
    if (large) return display.empty() ? CoverMade::kNoThumbnail : CoverMade::kThumbnail;
    return display.empty() ? CoverMade::kNothing : CoverMade::kCopy;
}

}  // namespace player
