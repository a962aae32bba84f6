// The picture object of the cover re-encoder: holds one decoded picture.
// Loading and saving arrive with the cover cache.
#pragma once

#include <QImage>

class GdiImage {
public:
    bool IsEmpty() const { return image_.isNull(); }
    const QImage& Image() const { return image_; }

private:
    QImage image_;
};
