/*
 * Holds and converts one decoded picture for the cover re-encoder. Every decode goes through
 * DecodePicture, which checks the size the header claims and the size it actually decoded against
 * the same limits. Saving first flattens the picture onto the background colour, when one is set.
 * It then encodes JPEG, TIFF, PNG and BMP through Qt's writers and GIF through giflib. Width and
 * height are cached lazily, with 0 meaning "not read yet"; Clear resets that cache whenever the
 * picture is replaced.
 */
#include "player/GdiImage.h"

#include "base/Files.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <gif_lib.h>

#include <algorithm>
#include <vector>

namespace {

// Wraps the bytes without copying them, so the string_view must outlive the returned array and
// every reader built on it.
QByteArray View(std::string_view bytes) {
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The pixel product is taken in 64 bits. A 20000 x 20000 header passes both side checks but gives
// 400,000,000 pixels and is refused.
bool SizeAllowed(QSize size) {
    return size.width() > 0 && size.height() > 0 && size.width() <= kMaxPictureSide &&
           size.height() <= kMaxPictureSide && static_cast<int64_t>(size.width()) * size.height() <= kMaxPicturePixels;
}

// giflib output callback: each chunk is appended to the std::string passed as UserData to
// EGifOpen. Returning the full length tells giflib the write succeeded.
int WriteToString(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// Qt reads GIF but does not write it: giflib quantises to 256 colours and
// writes a GIF89a.
std::string EncodeGif(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width(), height = rgb.height();
    // GIF stores width and height in 16 bits, so larger sides cannot be written.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return {};
    const size_t count = static_cast<size_t>(width) * height;
    std::vector<GifByteType> red(count), green(count), blue(count), indexes(count);
    for (int y = 0; y < height; ++y) {
        const uchar* line = rgb.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const size_t at = static_cast<size_t>(y) * width + x;
            red[at] = line[3 * x];
            green[at] = line[3 * x + 1];
            blue[at] = line[3 * x + 2];
        }
    }
    // The colour map is freed here on every path after it is allocated, including a failed
    // EGifOpen.
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    if (map == nullptr) return {};
    int colours = 256;
    // Quantising fills indexes with one palette entry per pixel and may lower colours below 256.
    if (GifQuantizeBuffer(width, height, &colours, red.data(), green.data(), blue.data(), indexes.data(),
                          map->Colors) == GIF_ERROR) {
        GifFreeMapObject(map);
        return {};
    }
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToString, &error);
    bool ok = gif != nullptr;
    if (ok) {
        // true selects the GIF89a header.
        EGifSetGifVersion(gif, true);
        ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < height; ++y)
            ok = EGifPutLine(gif, indexes.data() + static_cast<size_t>(y) * width, width) == GIF_OK;
        // Closing is attempted even after a failed write, so the handle is always released; a
        // close failure also discards the output.
        if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    }
    GifFreeMapObject(map);
    return ok ? out : std::string();
}

std::string EncodeWithQt(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A negative quality keeps the writer's default; only JPEG passes a real value.
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(image)) return {};
    return bytes.toStdString();
}

}  // namespace

QSize PictureSizeOf(std::string_view bytes) {
    QByteArray data = View(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is taken from the bytes, not from a file name.
    reader.setDecideFormatFromContent(true);
    return reader.size();
}

void AllowLargestPictures() {
    // The limit is given in megabytes at 4 bytes per pixel: 100,000,000 × 4 / 1,048,576 = 381,
    // plus 1 for the rounded-down remainder, gives 382.
    QImageReader::setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 / (1024 * 1024)) + 1);
}

QImage DecodePicture(std::string_view bytes, QSize scaledSize) {
    QByteArray data = View(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // A header that claims a huge picture is refused before decoding; one
    // that states no size is left to the reader's own allocation limit.
    if (size.isValid() && !SizeAllowed(size)) return {};
    if (scaledSize.isValid()) reader.setScaledSize(scaledSize);
    QImage image = reader.read();
    // This second check catches pictures whose header stated no size before decoding.
    if (!image.isNull() && !SizeAllowed(image.size())) return {};
    return image;
}

uint32_t ColorToArgbImage(int colour, int alpha) {
    const uint32_t c = static_cast<uint32_t>(colour);
    // Swaps red and blue and puts alpha on top. For example, 0x00FF8000 with alpha 255 becomes
    // 0xFF0080FF.
    return (static_cast<uint32_t>(alpha) << 24) | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

void GdiImage::Clear() {
    image_ = QImage();
    width_ = 0;
    height_ = 0;
}

bool GdiImage::LoadFromBytes(std::string_view bytes) {
    // Clearing first means a failed load leaves the object empty rather than holding the old
    // picture.
    Clear();
    if (bytes.size() < 5) return false;
    image_ = DecodePicture(bytes);
    return !image_.isNull();
}

bool GdiImage::LoadFromFile(const std::string& path) {
    Clear();
    if (path.empty()) return false;
    std::string bytes;
    if (!base::ReadWholeFile(path, bytes)) return false;
    image_ = DecodePicture(bytes);
    return !image_.isNull();
}

std::string GdiImage::SaveToBytes(int format, int quality) {
    if (image_.isNull()) return {};
    // Flattening replaces image_ itself, so later saves also see the flattened picture.
    FlattenOnBackground();
    quality = std::clamp(quality, 0, 100);
    switch (format) {
        case kJpeg:
            return EncodeWithQt(image_, "jpeg", quality);
        case kGif:
            return EncodeGif(image_);
        case kTiff:
            return EncodeWithQt(image_, "tiff", -1);
        case kPng:
            return EncodeWithQt(image_, "png", -1);
        default:
            return EncodeWithQt(image_, "bmp", -1);
    }
}

bool GdiImage::SaveToFile(const std::string& path, int format, int quality) {
    if (image_.isNull() || path.empty()) return false;
    const std::string bytes = SaveToBytes(format, quality);
    return !bytes.empty() && base::WriteWholeFile(path, bytes);
}

void GdiImage::FlattenOnBackground() {
    if (image_.isNull() || backColor_ < 0) return;
    QImage flat(image_.size(), QImage::Format_ARGB32);
    if (flat.isNull()) return;
    flat.fill(QColor::fromRgba(ColorToArgbImage(backColor_)));
    {
        QPainter painter(&flat);
        painter.drawImage(QPoint(0, 0), image_);
    }
    // Clear resets the cached size, so the next RefreshSize reads it from the new image.
    Clear();
    image_ = std::move(flat);
}

int GdiImage::GetWidth() {
    int width = 0, height = 0;
    RefreshSize(width, height);
    return width;
}

int GdiImage::GetHeight() {
    int width = 0, height = 0;
    RefreshSize(width, height);
    return height;
}

void GdiImage::RefreshSize(int& width, int& height) {
    // width_ == 0 marks the size as not cached yet.
    if (!image_.isNull() && width_ == 0) {
        width_ = image_.width();
        height_ = image_.height();
        if (width_ == 0 || height_ == 0) Clear();
    }
    width = width_;
    height = height_;
}

// Every negative colour is stored as -1, the value FlattenOnBackground treats as no background.
void GdiImage::SetBackColor(int colour) { backColor_ = colour < 0 ? -1 : colour; }
