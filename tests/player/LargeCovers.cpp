/*
 * Makes large JPEG covers and pushes a run of them through the cover re-encoding, three threads at
 * a time, for memory measurements.
 */
#include "LargeCovers.h"

#include "base/Files.h"
#include "base/Threads.h"
#include "player/CoverCache.h"
#include "player/GdiImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

namespace covertest {

std::string LargeCoverJpeg(uint32_t seed, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    // The seed picks both gradient hues, so each seed gives a different picture.
    gradient.setColorAt(0, QColor::fromHsv(static_cast<int>(seed * 47 % 360), 200, 230));
    gradient.setColorAt(1, QColor::fromHsv(static_cast<int>(seed * 113 % 360), 180, 60));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 400; ++i) {
        // A linear congruential step on an unsigned value, whose wraparound is defined, drives the
        // 400 squares; the texture keeps the JPEG from compressing to almost nothing.
        seed = seed * 1103515245u + 12345u;
        // Taking the value modulo the width or height keeps each square's corner inside the
        // picture; the painter clips any square that runs past an edge.
        painter.fillRect(static_cast<int>(seed % 2400) % size.width(),
                         static_cast<int>((seed >> 12) % 2100) % size.height(), 100, 100, QColor::fromRgb(seed >> 8));
    }
    // Painting has to end before the image is written out.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return bytes.toStdString();
}

std::vector<std::string> MixedLargeCovers() {
    std::vector<std::string> covers;
    for (uint32_t seed = 1; seed <= 3; ++seed) covers.push_back(LargeCoverJpeg(seed));
    // The fourth cover is 1900 x 1900, below the large size of the other three.
    covers.push_back(LargeCoverJpeg(4, QSize(1900, 1900)));
    return covers;
}

void ReencodeOnThreads(const std::vector<std::string>& downloads, int count, const std::function<void()>& afterEach) {
    // Every thread of a group is joined before the next group starts, so at most three run at once
    // and the captured references outlive each thread.
    for (int first = 0; first < count; first += 3) {
        std::vector<int> threads;
        for (int i = first; i < first + 3 && i < count; ++i) {
            threads.push_back(base::StartThread([&downloads, &afterEach, i] {
                // The index goes into the name, so the threads never share a download or a display
                // file.
                const std::string name = "歌手 - 歌名" + std::to_string(i);
                const std::string& download = downloads[static_cast<size_t>(i) % downloads.size()];
                base::WriteWholeFile(player::CoverDownloadPath(name), download);
                GdiImage image;
                player::ReencodeCover(image, name,
                                      player::CoverJpegQualityFor(static_cast<int64_t>(download.size()), 70));
                if (afterEach) afterEach();
            }));
        }
        for (int thread : threads) base::JoinThread(thread);
    }
}

}  // namespace covertest
