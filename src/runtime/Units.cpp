/*
 * Implements the unit widgets and the unit timer. ImageButton picks one of its three pixmaps from
 * its press and hover state at each paint, and PictureBox stretches or centres one pixmap.
 * DrawingBoard keeps an off-screen canvas that its paint event copies out, while ShowNow can write
 * part of that canvas straight into the window's backing store. TabControl grows its pages on
 * demand, HtmlView shows the address as a link, and UnitTimer starts or stops its timer on the
 * timer's own thread.
 */
#include "runtime/Units.h"

#include "runtime/DesktopServices.h"

#include <QBackingStore>
#include <QDesktopServices>
#include <QPainter>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

#include <cstring>

namespace runtime {

// NoFocus keeps a click on the button from taking keyboard focus away from other widgets.
ImageButton::ImageButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

// Each setter only stores the pixmaps and calls update(); paintEvent chooses the picture, so a
// change shows at the next repaint.
void ImageButton::SetPictures(const QPixmap& normal, const QPixmap& hover, const QPixmap& pressed) {
    normal_ = normal;
    hover_ = hover;
    pressed_ = pressed;
    update();
}

void ImageButton::SetNormalPicture(const QPixmap& normal) {
    normal_ = normal;
    update();
}
void ImageButton::SetHoverPicture(const QPixmap& hover) {
    hover_ = hover;
    update();
}
void ImageButton::SetPressedPicture(const QPixmap& pressed) {
    pressed_ = pressed;
    update();
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A default QColor is invalid, so nothing is filled until SetFillColour is called; the fill
    // goes first so transparent parts of the pictures show it.
    if (fill_.isValid()) painter.fillRect(rect(), fill_);
    const QPixmap* picture = &normal_;
    // Pressed wins while down; otherwise hover is used while hovered or down, so a down button
    // without a pressed picture shows hover, and with neither it shows normal.
    if (isDown() && !pressed_.isNull())
        picture = &pressed_;
    else if ((hovered_ || isDown()) && !hover_.isNull())
        picture = &hover_;
    if (!picture->isNull()) painter.drawPixmap(rect(), *picture);
}

void ImageButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::SetPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void PictureBox::SetBackground(const QColor& colour) {
    background_ = colour;
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (background_.isValid()) painter.fillRect(rect(), background_);
    if (picture_.isNull()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!centred_) {
        painter.drawPixmap(rect(), picture_);
        return;
    }
    QSize size = picture_.size();
    // Only a picture larger than the box is shrunk, keeping its aspect ratio: 400x200 in a 100x100
    // box becomes 100x50 and is centred, while a 50x50 picture keeps its size.
    if (size.width() > width() || size.height() > height()) size.scale(this->size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), size);
    target.moveCenter(rect().center());
    painter.drawPixmap(target, picture_);
}

DrawingBoard::DrawingBoard(QWidget* parent) : QWidget(parent) {}

void DrawingBoard::SetBackgroundPicture(const QPixmap& picture) {
    background_ = picture;
    Clear();
}

void DrawingBoard::Clear() {
    // The image is reallocated only when its size differs; expandedTo stops a zero-sized widget
    // from asking for an empty image. The 32-bit format is one that ShowNow can copy byte for
    // byte.
    if (canvas_.size() != size()) canvas_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    canvas_.fill(Qt::transparent);
    if (!background_.isNull()) {
        QPainter painter(&canvas_);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(canvas_.rect(), background_);
    }
    update();
}

void DrawingBoard::resizeEvent(QResizeEvent*) { Clear(); }

namespace {

// The part of `area` (in `widget`'s coordinates) that the window shows,
// in the window's coordinates: clipped by every ancestor. Empty when a
// visible sibling above the widget or one of its ancestors overlaps it, or
// when something between them changes pixels on the way (a mask, an effect).
QRect UncoveredArea(const QWidget& widget, const QRect& area) {
    const QWidget* top = widget.window();
    QRect shown = area.intersected(widget.rect()).translated(widget.mapTo(top, QPoint()));
    for (const QWidget* w = &widget; w != top; w = w->parentWidget()) {
        if (!w->mask().isEmpty() || w->graphicsEffect() != nullptr) return {};
        const QWidget* parent = w->parentWidget();
        const QPoint parentOrigin = parent->mapTo(top, QPoint());
        shown &= parent->rect().translated(parentOrigin);
        const QObjectList& siblings = parent->children();
        // Children later in the list are stacked above.
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i < siblings.size(); ++i) {
            if (!siblings[i]->isWidgetType()) continue;
            const auto* sibling = static_cast<const QWidget*>(siblings[i]);
            if (sibling->isWindow() || !sibling->isVisible()) continue;
            // Any overlap rejects the whole area, not just the covered part.
            if (sibling->geometry().translated(parentOrigin).intersects(shown)) return {};
        }
    }
    return shown;
}

