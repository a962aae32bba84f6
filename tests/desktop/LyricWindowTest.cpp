// The desktop lyric window: where it stands, how it lives and dies, and what
// it paints.
#include "desktop/DesktopLyricWindow.h"
#include "desktop/InputRegion.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Bounding box of the pixels with any alpha, or a null rectangle.
QRect PaintedBox(const QImage& image, const QRect& within = {}) {
    // A null "within" means the whole image; any other area is first clipped to the image.
    const QRect area = within.isNull() ? image.rect() : within & image.rect();
    // Uniting with a null rectangle gives the other rectangle, so the box starts at the first
    // painted pixel and stays null if nothing has alpha.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) box |= QRect(x, y, 1, 1);
    return box;
}

// How many opaque pixels of an image are close to a colour.
int PixelsNear(const QImage& image, const QRect& area, QRgb colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Only fully opaque pixels count, and each channel may differ by up to 23. This lets
            // gradient and antialiased edge pixels close to the colour still be counted.
            if (qAlpha(p) == 255 && std::abs(qRed(p) - qRed(colour)) < 24 &&
                std::abs(qGreen(p) - qGreen(colour)) < 24 && std::abs(qBlue(p) - qBlue(colour)) < 24)
                ++count;
        }
    return count;
}

class LyricWindowTest : public ::testing::Test {
protected:
    // Every test here starts with the composited path forced on, so the canvas carries the shadow
    // and the window gets no mask unless a test turns the override off.
    void SetUp() override { lyrics.SetCompositedOverride(true); }
    DesktopLyricWindow lyrics;
};

TEST(ColorToArgb, SwapsRedAndBlueAndAddsAlpha) {
    struct Case {
        int colour;
        int alpha;
        std::uint32_t argb;
    } cases[] = {
        {Rgb(0x11, 0x22, 0x33), 255, 0xFF112233u},
        {Rgb(227, 254, 0), 150, 0x96E3FE00u},
        {0, 0, 0x00000000u},
        {0xFFFFFF, 300, 0xFFFFFFFFu},  // alpha clamped
        {0xFFFFFF, -5, 0x00FFFFFFu},
    };
    // Rgb puts red in the low byte, so ColorToArgb reorders the bytes. Rgb(227, 254, 0) with alpha
    // 150 becomes 0x96 E3 FE 00. Alpha is clamped to 0..255, so 300 gives FF and -5 gives 00.
    for (const Case& c : cases) EXPECT_EQ(ColorToArgb(c.colour, c.alpha), c.argb) << std::hex << c.colour;
}

TEST(CreateFontFromList, FallsBackToInstalledFamilies) {
    struct Case {
        const char* names;
        const char* family;
    } cases[] = {
        {";微软雅黑;楷体;黑体;宋体;Tahoma", "WenQuanYi Micro Hei"},
        {"No Such Font;微软雅黑", "WenQuanYi Micro Hei"},
        {"DejaVu Serif;微软雅黑", "DejaVu Serif"},
        {"Tahoma", "DejaVu Sans"},
    };
    // Names are split on ";" and empty entries are skipped. The first usable name gives the font,
    // and the families expected are those the test machine resolves. The size is set in pixels,
    // and the weight flag makes the font bold.
    for (const Case& c : cases) {
        const std::optional<QFont> font = CreateFontFromList(c.names, 40, DesktopLyricWindow::kBold);
        ASSERT_TRUE(font) << c.names;
        EXPECT_EQ(QFontInfo(*font).family(), c.family) << c.names;
        EXPECT_EQ(font->pixelSize(), 40);
        EXPECT_TRUE(font->bold());
    }
    // No usable name, or a size of 0, gives no font.
    EXPECT_FALSE(CreateFontFromList(";No Such Font;;", 40, 0));
    EXPECT_FALSE(CreateFontFromList("DejaVu Sans", 0, 0));
}

