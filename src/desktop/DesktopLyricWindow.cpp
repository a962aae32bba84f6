#include "desktop/DesktopLyricWindow.h"

#include "desktop/Compositing.h"
#include "desktop/InputRegion.h"
#include "desktop/WindowPlacement.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QSessionManager>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

namespace {

const char* const kPropSubclassed = "Tavix_PrevWndProc";
const char* const kPropHitMove = "Tavix_HitMove";
const char* const kPropNoClose = "Tavix_NoClose";
const char* const kWindowName = "TavixLyricsWindow";

// Families the lyric settings name, and what stands in for them on a Linux
// desktop where the Windows fonts are not installed.
const std::vector<std::pair<QString, QStringList>>& FontStandIns() {
    static const QStringList hei{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                 QStringLiteral("Droid Sans Fallback")};
    static const std::vector<std::pair<QString, QStringList>> table{
        {QStringLiteral("微软雅黑"), hei},
        {QStringLiteral("Microsoft YaHei"), hei},
        {QStringLiteral("黑体"), hei},
        {QStringLiteral("SimHei"), hei},
        {QStringLiteral("文泉驿微米黑"), hei},
        {QStringLiteral("文泉驛微米黑"), hei},
        {QStringLiteral("楷体"), QStringList{QStringLiteral("AR PL UKai CN")} + hei},
        {QStringLiteral("KaiTi"), QStringList{QStringLiteral("AR PL UKai CN")} + hei},
        {QStringLiteral("宋体"),
         QStringList{QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC")} + hei},
        {QStringLiteral("SimSun"),
         QStringList{QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC")} + hei},
        {QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}},
    };
    return table;
}

// The installed family for a name: the name itself when installed, else the
// first installed stand-in; empty when neither is.
QString InstalledFamily(const QString& name, const QStringList& installed) {
    if (installed.contains(name, Qt::CaseInsensitive)) return name;
    for (const auto& [family, standIns] : FontStandIns()) {
        if (family.compare(name, Qt::CaseInsensitive) != 0) continue;
        for (const QString& standIn : standIns)
            if (installed.contains(standIn, Qt::CaseInsensitive)) return standIn;
    }
    return {};
}

QColor Argb(std::uint32_t argb) { return QColor::fromRgba(argb); }

// The line as drawn: line breaks split it, and the break that ends a lyric
// line (and any blank lines after it) takes no room.
QStringList DisplayLines(const QString& text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = plain.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

// Mouse, close and paint events of a lyric window. It lives as a child of the
// window, so it goes with it; the owner draws the pixels it paints.
class LyricWindowFilter : public QObject {
public:
    LyricWindowFilter(QWidget* window, DesktopLyricWindow* owner) : QObject(window), window_(window), owner_(owner) {
        // A session that ends may close the window even while it refuses.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            connect(app, &QGuiApplication::commitDataRequest, this,
                    [window](QSessionManager&) { window->setProperty(kPropNoClose, false); });
    }

    void SetOwner(DesktopLyricWindow* owner) { owner_ = owner; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        switch (event->type()) {
            case QEvent::Paint:
                if (owner_ && owner_->Window() == window_) {
                    QPainter painter(window_);
                    painter.setCompositionMode(QPainter::CompositionMode_Source);
                    painter.drawImage(0, 0, owner_->Canvas());
                    return true;
                }
                return false;
            case QEvent::MouseButtonPress:
                return OnPress(static_cast<QMouseEvent*>(event));
            case QEvent::MouseMove:
                if (dragging_ && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
                    window_->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragOffset_);
                    return true;
                }
                return false;
            case QEvent::MouseButtonRelease:
                dragging_ = false;
                return false;
            case QEvent::Close:
                if (window_->property(kPropNoClose).toBool()) {
                    event->ignore();
                    return true;
                }
                return false;
            default:
                return false;
        }
    }

private:
    bool OnPress(QMouseEvent* press) {
        if (press->button() != Qt::LeftButton || !window_->property(kPropHitMove).toBool()) return false;
        if (window_->windowHandle() && window_->windowHandle()->startSystemMove()) return true;
        // No move offered by the window system: follow the mouse ourselves.
        dragging_ = true;
        dragOffset_ = press->globalPosition().toPoint() - window_->frameGeometry().topLeft();
        return true;
    }

    QWidget* window_;
    DesktopLyricWindow* owner_;
    bool dragging_ = false;
    QPoint dragOffset_;
};

}  // namespace

std::uint32_t ColorToArgb(int colour, int alpha) {
    const std::uint32_t a = static_cast<std::uint32_t>(std::clamp(alpha, 0, 255));
    const std::uint32_t value = static_cast<std::uint32_t>(colour);
    const std::uint32_t r = value & 0xFF, g = (value >> 8) & 0xFF, b = (value >> 16) & 0xFF;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

std::optional<QFont> CreateFontFromList(const std::string& names, int pixelSize, int style) {
    if (pixelSize <= 0) return std::nullopt;
    const QStringList installed = QFontDatabase::families();
    for (const QString& entry : QString::fromUtf8(names).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString family = InstalledFamily(entry, installed);
        if (family.isEmpty()) continue;
        QFont font(family);
        font.setPixelSize(pixelSize);
        font.setBold(style & DesktopLyricWindow::kBold);
        font.setItalic(style & DesktopLyricWindow::kItalic);
        font.setUnderline(style & DesktopLyricWindow::kUnderline);
        return font;
    }
    return std::nullopt;
}

DesktopLyricWindow::~DesktopLyricWindow() {
    if (QCoreApplication::instance()) Destroy();
}

bool DesktopLyricWindow::Create(std::optional<int> width, std::optional<int> height) {
    if (IsCreated()) return false;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    width_ = width.value_or(work.width());
    height_ = height.value_or(150);
    // Centred in the work area, standing on its bottom edge.
    const int x = work.left() + static_cast<int>(std::trunc((work.width() - width_) / 2.0));
    const int y = work.top() + work.height() - height_;

    auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setObjectName(QString::fromLatin1(kWindowName));
    window->setWindowTitle(QString::fromLatin1(kWindowName));
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_DeleteOnClose);  // a close that is let through ends the window
    window->resize(std::max(width_, 1), std::max(height_, 1));
    // Wholly on a screen, as every window the program places: a strip wider
    // than the screens starts at a screen's left edge.
    desktop::PlaceStoredWindow(*window, QPoint(x, y));
    window->show();
    if (!Attach(window)) return false;
    SetDragMove(true);
    return true;
}

bool DesktopLyricWindow::Attach(QWidget* window) {
    if (window == nullptr || IsCreated()) return false;
    window_ = window;
    width_ = window->width();
    height_ = window->height();
    stale_ = true;
    if (!window->property(kPropSubclassed).toBool()) {
        window->installEventFilter(new LyricWindowFilter(window, this));
        window->setProperty(kPropSubclassed, true);
    } else if (auto* filter = window->findChild<LyricWindowFilter*>(QString(), Qt::FindDirectChildrenOnly)) {
        filter->SetOwner(this);
    }
    Init();
    return true;
}

void DesktopLyricWindow::Destroy() {
    if (QWidget* window = window_) {
        window_ = nullptr;
        delete window;
    }
}

void DesktopLyricWindow::Init() {
    if (initialised_) return;
    initialised_ = true;
    font_ = CreateFontFromList(kLyricFontList, 20, 0);
    SetFont("", 50, true);
    SetBackground(0, 0);
    SetShadow(0, 150, 2);
    SetNormalColors(Rgb(227, 254, 0), Rgb(51, 177, 0), 0, kGradient);
    SetKaraokeColors(Rgb(254, 131, 20), Rgb(255, 255, 0), 0, kGradient);
}

void DesktopLyricWindow::SetFont(const std::string& name, int pixelSize, bool bold, bool italic, bool underline) {
    const int style = (bold ? kBold : 0) | (italic ? kItalic : 0) | (underline ? kUnderline : 0);
    font_ = CreateFontFromList(name + kLyricFontList, pixelSize, style);
    stale_ = true;
}

void DesktopLyricWindow::SetBackground(int colour, int alpha, bool redraw) {
    backgroundBrush_.reset();
    if (alpha > 0) backgroundBrush_ = QBrush(Argb(ColorToArgb(colour, alpha)));
    stale_ = true;
    if (redraw && IsCreated()) Redraw();
}

void DesktopLyricWindow::SetShadow(int colour, int alpha, int offset, bool redraw) {
    shadowBrush_.reset();
    shadowOffset_ = std::max(offset, 0);
    if (alpha > 0 && shadowOffset_ > 0) shadowBrush_ = QBrush(Argb(ColorToArgb(colour, alpha)));
    stale_ = true;
    if (redraw && IsCreated()) Redraw();
}

namespace {

std::optional<QPen> OutlinePen(int outline) {
    if (outline == -1) return std::nullopt;
    QPen pen(Argb(ColorToArgb(outline)));
    pen.setWidthF(1.0);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

}  // namespace

void DesktopLyricWindow::SetNormalColors(int first, int second, int outline, int mode) {
    normalPen_ = OutlinePen(outline);
    normalColors_ = {ColorToArgb(first), ColorToArgb(second)};
    normalMode_ = mode;
    stale_ = true;
}

void DesktopLyricWindow::SetKaraokeColors(int first, int second, int outline, int mode) {
    karaokePen_ = OutlinePen(outline);
    karaokeColors_ = {ColorToArgb(first), ColorToArgb(second)};
    karaokeMode_ = mode;
    stale_ = true;
}

void DesktopLyricWindow::Show() {
    if (window_) window_->show();
}

void DesktopLyricWindow::Hide() {
    if (window_) window_->hide();
}

void DesktopLyricWindow::Move(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                              std::optional<int> height, bool noRedraw) {
    if (!window_) return;
    const QRect now = window_->geometry();
    const QPoint at = window_->isWindow() ? window_->pos() : now.topLeft();
    window_->setGeometry(left.value_or(at.x()), top.value_or(at.y()), width.value_or(now.width()),
                         height.value_or(now.height()));
    // The drawing follows the window's size.
    width_ = window_->width();
    height_ = window_->height();
    stale_ = true;
    if (!noRedraw) Redraw();
}

int DesktopLyricWindow::GetWidth() const { return window_ ? window_->width() : 0; }
int DesktopLyricWindow::GetHeight() const { return window_ ? window_->height() : 0; }
int DesktopLyricWindow::GetTop() const { return window_ ? window_->y() : 0; }
int DesktopLyricWindow::GetLeft() const { return window_ ? window_->x() : 0; }

quintptr DesktopLyricWindow::GetHandle() const { return window_ ? static_cast<quintptr>(window_->winId()) : 0; }

void DesktopLyricWindow::SetTopmost(bool on) {
    if (!window_) return;
    const bool visible = window_->isVisible();
    window_->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible) window_->show();  // changing a window flag hides the window
}

void DesktopLyricWindow::SetDragMove(bool on) {
    if (window_) window_->setProperty(kPropHitMove, on);
}

void DesktopLyricWindow::SetNoClose(bool on) {
    if (window_) window_->setProperty(kPropNoClose, on);
}

void DesktopLyricWindow::SetText(const std::string& text, int percent) {
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    percent = std::clamp(percent, 0, 100);
    const bool same = shown == text_ && percent == sungPercent_;
    text_ = std::move(shown);
    sungPercent_ = percent;
    // The lyric clock sets the line every second. Without a window
    // (desktop lyrics off) nobody sees it: the line is kept, and the next
    // window draws it (attaching marks the drawing stale). A window that
    // would draw exactly what it shows is left alone.
    if (window_ == nullptr) return;
    if (!stale_ && same && Composited() == composited_) return;
    Redraw();
}

bool DesktopLyricWindow::Composited() const {
    return compositedOverride_ ? *compositedOverride_ : desktop::DesktopIsComposited();
}

void DesktopLyricWindow::Redraw() {
    composited_ = Composited();
    stale_ = false;
    if (width_ <= 0 || height_ <= 0) {
        canvas_ = QImage();
        PushToWindow();
        return;
    }
    canvas_ = QImage(width_, height_, QImage::Format_ARGB32_Premultiplied);
    canvas_.fill(Qt::transparent);
    {
        QPainter painter(&canvas_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        PaintBackground(painter);
        PaintText(painter);
    }
    PushToWindow();
}

void DesktopLyricWindow::PaintBackground(QPainter& painter) const {
    if (backgroundBrush_) painter.fillRect(QRectF(0, 0, width_, height_), *backgroundBrush_);
}

void DesktopLyricWindow::PaintText(QPainter& painter) const {
    if (!font_) return;
    const QStringList lines = DisplayLines(text_);
    if (lines.isEmpty()) return;
    const QFontMetricsF metrics(*font_);
    qreal bw = 0;
    for (const QString& line : lines) bw = std::max(bw, metrics.horizontalAdvance(line));
    const qreal bh = metrics.lineSpacing() * (lines.size() - 1) + metrics.height();
    // Centred in the window; a line wider than the window is cut at both ends.
    const QRectF r((width_ - bw) / 2, (height_ - bh) / 2, bw, bh);

    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qreal x = r.x() + (bw - metrics.horizontalAdvance(lines[i])) / 2;
        path.addText(QPointF(x, r.y() + metrics.ascent() + metrics.lineSpacing() * i), *font_, lines[i]);
    }

    if (shadowBrush_ && composited_) painter.fillPath(path.translated(shadowOffset_, shadowOffset_), *shadowBrush_);
    // The outline goes first, so the fill covers its inner half.
    if (normalPen_) painter.strokePath(path, *normalPen_);
    painter.fillPath(path, CreateTextBrush(normalMode_, normalColors_, r));

    if (sungPercent_ > 0) {
        painter.save();
        if (sungPercent_ < 100) painter.setClipRect(QRectF(r.x(), r.y(), r.width() * sungPercent_ / 100, r.height()));
        if (karaokePen_) painter.strokePath(path, *karaokePen_);
        painter.fillPath(path, CreateTextBrush(karaokeMode_, karaokeColors_, r));
        painter.restore();
    }
}

QBrush DesktopLyricWindow::CreateTextBrush(int mode, const std::array<std::uint32_t, 2>& colours,
                                           const QRectF& rect) const {
    if (mode != kGradient && mode != kMirroredGradient) return QBrush(Argb(colours[0]));
    // The mirrored gradient turns back at half height, so the bottom edge has
    // the first colour again.
    const qreal span = mode == kGradient ? rect.height() : rect.height() / 2;
    QLinearGradient gradient(rect.topLeft(), QPointF(rect.x(), rect.y() + span));
    gradient.setColorAt(0, Argb(colours[0]));
    gradient.setColorAt(1, Argb(colours[1]));
    gradient.setSpread(QGradient::ReflectSpread);
    return QBrush(gradient);
}

void DesktopLyricWindow::PushToWindow() {
    if (!window_) return;
    if (composited_ || canvas_.isNull()) {
        // Translucent pixels blend with the desktop, and the pointer passes
        // through wherever nothing is painted.
        window_->clearMask();
        desktop::SetInputRegion(window_, desktop::PaintedRegion(canvas_));
    } else {
        desktop::ClearInputRegion(window_);
        // Without a compositor only the painted shape may show: everything
        // else of a translucent window would be black.
        const QRegion shape(QBitmap::fromImage(canvas_.createAlphaMask(Qt::ThresholdAlphaDither)));
        // An empty mask would show the whole window; a region beside it shows none.
        window_->setMask(desktop::MaskOrNothing(shape));
    }
    window_->update();
}
