// The picture object of the cover re-encoder: holds one decoded picture,
// reports its size, can flatten it onto a solid background colour and saves
// it as BMP, JPEG (quality 0..100), GIF, TIFF or PNG, into bytes or a file.
// Not locked: one thread at a time.
#pragma once

#include <QImage>

#include <cstdint>
#include <string>
#include <string_view>

class GdiImage {
public:
    // Format numbers; any other number saves a BMP.
    enum Format { kBmp = 1, kJpeg = 2, kGif = 3, kTiff = 4, kPng = 5 };

    // Drops the picture and the cached size; the background colour stays.
    void Clear();
    // Decodes a picture from bytes (the format is read from the bytes). False
    // for fewer than 5 bytes, bytes that are no picture, and pictures too
    // large to decode safely.
    bool LoadFromBytes(std::string_view bytes);
    // As LoadFromBytes with the file's bytes; false for an empty path.
    bool LoadFromFile(const std::string& path);
    // Flattens onto the background (when one is set) and encodes; quality
    // counts for JPEG only and is clamped to 0..100. Empty on failure.
    std::string SaveToBytes(int format, int quality = 100);
    // As SaveToBytes, written to path; false without a picture, for an empty
    // path or when nothing could be written.
    bool SaveToFile(const std::string& path, int format, int quality = 100);
    // Draws the picture over the background colour, so that transparent
    // parts take that colour. Nothing happens without a picture or colour.
    void FlattenOnBackground();
    int GetWidth();
    int GetHeight();
    // Reads the size into the cache when it is not cached; a picture whose
    // width or height is 0 is dropped.
    void RefreshSize(int& width, int& height);
    // The picture; nullptr when none is held.
    const QImage* GetHandle() const { return image_.isNull() ? nullptr : &image_; }
    // colour is 0x00BBGGRR; below 0 removes the background.
    void SetBackColor(int colour);

    bool IsEmpty() const { return image_.isNull(); }
    const QImage& Image() const { return image_; }

private:
    QImage image_;
    int width_ = 0;
    int height_ = 0;
    int backColor_ = -1;
};

// 0xAARRGGBB from a colour 0x00BBGGRR and an alpha (not clamped).
uint32_t ColorToArgbImage(int colour, int alpha = 255);

// The largest picture decoded: each side and the pixel count. Anything
// bigger (or a header that claims it) is refused before memory is taken.
inline constexpr int kMaxPictureSide = 20000;
inline constexpr int64_t kMaxPicturePixels = 100'000'000;

// Lets Qt's picture readers take the largest picture decoded (their own
// limit, 128 MB, stops short of 6000 x 6000 pixels). The limit is one for
// the whole process: set once at start, before any worker decodes.
void AllowLargestPictures();

// Decodes picture bytes, refusing oversized ones; a null image on failure.
// With a scaled size the picture is decoded straight to that size, which
// keeps large covers cheap.
QImage DecodePicture(std::string_view bytes, QSize scaledSize = {});
// Width and height claimed by the picture's header; an invalid size when
// the bytes are no picture.
QSize PictureSizeOf(std::string_view bytes);