TEST_F(LyricWindowTest, CreateStandsOnTheBottomOfTheWorkAreaAsATopMostToolWindow) {
    ASSERT_TRUE(lyrics.Create());
    QWidget* window = lyrics.Window();
    ASSERT_NE(window, nullptr);
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // With no size given, the window spans the full work-area width, is 150 pixels high and sits
    // on the bottom edge, at top + height - 150.
    EXPECT_EQ(window->geometry(), QRect(work.left(), work.top() + work.height() - 150, work.width(), 150));
    EXPECT_EQ(lyrics.GetWidth(), work.width());
    EXPECT_EQ(lyrics.GetHeight(), 150);
    EXPECT_TRUE(window->isVisible());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // The window type is Tool, not a normal window.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_NE(lyrics.GetHandle(), 0u);

    // Changing window flags hides a widget, so the window must come back visible after the
    // top-most hint is dropped.
    lyrics.SetTopmost(false);
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->isVisible());

    // nullopt keeps the current y and height, so only x and width change.
    lyrics.Move(10, std::nullopt, 400, std::nullopt);
    EXPECT_EQ(window->geometry(), QRect(10, work.top() + work.height() - 150, 400, 150));
}

TEST_F(LyricWindowTest, SecondCreateFailsAndDestroyKeepsTheSettings) {
    ASSERT_TRUE(lyrics.Create(300, 100));
    QWidget* first = lyrics.Window();
    // While a window exists, both a second Create and any Attach fail, and the first window stays.
    EXPECT_FALSE(lyrics.Create());
    QWidget other;
    EXPECT_FALSE(lyrics.Attach(&other));
    EXPECT_FALSE(lyrics.Attach(nullptr));
    EXPECT_EQ(lyrics.Window(), first);
    EXPECT_EQ(lyrics.GetWidth(), 300);

    // With -1 as the third argument the window ends up without a normal pen, as HasNormalPen shows
    // after the next Create.
    lyrics.SetNormalColors(Rgb(1, 2, 3), Rgb(4, 5, 6), -1, DesktopLyricWindow::kSolid);
    lyrics.SetFont("DejaVu Serif", 30);
    lyrics.Destroy();
    EXPECT_FALSE(lyrics.IsCreated());
    EXPECT_EQ(lyrics.GetHandle(), 0u);
    // Setting text with no window does nothing visible; the text is kept for the next window.
    lyrics.SetText("没有窗口也不出错");  // kept for the next window

    ASSERT_TRUE(lyrics.Create(300, 100));
    // Colours, pen and font set before Destroy carry over to the window made afterwards.
    EXPECT_EQ(lyrics.NormalColors()[0], 0xFF010203u);
    EXPECT_FALSE(lyrics.HasNormalPen());
    ASSERT_TRUE(lyrics.Font());
    EXPECT_EQ(QFontInfo(*lyrics.Font()).family(), QStringLiteral("DejaVu Serif"));
}

TEST_F(LyricWindowTest, DefaultsOfTheFirstInit) {
    ASSERT_TRUE(lyrics.Create(300, 100));
    ASSERT_TRUE(lyrics.Font());
    // The first Create sets these defaults: a bold 50-pixel font, a shadow offset by 2 pixels, a
    // pen, and green unsung and orange-to-yellow sung colours.
    EXPECT_EQ(lyrics.Font()->pixelSize(), 50);
    EXPECT_TRUE(lyrics.Font()->bold());
    EXPECT_TRUE(lyrics.HasShadow());
    EXPECT_EQ(lyrics.ShadowOffset(), 2);
    EXPECT_TRUE(lyrics.HasNormalPen());
    EXPECT_EQ(lyrics.NormalColors(), (std::array<std::uint32_t, 2>{0xFFE3FE00u, 0xFF33B100u}));
    EXPECT_EQ(lyrics.KaraokeColors(), (std::array<std::uint32_t, 2>{0xFFFE8314u, 0xFFFFFF00u}));

    // An alpha of 0 turns the shadow off, and a negative offset is stored as 0.
    lyrics.SetShadow(0, 0, 3);
    EXPECT_FALSE(lyrics.HasShadow());
    lyrics.SetShadow(0, 150, -4);
    EXPECT_FALSE(lyrics.HasShadow());
    EXPECT_EQ(lyrics.ShadowOffset(), 0);
}

