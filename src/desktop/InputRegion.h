// Where a top-level window takes pointer input, apart from what it shows.
// A translucent window drawn over other windows lets the pointer through its
// transparent pixels only if the window system is told so: outside the
// input region a click reaches the window beneath.
#pragma once

#include <QRegion>

#include <optional>

class QImage;
class QWidget;

namespace desktop {

// A mask that means "this region": Qt and the window systems take an empty
// mask for "no mask" (all of the window), so an empty region becomes a
// one-pixel rectangle outside the window, which stands for nothing.
QRegion MaskOrNothing(const QRegion& region);

// The pixels of an image that carry any alpha.
QRegion PaintedRegion(const QImage& image);

// Limits the window's input to the region (window coordinates; empty: the
// pointer passes through everywhere). On X11 this is the input shape of the
// SHAPE extension, on Wayland the surface's input region; what the window
// shows is untouched. Other platforms only keep the region.
void SetInputRegion(QWidget* window, const QRegion& region);
// The whole window takes input again.
void ClearInputRegion(QWidget* window);
// The region last set on the window; nothing when it takes input everywhere.
std::optional<QRegion> InputRegionOf(const QWidget* window);

}  // namespace desktop
