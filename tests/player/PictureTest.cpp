// The picture object (formats, JPEG quality, background, hostile input) and
// the cover cache built on it.
#include "player/CoverCache.h"
#include "player/GdiImage.h"

#include "PlayerTestSupport.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using player::test::ReadBytes;
using player::test::TempHome;
using player::test::WriteBytes;

// Encodes the image into an in-memory buffer in the named Qt format. A failed write leaves the
// string empty.
std::string Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes.toStdString();
}

// Four solid quarters: red, green, blue, white.
QImage Quarters(int width, int height) {
    // Each right or lower quarter is sized width - width / 2, so odd sides are still fully
    // painted.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::white);
    return image;
}

// Noise makes JPEG sizes depend on the quality.
QImage Noise(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    // A fixed seed makes the noise the same on every run. The top 24 bits of each step fill the
    // pixel's red, green and blue.
    uint32_t seed = 12345;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            seed = seed * 1103515245u + 12345u;
            image.setPixel(x, y, seed >> 8);
        }
    return image;
}

// Each colour channel is compared within the tolerance. Alpha is ignored.
bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST(GdiImage, EveryFormatRoundTrips) {
    struct Case {
        int format;
        std::string_view magic;
        int tolerance;
    };
    // The tolerances allow for lossy JPEG and GIF's reduced palette. An empty magic for TIFF means
    // its bytes are checked against either byte-order mark instead.
    const Case cases[] = {
        {GdiImage::kBmp, "BM", 0}, {GdiImage::kJpeg, "\xFF\xD8\xFF", 24}, {GdiImage::kGif, "GIF89a", 8},
        {GdiImage::kTiff, "", 0},  {GdiImage::kPng, "\x89PNG", 0},        {9, "BM", 0},  // unknown numbers save a BMP
    };
    GdiImage image;
    ASSERT_TRUE(image.LoadFromBytes(Encode(Quarters(64, 48), "png")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string bytes = image.SaveToBytes(c.format);
        ASSERT_FALSE(bytes.empty());
        if (c.format == GdiImage::kTiff)
            EXPECT_TRUE(bytes.rfind("II*", 0) == 0 || bytes.rfind("MM", 0) == 0);
        else
            EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic);
        GdiImage back;
        ASSERT_TRUE(back.LoadFromBytes(bytes));
        EXPECT_EQ(back.GetWidth(), 64);
        EXPECT_EQ(back.GetHeight(), 48);
        const QImage& decoded = back.Image();
        // The sample points sit in the middle of each 32 by 24 quarter of the 64 by 48 picture,
        // away from the edges that JPEG blurs.
        EXPECT_TRUE(Near(decoded.pixel(8, 8), qRgb(255, 0, 0), c.tolerance));
        EXPECT_TRUE(Near(decoded.pixel(56, 8), qRgb(0, 255, 0), c.tolerance));
        EXPECT_TRUE(Near(decoded.pixel(8, 40), qRgb(0, 0, 255), c.tolerance));
        EXPECT_TRUE(Near(decoded.pixel(56, 40), qRgb(255, 255, 255), c.tolerance));
    }
}

TEST(GdiImage, FilesWithAnyExtensionRoundTrip) {
    TempHome home;
    GdiImage image;
    ASSERT_TRUE(image.LoadFromBytes(Encode(Quarters(20, 10), "bmp")));
    // The .dpc extension does not choose the format; the format argument does. The file begins
    // with the PNG signature.
    EXPECT_TRUE(image.SaveToFile(home / "cover.dpc", GdiImage::kPng));
    EXPECT_EQ(ReadBytes(home / "cover.dpc").substr(0, 4), "\x89PNG");
    GdiImage back;
    EXPECT_TRUE(back.LoadFromFile(home / "cover.dpc"));
    EXPECT_EQ(back.GetWidth(), 20);
    EXPECT_FALSE(back.LoadFromFile(""));
    EXPECT_FALSE(back.LoadFromFile(home / "missing.dpc"));
    // A freshly built object with nothing loaded refuses to save. An empty path fails both to load
    // and to save.
    EXPECT_FALSE(back.SaveToFile(home / "x.dpc", GdiImage::kPng));  // nothing loaded
    EXPECT_FALSE(image.SaveToFile("", GdiImage::kPng));
}

