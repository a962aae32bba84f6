// Unit kinds that Qt has no ready widget for: image buttons with three
// pictures, picture boxes, drawing boards, the page stack of a tab control,
// the HTML view stand-in and timers where an interval of 0 means stopped.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <atomic>

namespace runtime {

// A button drawn from a normal, a hover and a pressed picture. Missing hover
// and pressed pictures fall back to the normal one.
class ImageButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ImageButton(QWidget* parent = nullptr);
    void SetPictures(const QPixmap& normal, const QPixmap& hover = {}, const QPixmap& pressed = {});
    void SetNormalPicture(const QPixmap& normal);
    void SetHoverPicture(const QPixmap& hover);
    void SetPressedPicture(const QPixmap& pressed);
    const QPixmap& NormalPicture() const { return normal_; }
    const QPixmap& HoverPicture() const { return hover_; }
    const QPixmap& PressedPicture() const { return pressed_; }
    // Fill colour drawn under the pictures (fills such as the volume bar).
    void SetFillColour(const QColor& colour) {
        fill_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QPixmap normal_, hover_, pressed_;
    QColor fill_;
    bool hovered_ = false;
};

// A picture stretched over the box (or centred), over an optional background colour.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    void SetPicture(const QPixmap& picture);
    const QPixmap& Picture() const { return picture_; }
    void SetBackground(const QColor& colour);
    QColor Background() const { return background_; }
    // Centred: the picture keeps its size (shrunk to fit when larger).
    void SetCentred(bool centred) {
        centred_ = centred;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap picture_;
    QColor background_;
    bool centred_ = false;
};

// A drawing board paints into its own image; the widget shows that image.
// Before each repaint it raises Paint so a handler can draw first.
class DrawingBoard : public QWidget {
    Q_OBJECT
public:
    explicit DrawingBoard(QWidget* parent = nullptr);
    QImage& Canvas() { return canvas_; }
    const QImage& Canvas() const { return canvas_; }
    void SetBackgroundPicture(const QPixmap& picture);
    const QPixmap& BackgroundPicture() const { return background_; }
    // Clears the canvas to the background picture (transparent where there is none).
    void Clear();
    // Puts `area` of an opaque board's canvas on screen at once, through the
    // window's backing store, without a repaint: no paint event, no Paint
    // raised. For a board redrawn many times a second, where Qt's repaint
    // costs far more than the pixels. Returns false (nothing done) where the
    // pixels cannot simply be copied: the board not opaque, hidden or
    // covered by a sibling, a scaled display, an unknown pixel format. The
    // caller then repaints.
    bool ShowNow(const QRect& area);

signals:
    void aboutToPaint();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QImage canvas_;
    QPixmap background_;
};

// The pages of a tab control; pages are switched from code (the page labels
// above it), so there is no tab bar.
class TabControl : public QStackedWidget {
    Q_OBJECT
public:
    explicit TabControl(QWidget* parent = nullptr);
    QWidget* Page(int index);
    // Adds empty pages until `count` exist.
    void EnsurePages(int count);
};

// Stand-in for an embedded browser: keeps the address it was sent to and
// offers to open it in the user's browser.
class HtmlView : public QWidget {
    Q_OBJECT
public:
    explicit HtmlView(QWidget* parent = nullptr);
    void Navigate(const QString& address);
    QString Address() const { return address_; }

private:
    QString address_;
    QLabel* hint_;
};

// A timer whose interval is its state: 0 = stopped, anything else runs it
// with that period. Setting the interval from a worker thread is handed to
// the timer's own thread, since Qt timers only start and stop there.
class UnitTimer : public QObject {
    Q_OBJECT
public:
    explicit UnitTimer(QObject* parent = nullptr);
    void SetInterval(int ms);
    int Interval() const { return interval_.load(); }
    bool IsRunning() const { return interval_.load() > 0; }

signals:
    void tick();

private:
    void Apply();
    QTimer timer_;
    std::atomic<int> interval_{0};
};

}  // namespace runtime