// Accepts only formats with 4 bytes per pixel at a device pixel ratio of 1, the layout that
// ShowNow's row copy assumes.
bool CopyablePixels(const QImage& image) {
    switch (image.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            return image.devicePixelRatio() == 1.0;
        default:
            return false;
    }
}

}  // namespace

bool DrawingBoard::ShowNow(const QRect& area) {
    QWidget* top = window();
    if (!testAttribute(Qt::WA_OpaquePaintEvent) || !isVisible() || !updatesEnabled() || canvas_.size() != size())
        return false;
    // On a scaled display, or with a native parent other than the window, backing-store pixels
    // would not match widget pixels one to one.
    if (top->devicePixelRatio() != 1.0 || nativeParentWidget() != top) return false;
    QBackingStore* store = top->backingStore();
    QWindow* handle = top->windowHandle();
    if (store == nullptr || handle == nullptr || !handle->isExposed()) return false;
    const QRect shown = UncoveredArea(*this, area);
    if (shown.isEmpty()) return false;
    // Some back ends change buffers in beginPaint: the device is asked for
    // after it. A refused device leaves the area to the caller's repaint.
    const QRegion region(shown);
    store->beginPaint(region);
    QPaintDevice* device = store->paintDevice();
    auto* pixels = device != nullptr && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    // endPaint still pairs with beginPaint on refusal, and the contains check keeps every write
    // inside the buffer.
    if (pixels == nullptr || !CopyablePixels(*pixels) || !pixels->rect().contains(shown)) {
        store->endPaint();
        return false;
    }
    // This is the canvas position of the shown area: for a board at (10,20) in the window and a
    // shown area starting at (15,30), copying starts at canvas column 5, row 10.
    const QPoint from = shown.topLeft() - mapTo(top, QPoint());
    const size_t rowBytes = size_t(shown.width()) * 4;
    for (int y = 0; y < shown.height(); ++y)
        std::memcpy(pixels->scanLine(shown.top() + y) + size_t(shown.left()) * 4,
                    canvas_.constScanLine(from.y() + y) + size_t(from.x()) * 4, rowBytes);
    store->endPaint();
    store->flush(region, handle);
    return true;
}

void DrawingBoard::paintEvent(QPaintEvent*) {
    // Emitted before painting so that a directly connected handler can draw into the canvas and
    // have its drawing appear in this paint.
    emit aboutToPaint();
    QPainter painter(this);
    // A board that declares itself opaque is copied, not blended.
    if (testAttribute(Qt::WA_OpaquePaintEvent)) painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, canvas_);
}

TabControl::TabControl(QWidget* parent) : QStackedWidget(parent) {}

void TabControl::EnsurePages(int count) {
    while (this->count() < count) {
        auto* page = new QWidget(this);
        // Pages are numbered from 0, because the count is read before each addWidget.
        page->setObjectName(objectName() + QStringLiteral("页") + QString::number(this->count()));
        addWidget(page);
    }
}

QWidget* TabControl::Page(int index) {
    // Grows the stack so the index exists; for a negative index nothing is added and widget()
    // returns null.
    EnsurePages(index + 1);
    return widget(index);
}

HtmlView::HtmlView(QWidget* parent) : QWidget(parent), hint_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint_, 0, Qt::AlignCenter);
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    hint_->setOpenExternalLinks(false);
    connect(hint_, &QLabel::linkActivated, this, [](const QString& link) { Desktop().OpenUrl(link); });
    Navigate(QStringLiteral("about:blank"));
}

void HtmlView::Navigate(const QString& address) {
    address_ = address;
    if (address.isEmpty() || address == QLatin1String("about:blank")) {
        hint_->clear();
        return;
    }
    // Escaping keeps quotes and angle brackets in the address from breaking the link markup; the
    // address serves as both the link target and the visible text.
    hint_->setText(QStringLiteral("<a href=\"%1\">在浏览器中打开</a><br><small>%2</small>")
                       .arg(address.toHtmlEscaped(), address.toHtmlEscaped()));
}

UnitTimer::UnitTimer(QObject* parent) : QObject(parent) { connect(&timer_, &QTimer::timeout, this, &UnitTimer::tick); }

void UnitTimer::SetInterval(int ms) {
    if (ms < 0) ms = 0;
    interval_.store(ms);
    if (QThread::currentThread() == thread())
        Apply();
    else
        QMetaObject::invokeMethod(
            this, [this] { Apply(); }, Qt::QueuedConnection);
}

// Applies the latest interval, so that requests handed over from workers
// cannot overtake a later one made on the timer's own thread.
void UnitTimer::Apply() {
    const int ms = interval_.load();
    // start restarts the period even when the interval is unchanged.
    if (ms == 0)
        timer_.stop();
    else
        timer_.start(ms);
}

}  // namespace runtime
