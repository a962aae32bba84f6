// Loading the pictures units show: SVG artwork rendered at the unit's size,
// or any image format Qt reads, from a resource, a file or bytes in memory.
#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace runtime {

// Renders an SVG at `size` (or its own size when `size` is empty); other
// formats are read as they are. A missing or unreadable picture gives a null pixmap.
QPixmap LoadPicture(const QString& path, QSize size = {});
QPixmap PictureFromBytes(const QByteArray& bytes, QSize size = {});

}  // namespace runtime
