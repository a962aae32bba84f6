// A large cover costs memory only at the size it is kept at: it is decoded
// straight to the thumbnail, never whole (a truncated download neither),
// and what the workers that fetch and re-encode covers used goes back to
// the system, so a long run of large covers leaves the program's memory
// where it was.
#include "../net/AllocationMeter.h"
#include "PlayerTestSupport.h"
#include "base/Files.h"
#include "base/Memory.h"
#include "base/Threads.h"
#include "player/CoverCache.h"
#include "player/GdiImage.h"
#include "runtime/Workers.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <vector>

namespace {

using player::test::ReadBytes;
using player::test::TempHome;
using player::test::WriteBytes;

constexpr QSize kLargeCover(2500, 2200);
// What the cover takes decoded whole: 22 MB.
constexpr size_t kWholeBytes = static_cast<size_t>(2500) * 2200 * 4;
constexpr size_t kMegabyte = 1024 * 1024;

// A cover as a music service sends it: a JPEG of a few hundred KB with
// gradients and texture (each seed gives another picture).
std::string LargeCoverJpeg(uint32_t seed, QSize size = kLargeCover) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor::fromHsv(static_cast<int>(seed * 47 % 360), 200, 230));
    gradient.setColorAt(1, QColor::fromHsv(static_cast<int>(seed * 113 % 360), 180, 60));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 400; ++i) {
        seed = seed * 1103515245u + 12345u;
        painter.fillRect(static_cast<int>(seed % 2400) % size.width(),
                         static_cast<int>((seed >> 12) % 2100) % size.height(), 100, 100, QColor::fromRgb(seed >> 8));
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return bytes.toStdString();
}

std::string Megabytes(size_t bytes) { return std::to_string(static_cast<double>(bytes) / kMegabyte) + " MB"; }

TEST(CoverMemory, LargeCoverIsDecodedAtItsKeptSizeNeverWhole) {
    const std::string jpeg = LargeCoverJpeg(1);
    {
        // The meter sees a whole decode for what it is.
        alloctest::PeakMeter meter;
        const QImage whole = DecodePicture(jpeg);
        ASSERT_EQ(whole.size(), kLargeCover);
        EXPECT_GE(meter.PeakBytes(), kWholeBytes);
    }
    const std::string truncated = jpeg.substr(0, jpeg.size() * 6 / 10);
    for (const auto& [name, bytes] : {std::pair{"whole file", jpeg}, {"truncated file", truncated}}) {
        SCOPED_TRACE(name);
        alloctest::PeakMeter meter;
        const QImage small = DecodePicture(bytes, QSize(player::kCoverThumbnailSide, player::kCoverThumbnailSide));
        const size_t peak = meter.PeakBytes();
        EXPECT_EQ(small.size(), QSize(player::kCoverThumbnailSide, player::kCoverThumbnailSide));
        EXPECT_LT(peak, kWholeBytes / 8);
        std::cout << name << ": peak " << Megabytes(peak) << " decoding to the thumbnail\n";
    }

    // The cover cache keeps the thumbnail: it holds the download and the
    // small picture, never the whole one.
    TempHome home;
    std::filesystem::create_directories(home / "Pic");
    WriteBytes(player::CoverDownloadPath("歌手 - 大封面"), jpeg);
    GdiImage image;
    alloctest::PeakMeter meter;
    EXPECT_EQ(player::ReencodeCover(image, "歌手 - 大封面", 70), player::CoverMade::kThumbnail);
    const size_t peak = meter.PeakBytes();
    EXPECT_LT(peak, jpeg.size() + kWholeBytes / 8);
    std::cout << "re-encoding a " << Megabytes(jpeg.size()) << " download: peak " << Megabytes(peak) << "\n";
    const QImage shown = DecodePicture(ReadBytes(player::CoverDisplayPath("歌手 - 大封面")));
    EXPECT_EQ(shown.size(), QSize(player::kCoverThumbnailSide, player::kCoverThumbnailSide));
}

// Many large covers in a row, three workers at a time as song changes start
// them (each on a new thread, as the lookups run): the memory the process
// holds stays within 30 MB of where it began. Covers up to 2000 pixels are
// kept whole and so decoded whole; what that took goes back too.
TEST(CoverMemory, ManyLargeCoversInARowLeaveMemoryWhereItWas) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine";
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine";
#endif
#endif
    base::ReturnLargeBlocksAtOnce();  // as the program does at start
    TempHome home;
    std::filesystem::create_directories(home / "Pic");
    std::vector<std::string> covers;
    for (uint32_t seed = 1; seed <= 3; ++seed) covers.push_back(LargeCoverJpeg(seed));
    covers.push_back(LargeCoverJpeg(4, QSize(1900, 1900)));

    // Each worker does what the cover lookup does with its download: keeps
    // it, re-encodes it with a picture object of its own, and ends.
    auto runBatch = [&](int first) {
        std::vector<int> workers;
        for (int i = first; i < first + 3; ++i) {
            workers.push_back(runtime::StartWorker(nullptr, [&covers, i](const runtime::ResultPort&) {
                const std::string name = "歌手 - 歌名" + std::to_string(i);
                const std::string& download = covers[static_cast<size_t>(i) % covers.size()];
                base::WriteWholeFile(player::CoverDownloadPath(name), download);
                GdiImage image;
                player::ReencodeCover(image, name,
                                      player::CoverJpegQualityFor(static_cast<int64_t>(download.size()), 70));
            }));
        }
        for (int worker : workers) base::JoinThread(worker);
    };
    // The picture plug-ins are loaded before the start is measured.
    ASSERT_FALSE(DecodePicture(covers[0], QSize(8, 8)).isNull());
    base::ReturnFreeMemory();  // what making the covers took does not count
    const size_t start = base::ResidentBytes();
    ASSERT_GT(start, 0u);
    constexpr int kCovers = 60;
    for (int first = 0; first < kCovers; first += 3) runBatch(first);
    const size_t end = base::ResidentBytes();
    std::cout << kCovers << " large covers: resident " << Megabytes(start) << " before, " << Megabytes(end)
              << " after\n";
    EXPECT_LT(end, start + 30 * kMegabyte);
}

}  // namespace
