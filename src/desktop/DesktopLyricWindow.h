// The window that draws the current lyric line over the desktop: a frameless,
// top-most tool window along the bottom of the work area whose pixels carry
// their own alpha. The line is painted as a text path with an outline, a drop
// shadow and a two-colour fill, and optionally a second "karaoke" layer over
// the sung left part of the line.
//
// The program holds one object from start to exit; the window exists only
// while the desktop lyrics are on. Destroying the window keeps every setting,
// so the next Create draws the same way.
//
// Colours handed in are 0x00BBGGRR values; what is stored is 0xAARRGGBB.
// Without a compositor translucent pixels would show black, so the window is
// then cut to the shape of the painted text and the shadow is left out. With
// one, the window takes pointer input only where it paints, so clicks on an
// empty part of the strip reach the window beneath.
#pragma once

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// A colour value as the settings and callers give it: 0x00BBGGRR.
constexpr int Rgb(int r, int g, int b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }

// 0x00BBGGRR plus an alpha (clamped to 0..255) as 0xAARRGGBB.
std::uint32_t ColorToArgb(int colour, int alpha = 255);

// The font list tried after any name the caller gives.
inline constexpr const char* kLyricFontList = ";微软雅黑;楷体;黑体;宋体;Tahoma";

// The first entry of a ";"-separated list of family names that is installed
// (or that has an installed stand-in on this system), as a font of that size
// in pixels and style (bold 1, italic 2, underline 4); nothing when none is.
std::optional<QFont> CreateFontFromList(const std::string& names, int pixelSize, int style);

class DesktopLyricWindow {
public:
    // Brush modes of the two text layers.
    enum BrushMode { kSolid = 0, kGradient = 1, kMirroredGradient = 2 };
    enum FontStyleBits { kBold = 1, kItalic = 2, kUnderline = 4 };

    DesktopLyricWindow() = default;
    ~DesktopLyricWindow();
    DesktopLyricWindow(const DesktopLyricWindow&) = delete;
    DesktopLyricWindow& operator=(const DesktopLyricWindow&) = delete;

    // Makes the window along the bottom of the work area: the full work-area
    // width and 150 pixels high unless given. False when a window exists.
    bool Create(std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt);
    // Adopts a window: its mouse, close and paint events become this object's.
    // False for no window or while the object already has a live one.
    bool Attach(QWidget* window);
    void Destroy();
    // Applies the default look on the first call only.
    void Init();

    void SetFont(const std::string& name, int pixelSize, bool bold = false, bool italic = false,
                 bool underline = false);
    void SetBackground(int colour, int alpha, bool redraw = false);
    void SetShadow(int colour, int alpha, int offset, bool redraw = false);
    // outline -1 means no outline for that layer.
    void SetNormalColors(int first, int second, int outline, int mode);
    void SetKaraokeColors(int first, int second, int outline, int mode);

    void Show();
    void Hide();
    void Move(std::optional<int> left, std::optional<int> top, std::optional<int> width = std::nullopt,
              std::optional<int> height = std::nullopt, bool noRedraw = false);
    int GetWidth() const;
    int GetHeight() const;
    int GetTop() const;
    int GetLeft() const;
    // The window's id while it exists, else 0.
    quintptr GetHandle() const;
    bool IsCreated() const { return !window_.isNull(); }
    void SetTopmost(bool on);
    // A left-button press anywhere on the window drags it.
    void SetDragMove(bool on);
    // The window refuses to be closed (until the session ends).
    void SetNoClose(bool on);

    // The line to show (the program's UTF-8 text) and its sung part in percent.
    void SetText(const std::string& text, int percent = 0);
    void Redraw();
    void PaintBackground(QPainter& painter) const;
    void PaintText(QPainter& painter) const;
    QBrush CreateTextBrush(int mode, const std::array<std::uint32_t, 2>& colours, const QRectF& rect) const;

    // What the last Redraw painted, whether or not a window shows it.
    const QImage& Canvas() const { return canvas_; }
    QWidget* Window() const { return window_; }
    const QString& Text() const { return text_; }
    int SungPercent() const { return sungPercent_; }
    const std::optional<QFont>& Font() const { return font_; }
    bool HasShadow() const { return shadowBrush_.has_value(); }
    int ShadowOffset() const { return shadowOffset_; }
    bool HasNormalPen() const { return normalPen_.has_value(); }
    const std::array<std::uint32_t, 2>& NormalColors() const { return normalColors_; }
    const std::array<std::uint32_t, 2>& KaraokeColors() const { return karaokeColors_; }
    int KaraokeMode() const { return karaokeMode_; }

    // Whether translucent pixels reach the screen; asked of the desktop at
    // every redraw unless fixed here (tests fix it).
    void SetCompositedOverride(std::optional<bool> composited) { compositedOverride_ = composited; }
    bool Composited() const;

private:
    void PushToWindow();

    QPointer<QWidget> window_;
    QImage canvas_;
    int width_ = 0;
    int height_ = 0;
    bool initialised_ = false;
    QString text_;
    int sungPercent_ = 0;
    std::array<std::uint32_t, 2> normalColors_{};
    int normalMode_ = kSolid;
    std::optional<QPen> normalPen_;
    std::array<std::uint32_t, 2> karaokeColors_{};
    int karaokeMode_ = kSolid;
    std::optional<QPen> karaokePen_;
    std::optional<QBrush> shadowBrush_;
    int shadowOffset_ = 0;
    std::optional<QFont> font_;
    std::optional<QBrush> backgroundBrush_;
    std::optional<bool> compositedOverride_;
    bool composited_ = true;  // asked once per redraw
    bool stale_ = true;       // a setting changed since the last redraw
};
