// A large cover costs memory only at the size it is kept at: it is decoded
// straight to the thumbnail, never whole (a truncated download neither),
// and the large blocks the workers that fetch and re-encode covers used go
// back to the system when freed, so a long run of large covers leaves the
// program's memory where it was.
#include "../net/AllocationMeter.h"
#include "LargeCovers.h"
#include "PlayerTestSupport.h"
#include "base/Files.h"
#include "base/Memory.h"
#include "player/CoverCache.h"
#include "player/GdiImage.h"

#include <QImage>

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

std::string Megabytes(size_t bytes) { return std::to_string(static_cast<double>(bytes) / kMegabyte) + " MB"; }

TEST(CoverMemory, LargeCoverIsDecodedAtItsKeptSizeNeverWhole) {
    const std::string jpeg = covertest::LargeCoverJpeg(1);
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
    const std::vector<std::string> covers = covertest::MixedLargeCovers();
    // The picture plug-ins are loaded before the start is measured.
    ASSERT_FALSE(DecodePicture(covers[0], QSize(8, 8)).isNull());
    base::ReturnFreeMemory();  // what making the covers took does not count
    const size_t start = base::ResidentBytes();
    ASSERT_GT(start, 0u);
    constexpr int kCovers = 60;
    covertest::ReencodeOnThreads(covers, kCovers);
    const size_t end = base::ResidentBytes();
    std::cout << kCovers << " large covers: resident " << Megabytes(start) << " before, " << Megabytes(end)
              << " after\n";
    EXPECT_LT(end, start + 30 * kMegabyte);
}

}  // namespace
