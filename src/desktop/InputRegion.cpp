/*
 * Keeps a top-level window's pointer-input region in step with what it paints. PaintedRegion turns
 * an image's non-transparent pixels into a region, SetInputRegion hands a region to the window
 * system, and ClearInputRegion removes it. The region and the native id it was sent to are kept as
 * dynamic properties on the widget, which InputRegionOf reads back. A repeat call with the same
 * region on the same native window therefore sends nothing. On X11 the region goes out as a SHAPE
 * input shape in device pixels; on Wayland it becomes the window's mask.
 */
#include "desktop/InputRegion.h"

#include "desktop/Compositing.h"
#include "desktop/WindowPlatform.h"

#include <QImage>
#include <QTransform>
#include <QWidget>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <vector>

namespace desktop {

namespace {

// The region last given to a window and the native window it went to: a
// window rebuilt by the toolkit starts again without one.
constexpr char kRegionProperty[] = "zarvo.InputRegion";
constexpr char kNativeProperty[] = "zarvo.InputRegionWindow";

// When the server lacks SHAPE, regions are only recorded on the widget and nothing is sent.
bool HasShapeExtension(xcb_connection_t* connection) {
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    return shape != nullptr && shape->present;
}

// Logical pixels to the window system's pixels.
QRegion NativeRegion(const QWidget* window, const QRegion& region) {
    // At ratio 2 the logical rectangle (10,5,30,20) becomes (20,10,60,40).
    const qreal ratio = window->devicePixelRatioF();
    return ratio == 1.0 ? region : QTransform::fromScale(ratio, ratio).map(region);
}

// SO_SET replaces the whole input shape at offset 0,0. An empty region sends zero rectangles, so
// the pointer passes through everywhere.
void SetX11InputShape(xcb_connection_t* connection, xcb_window_t id, const QRegion& region) {
    std::vector<xcb_rectangle_t> rectangles;
    rectangles.reserve(static_cast<std::size_t>(region.rectCount()));
    for (const QRect& r : region)
        rectangles.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                              static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                         static_cast<uint32_t>(rectangles.size()), rectangles.data());
    xcb_flush(connection);
}

}  // namespace

QRegion MaskOrNothing(const QRegion& region) { return region.isEmpty() ? QRegion(-1, -1, 1, 1) : region; }

QRegion PaintedRegion(const QImage& image) {
    // An image without alpha counts as painted everywhere, and a null image as nothing. The
    // premultiplied ARGB32 conversion makes every pixel one QRgb, so a scan line can be read as an
    // array of them.
    const QImage argb = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied) : QImage();
    if (argb.isNull()) return image.isNull() ? QRegion() : QRegion(image.rect());
    // One rectangle per run of painted pixels in a row: rows in order and
    // runs from left to right, as a banded region must be.
    std::vector<QRect> runs;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width();) {
            if (qAlpha(row[x]) == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < argb.width() && qAlpha(row[x]) != 0) ++x;
            // A row with alphas 0,5,9,0,7 gives runs (1,y,2,1) and (4,y,1,1).
            runs.emplace_back(start, y, x - start, 1);
        }
    }
    QRegion region;
    // setRects relies on the banded order built above.
    region.setRects(runs.data(), static_cast<int>(runs.size()));
    return region;
}

// winId() yields the native id, creating the native window if needed. The properties are stored
// even when neither X11 SHAPE nor Wayland applies.
void SetInputRegion(QWidget* window, const QRegion& region) {
    if (window == nullptr || !window->isWindow()) return;
    const WId id = window->winId();
    const QVariant last = window->property(kRegionProperty);
    if (last.isValid() && last.value<QRegion>() == region && window->property(kNativeProperty).value<WId>() == id)
        return;
    window->setProperty(kRegionProperty, QVariant::fromValue(region));
    window->setProperty(kNativeProperty, QVariant::fromValue(id));
    if (xcb_connection_t* connection = X11Connection()) {
        if (HasShapeExtension(connection))
            SetX11InputShape(connection, static_cast<xcb_window_t>(id), NativeRegion(window, region));
    } else if (IsWaylandPlatform() && window->windowHandle()) {
        // A Wayland window's mask is its input region.
        window->windowHandle()->setMask(MaskOrNothing(region));
    }
}

// Acts only on a region recorded by SetInputRegion. Resetting the properties makes InputRegionOf
// answer nothing.
void ClearInputRegion(QWidget* window) {
    if (window == nullptr || !window->property(kRegionProperty).isValid()) return;
    window->setProperty(kRegionProperty, QVariant());
    window->setProperty(kNativeProperty, QVariant());
    if (xcb_connection_t* connection = X11Connection()) {
        if (HasShapeExtension(connection)) {
            // A SHAPE mask of no pixmap restores the default input shape, which is the whole
            // window.
            xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, static_cast<xcb_window_t>(window->winId()),
                           0, 0, XCB_PIXMAP_NONE);
            xcb_flush(connection);
        }
    } else if (IsWaylandPlatform() && window->windowHandle()) {
        window->windowHandle()->setMask(QRegion());
    }
}

std::optional<QRegion> InputRegionOf(const QWidget* window) {
    const QVariant region = window ? window->property(kRegionProperty) : QVariant();
    if (!region.isValid()) return std::nullopt;
    return region.value<QRegion>();
}

}  // namespace desktop