TEST(GdiImage, JpegQualityIsClamped) {
    GdiImage image;
    ASSERT_TRUE(image.LoadFromBytes(Encode(Noise(64), "png")));
    // Quality is kept within 0 to 100: 150 gives the bytes of 100, and -5 gives those of 0. With
    // no quality given, the result equals 100.
    const std::string q0 = image.SaveToBytes(GdiImage::kJpeg, 0);
    const std::string q100 = image.SaveToBytes(GdiImage::kJpeg, 100);
    EXPECT_LT(q0.size(), q100.size());
    EXPECT_EQ(image.SaveToBytes(GdiImage::kJpeg, 150), q100);
    EXPECT_EQ(image.SaveToBytes(GdiImage::kJpeg, -5), q0);  // not the writer's default of 75
    EXPECT_EQ(image.SaveToBytes(GdiImage::kJpeg), q100);
}

TEST(GdiImage, TransparencyTakesTheBackgroundColour) {
    QImage clear(16, 16, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const std::string png = Encode(clear, "png");

    GdiImage image;
    ASSERT_TRUE(image.LoadFromBytes(png));
    GdiImage back;
    // No background: the picture stays as it is, transparent.
    ASSERT_TRUE(back.LoadFromBytes(image.SaveToBytes(GdiImage::kPng)));
    EXPECT_EQ(qAlpha(back.Image().pixel(4, 4)), 0);

    // Once a background colour is set, the JPEG save paints the transparent pixels with it. They
    // come back red within the JPEG tolerance.
    image.SetBackColor(0x0000FF);  // 0x00BBGGRR: red
    ASSERT_TRUE(back.LoadFromBytes(image.SaveToBytes(GdiImage::kJpeg)));
    EXPECT_TRUE(Near(back.Image().pixel(4, 4), qRgb(255, 0, 0), 8));
    // The colour value's byte order is turned around into ARGB: 0x00332211 becomes 0xFF112233. The
    // alpha defaults to 0xFF; a second argument supplies it instead, here 0x10.
    EXPECT_EQ(ColorToArgbImage(0x00332211), 0xFF112233u);
    EXPECT_EQ(ColorToArgbImage(0x00332211, 0x10), 0x10112233u);
}

uint32_t Crc32(std::string_view bytes) {
    // This is the reflected CRC-32 that PNG chunks carry. The mask 0u - (crc & 1u) is all ones
    // when the low bit is set, so the polynomial is applied only then.
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string BigEndian(uint32_t v) {
    // PNG stores lengths and sides big-endian. The most significant byte goes first.
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A PNG whose header claims width x height, with one tiny data chunk.
std::string PngClaiming(uint32_t width, uint32_t height) {
    // The header chunk holds 13 data bytes: the two four-byte sides, then five one-byte fields.
    // Each CRC covers the chunk type and its data, so the chunk passes the checksum and the
    // claimed size is what gets tested.
    std::string ihdr = "IHDR" + BigEndian(width) + BigEndian(height) + std::string("\x08\x02\x00\x00\x00", 5);
    std::string idat = "IDAT" + std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    return std::string("\x89PNG\r\n\x1a\n", 8) + BigEndian(13) + ihdr + BigEndian(Crc32(ihdr)) + BigEndian(8) + idat +
           BigEndian(Crc32(idat));
}

// The readers' allocation limit is the whole process's: decoding, which
// workers do, never sets it; the program sets it once at start.
TEST(GdiImage, DecodingLeavesTheReadersLimitAlone) {
    // The reader limit is counted in megabytes, hence the shift by 20 to compare it in bytes.
    // kMaxPicturePixels is taken at four bytes a pixel. The test puts back the limit it found.
    const int before = QImageReader::allocationLimit();
    ASSERT_FALSE(DecodePicture(Encode(Quarters(8, 8), "png")).isNull());
    EXPECT_EQ(QImageReader::allocationLimit(), before);
    AllowLargestPictures();
    EXPECT_GE(int64_t{QImageReader::allocationLimit()} << 20, kMaxPicturePixels * 4);
    QImageReader::setAllocationLimit(before);
}

TEST(GdiImage, HostileBytesAreRefused) {
    const std::string good = Encode(Quarters(8, 8), "png");
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"four bytes", "\x89PNG"},
        {"no picture", "just some text, not a picture"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"side too long", PngClaiming(30000, 1)},
        {"too many pixels", PngClaiming(12000, 12000)},
        {"zero width", PngClaiming(0, 10)},
    };
    // One object is reused across the cases. Each refusal must leave no handle and nothing to
    // save, as if it had never loaded.
    GdiImage image;
    for (const Case& c : cases) {
        EXPECT_FALSE(image.LoadFromBytes(c.bytes)) << c.name;
        EXPECT_EQ(image.GetHandle(), nullptr) << c.name;
        EXPECT_EQ(image.SaveToBytes(GdiImage::kPng), "") << c.name;
    }
}

TEST(CoverCache, QualityFollowsTheDownloadSize) {
    struct Case {
        int64_t size;
        int previous;
        int quality;
    };
    // Below 8 MB the quality is 70. From 8 MB up to just under 9 MB the previous quality is kept.
    // From 9 MB on it is 20.
    const Case cases[] = {
        {0, 0, 70},
        {2 * 1048576, 20, 70},
        {8 * 1048576 - 1, 0, 70},
        {8 * 1048576, 33, 33},
        {9 * 1048576 - 1, 33, 33},  // the 8 MB band keeps the last one
        {9 * 1048576, 70, 20},
    };
    for (const Case& c : cases) EXPECT_EQ(player::CoverJpegQualityFor(c.size, c.previous), c.quality) << c.size;
}

TEST(CoverCache, DownloadsBecomeDisplayCopies) {
    TempHome home;
    std::filesystem::create_directories(home / "Pic");
    struct Case {
        const char* name;
        QSize size;
        bool large;
        int displayWidth;
    };
    const Case cases[] = {
        {"歌手 - 歌名", {1500, 1500}, false, 1500},
        {"exactly", {2000, 2000}, false, 2000},
        {"wide", {3000, 2000}, true, player::kCoverThumbnailSide},
        {"../../escape/x", {40, 30}, false, 40},
    };
    GdiImage image;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A name that climbs with ../ still gives paths directly inside Pic.
        const std::string download = player::CoverDownloadPath(c.name);
        const std::string display = player::CoverDisplayPath(c.name);
        // Sanitised names stay inside Pic.
        EXPECT_EQ(std::filesystem::path(download).parent_path(), std::filesystem::path(home / "Pic"));
        EXPECT_EQ(std::filesystem::path(display).parent_path(), std::filesystem::path(home / "Pic"));
        WriteBytes(download, Encode(Quarters(c.size.width(), c.size.height()), "png"));

        // A picture wider or taller than 2000 pixels gets a thumbnail of kCoverThumbnailSide wide.
        // Anything up to 2000 gets a full-size JPEG copy. Either way the download file is removed.
        EXPECT_EQ(player::ReencodeCover(image, c.name, 70),
                  c.large ? player::CoverMade::kThumbnail : player::CoverMade::kCopy);
        EXPECT_FALSE(std::filesystem::exists(download));
        const std::string bytes = ReadBytes(display);
        if (!c.large) {
            EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF");
        }
        GdiImage shown;
        ASSERT_TRUE(shown.LoadFromBytes(bytes));
        EXPECT_EQ(shown.GetWidth(), c.displayWidth);
    }

    // A download that is no picture leaves no display copy, so that the
    // next play asks again.
    WriteBytes(player::CoverDownloadPath("broken"), "<html>not found</html>");
    // Bytes that do not decode leave no display copy, and the download is removed as well.
    EXPECT_EQ(player::ReencodeCover(image, "broken", 70), player::CoverMade::kNothing);
    EXPECT_FALSE(std::filesystem::exists(player::CoverDisplayPath("broken")));
    EXPECT_FALSE(std::filesystem::exists(player::CoverDownloadPath("broken")));

    // A large cover past the largest picture decoded has no thumbnail either,
    // and says so.
    WriteBytes(player::CoverDownloadPath("too wide"), Encode(Quarters(kMaxPictureSide + 10, 8), "jpeg"));
    // A cover past kMaxPictureSide cannot be decoded for a thumbnail. It reports kNoThumbnail, and
    // both files are gone.
    EXPECT_EQ(player::ReencodeCover(image, "too wide", 70), player::CoverMade::kNoThumbnail);
    EXPECT_FALSE(std::filesystem::exists(player::CoverDisplayPath("too wide")));
    EXPECT_FALSE(std::filesystem::exists(player::CoverDownloadPath("too wide")));
}

}  // namespace