TEST_F(LyricWindowTest, TheLineIsPaintedCentredInTheWindow) {
    ASSERT_TRUE(lyrics.Create(800, 150));
    // An empty font name still gives a usable font of the given size.
    lyrics.SetFont("", 40, true);
    lyrics.SetText("欢迎使用Zarvo音乐~~~\r\n");
    const QImage& canvas = lyrics.Canvas();
    ASSERT_EQ(canvas.size(), QSize(800, 150));
    const QRect box = PaintedBox(canvas);
    ASSERT_FALSE(box.isNull());
    // Centred both ways (the shadow adds two pixels right and down); the
    // line break at the end takes no room.
    EXPECT_NEAR(box.center().x(), 400, 6);
    // 75 is half the 150-pixel height. The slack allows for the shadow and the font's ascent and
    // descent.
    EXPECT_NEAR(box.center().y(), 75, 8);
    EXPECT_GT(box.width(), 250);
    EXPECT_LT(box.height(), 60);
    // The unsung text is the default green gradient.
    EXPECT_GT(PixelsNear(canvas, box, qRgb(100, 200, 0)) + PixelsNear(canvas, box, qRgb(200, 240, 0)), 100);

    // An empty line paints nothing, so the canvas is fully transparent.
    lyrics.SetText("");
    EXPECT_TRUE(PaintedBox(lyrics.Canvas()).isNull());
}

TEST_F(LyricWindowTest, KaraokeLayerCoversTheSungPart) {
    ASSERT_TRUE(lyrics.Create(600, 120));
    // With the shadow off and each layer one solid colour, red appears only where the sung layer
    // covers the text and blue only where it does not.
    lyrics.SetShadow(0, 0, 0);
    lyrics.SetNormalColors(Rgb(0, 0, 255), Rgb(0, 0, 255), -1, DesktopLyricWindow::kSolid);
    lyrics.SetKaraokeColors(Rgb(255, 0, 0), Rgb(255, 0, 0), -1, DesktopLyricWindow::kSolid);
    const std::string line = "一二三四五六七八";
    const QRect box = [&] {
        lyrics.SetText(line);
        return PaintedBox(lyrics.Canvas());
    }();
    // The two halves leave 4 pixels on each side of the centre, so an edge at exactly 50 percent
    // can land in neither.
    const QRect left(box.left(), box.top(), box.width() / 2 - 4, box.height());
    const QRect right(box.center().x() + 4, box.top(), box.right() - box.center().x() - 4, box.height());
    struct Case {
        int percent;
        int stored;
        bool redLeft;
        bool redRight;
    } cases[] = {{0, 0, false, false},
                 {-7, 0, false, false},
                 {50, 50, true, false},
                 {100, 100, true, true},
                 {250, 100, true, true}};
    for (const Case& c : cases) {
        lyrics.SetText(line, c.percent);
        EXPECT_EQ(lyrics.SungPercent(), c.stored);
        const QImage& canvas = lyrics.Canvas();
        EXPECT_EQ(PixelsNear(canvas, left, qRgb(255, 0, 0)) > 0, c.redLeft) << c.percent;
        EXPECT_EQ(PixelsNear(canvas, right, qRgb(255, 0, 0)) > 0, c.redRight) << c.percent;
        EXPECT_EQ(PixelsNear(canvas, right, qRgb(0, 0, 255)) > 0, !c.redRight) << c.percent;
    }
}

