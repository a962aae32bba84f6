// Colours as the settings file stores them: 0x00BBGGRR integers.
#pragma once

#include <QColor>

namespace runtime {

inline QColor FromColorRef(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

inline int ToColorRef(const QColor& colour) { return colour.red() | (colour.green() << 8) | (colour.blue() << 16); }

}  // namespace runtime
