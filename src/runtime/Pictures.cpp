/*
 * Turns bytes into a pixmap: data that looks like SVG is rendered through QSvgRenderer at the
 * asked size, anything else is decoded by QImage at its own size. LoadPicture reads a whole file
 * and hands it to PictureFromBytes, and failure at any step gives a null pixmap.
 */
#include "runtime/Pictures.h"

#include "runtime/Logging.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace runtime {

namespace {

bool LooksLikeSvg(const QByteArray& bytes) {
    // Only the first 512 bytes are checked, and any data starting with an XML declaration is taken
    // as SVG.
    const QByteArray head = bytes.left(512);
    return head.contains("<svg") || head.startsWith("<?xml");
}

QPixmap RenderSvg(const QByteArray& bytes, QSize size) {
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid()) return {};
    // An empty size falls back to the SVG's own default size.
    if (size.isEmpty()) size = renderer.defaultSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Starts transparent so parts the SVG does not cover stay see-through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size.width(), size.height()));
    painter.end();
    return QPixmap::fromImage(image);
}

}  // namespace

QPixmap PictureFromBytes(const QByteArray& bytes, QSize size) {
    if (bytes.isEmpty()) return {};
    if (LooksLikeSvg(bytes)) return RenderSvg(bytes, size);
    QImage image;
    // The requested size is not used for formats other than SVG.
    if (!image.loadFromData(bytes)) {
        qCInfo(lcZarvo) << "picture of" << bytes.size() << "bytes not decoded";
        return {};
    }
    return QPixmap::fromImage(image);
}

QPixmap LoadPicture(const QString& path, QSize size) {
    if (path.isEmpty()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return PictureFromBytes(file.readAll(), size);
}

}  // namespace runtime