TEST_F(LyricWindowTest, BrushModesFillTopToBottom) {
    const std::array<std::uint32_t, 2> colours{0xFFFF0000u, 0xFF0000FFu};
    struct Case {
        int mode;
        QRgb top, middle, bottom;
    } cases[] = {
        {DesktopLyricWindow::kSolid, qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(255, 0, 0)},
        {DesktopLyricWindow::kGradient, qRgb(255, 0, 0), qRgb(128, 0, 127), qRgb(0, 0, 255)},
        {DesktopLyricWindow::kMirroredGradient, qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 0, 0)},
        {7, qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(255, 0, 0)},
    };
    for (const Case& c : cases) {
        // The brush spans rows 0..100 in a 101-row image, so row 100 is the gradient's far end. A
        // plain gradient there reaches the second colour and mid-way mixes to (128, 0, 127). The
        // mirrored one goes back to the first colour, and an unknown mode like 7 paints solid.
        QImage image(10, 101, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.fillRect(image.rect(), lyrics.CreateTextBrush(c.mode, colours, QRectF(0, 0, 10, 100)));
        painter.end();
        EXPECT_EQ(PixelsNear(image, QRect(5, 0, 1, 1), c.top), 1) << c.mode;
        EXPECT_EQ(PixelsNear(image, QRect(5, 50, 1, 1), c.middle), 1) << c.mode;
        EXPECT_EQ(PixelsNear(image, QRect(5, 100, 1, 1), c.bottom), 1) << c.mode;
    }
}

TEST_F(LyricWindowTest, ALongLineIsCutAtBothEdges) {
    ASSERT_TRUE(lyrics.Create(200, 100));
    lyrics.SetText("这是一行比窗口宽得多的歌词不会换行");
    const QImage& canvas = lyrics.Canvas();
    // Pixels within 3 pixels of both edges show that the line stays centred and runs past both
    // sides instead of wrapping.
    EXPECT_FALSE(PaintedBox(canvas, QRect(0, 0, 3, 100)).isNull());
    EXPECT_FALSE(PaintedBox(canvas, QRect(197, 0, 3, 100)).isNull());
    EXPECT_LT(PaintedBox(canvas).height(), 70);  // still one line
}

TEST_F(LyricWindowTest, WithoutACompositorTheWindowTakesTheShapeOfTheTextWithoutShadow) {
    ASSERT_TRUE(lyrics.Create(600, 120));
    lyrics.SetNormalColors(Rgb(0, 0, 255), Rgb(0, 0, 255), -1, DesktopLyricWindow::kSolid);
    lyrics.SetShadow(Rgb(255, 0, 0), 255, 6);
    lyrics.SetText("阴影");
    // Composited, the red shadow is painted and the window has no mask. The input region matches
    // the painted box, so the empty corner at (5, 5) takes no clicks.
    EXPECT_GT(PixelsNear(lyrics.Canvas(), lyrics.Canvas().rect(), qRgb(255, 0, 0)), 20);
    EXPECT_TRUE(lyrics.Window()->mask().isEmpty());
    // Composited, the window takes input only where it paints (shadow included).
    const std::optional<QRegion> input = desktop::InputRegionOf(lyrics.Window());
    ASSERT_TRUE(input);
    EXPECT_EQ(input->boundingRect(), PaintedBox(lyrics.Canvas()));
    EXPECT_FALSE(input->contains(QPoint(5, 5)));

    lyrics.SetCompositedOverride(false);
    lyrics.SetText("阴影");
    // Without a compositor the shadow is left out and the window is cut to a mask inside the
    // text's painted box. No input region is set, since it would cut into the mask.
    EXPECT_EQ(PixelsNear(lyrics.Canvas(), lyrics.Canvas().rect(), qRgb(255, 0, 0)), 0);
    const QRegion mask = lyrics.Window()->mask();
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_TRUE(PaintedBox(lyrics.Canvas()).contains(mask.boundingRect()));
    // The mask limits input by itself: a region left from the composited
    // desktop would cut into it.
    EXPECT_FALSE(desktop::InputRegionOf(lyrics.Window()));

    lyrics.SetText("");
    // An empty mask would mean no mask at all, so empty text gets a non-empty mask lying outside
    // the window, which hides the whole window.
    EXPECT_FALSE(lyrics.Window()->mask().isEmpty());
    EXPECT_FALSE(lyrics.Window()->rect().intersects(lyrics.Window()->mask().boundingRect()));
}

TEST_F(LyricWindowTest, AnAdoptedWindowShowsTheLine) {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->resize(400, 100);
    // Attach takes a window made elsewhere and reads its size. The grab shows the same painted box
    // as the canvas.
    ASSERT_TRUE(lyrics.Attach(window));
    EXPECT_EQ(lyrics.GetWidth(), 400);
    lyrics.SetText("歌词");
    const QImage shown = window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(PaintedBox(shown), PaintedBox(lyrics.Canvas()));
    EXPECT_FALSE(PaintedBox(shown).isNull());
    // The adopted widget is never deleted here because Destroy ends it.
    lyrics.Destroy();  // the object ends the window it adopted
}

TEST_F(LyricWindowTest, CloseIsRefusedWhileNoCloseIsOn) {
    ASSERT_TRUE(lyrics.Create(300, 100));
    lyrics.SetNoClose(true);
    EXPECT_FALSE(lyrics.Window()->close());
    EXPECT_TRUE(lyrics.IsCreated());
    lyrics.SetNoClose(false);
    EXPECT_TRUE(lyrics.Window()->close());
    // With no-close off, close goes through and the window is deleted later. Flushing the deferred
    // deletes makes the object see it gone, after which Create works again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(lyrics.IsCreated());
    EXPECT_TRUE(lyrics.Create(300, 100));
}

TEST_F(LyricWindowTest, ALeftPressDragsTheWindowWhileDragMoveIsOn) {
    ASSERT_TRUE(lyrics.Create(300, 100));
    QWidget* window = lyrics.Window();
    const QPoint start = window->pos();
    // Press, move and release at the same local point, shifted by "by". While drag-move is on, the
    // window follows the whole shift. Once it is off, the same drag leaves the window where it
    // was.
    auto drag = [window](QPoint by) {
        const QPointF local(20, 20);
        const QPointF global = window->mapToGlobal(local.toPoint());
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &press);
        QMouseEvent move(QEvent::MouseMove, local + by, global + by, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, local + by, global + by, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(window, &release);
    };
    drag(QPoint(40, -30));
    EXPECT_EQ(window->pos(), start + QPoint(40, -30));
    lyrics.SetDragMove(false);
    drag(QPoint(15, 15));
    EXPECT_EQ(window->pos(), start + QPoint(40, -30));
}

}  // namespace

TEST_F(LyricWindowTest, TheSameLineAgainIsNotRedrawnButAChangedSettingIs) {
    ASSERT_TRUE(lyrics.Create(300, 100));
    lyrics.SetText("歌词");
    // The canvas cache key stays the same when the same text and percent come again, so nothing is
    // redrawn. A new percent or a changed colour setting brings a new canvas even with the same
    // text.
    const qint64 first = lyrics.Canvas().cacheKey();
    lyrics.SetText("歌词");
    EXPECT_EQ(lyrics.Canvas().cacheKey(), first);
    lyrics.SetText("歌词", 50);
    const qint64 sung = lyrics.Canvas().cacheKey();
    EXPECT_NE(sung, first);
    lyrics.SetNormalColors(Rgb(0, 0, 255), Rgb(0, 0, 255), -1, DesktopLyricWindow::kSolid);
    lyrics.SetText("歌词", 50);
    EXPECT_NE(lyrics.Canvas().cacheKey(), sung);
    EXPECT_GT(PixelsNear(lyrics.Canvas(), lyrics.Canvas().rect(), qRgb(0, 0, 255)), 20);
}
