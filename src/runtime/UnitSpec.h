// One row of a window's unit table: kind, name, geometry, caption and the
// few kind-specific settings a unit needs when it is built.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

namespace runtime {

enum class UnitKind {
    Label,
    TransparentLabel,
    Button,
    ImageButton,
    PictureBox,
    DrawingBoard,
    EditBox,
    ComboBox,
    CheckBox,
    RadioButton,
    HScrollBar,
    VScrollBar,
    ProgressBar,
    TrackBar,
    TabControl,
    ListView,
    Timer,
    GroupBox,
    HtmlView,
    DropTarget,
};

struct ListColumn {
    QString title;
    int width = 80;  // 0 hides the column
    bool alignRight = false;
};

// Built with the chained setters, e.g.
//   Unit(UnitKind::Label, "歌曲名标签", 92, 505, 250, 22, "Zarvo音乐").Font(13, true)
struct UnitSpec {
    UnitKind kind = UnitKind::Label;
    QString name;
    int x = 0, y = 0, w = 0, h = 0;
    QString text;  // caption; combo box items separated by "\n"; tab page captions too
    bool visible = true;
    QString parent;   // container unit (tab control or group box); empty = the window
    int page = 0;     // page of a tab-control parent
    QString picture;  // normal picture (resource or file path)
    QString hoverPicture;
    QString pressedPicture;
    QColor textColour;   // invalid = the window's style
    QColor background;   // invalid = transparent / the style's
    int fontPixels = 0;  // 0 = the window's font
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    int interval = 0;  // timers: ms, 0 = stopped
    int minimum = 0, maximum = 100;
    bool multiline = false;
    bool readOnly = false;
    bool checked = false;
    bool centred = false;  // picture boxes: picture at its own size, centred, instead of stretched
    bool hand = false;     // pointing-hand cursor: the unit acts as a link or button
    QString hint;          // edit boxes and list views: grey text shown while empty
    QString styleClass;    // optional style-sheet class of the unit
    std::vector<ListColumn> columns;

    UnitSpec& Hidden() {
        visible = false;
        return *this;
    }
    UnitSpec& In(const QString& container, int pageIndex = 0) {
        parent = container;
        page = pageIndex;
        return *this;
    }
    UnitSpec& Picture(const QString& normal, const QString& hover = {}, const QString& pressed = {}) {
        picture = normal;
        hoverPicture = hover;
        pressedPicture = pressed;
        return *this;
    }
    UnitSpec& Colour(QColor c) {
        textColour = c;
        return *this;
    }
    UnitSpec& Back(QColor c) {
        background = c;
        return *this;
    }
    UnitSpec& Font(int pixels, bool isBold = false) {
        fontPixels = pixels;
        bold = isBold;
        return *this;
    }
    UnitSpec& Align(Qt::Alignment a) {
        align = a;
        return *this;
    }
    UnitSpec& Interval(int ms) {
        interval = ms;
        return *this;
    }
    UnitSpec& Range(int lo, int hi) {
        minimum = lo;
        maximum = hi;
        return *this;
    }
    UnitSpec& Multiline() {
        multiline = true;
        return *this;
    }
    UnitSpec& ReadOnly() {
        readOnly = true;
        return *this;
    }
    UnitSpec& Checked() {
        checked = true;
        return *this;
    }
    UnitSpec& Centred() {
        centred = true;
        return *this;
    }
    UnitSpec& Hand() {
        hand = true;
        return *this;
    }
    UnitSpec& Class(const QString& c) {
        styleClass = c;
        return *this;
    }
    UnitSpec& Hint(const QString& h) {
        hint = h;
        return *this;
    }
    UnitSpec& Columns(std::vector<ListColumn> cols) {
        columns = std::move(cols);
        return *this;
    }
};

inline UnitSpec Unit(UnitKind kind, const QString& name, int x = 0, int y = 0, int w = 0, int h = 0,
                     const QString& text = {}) {
    UnitSpec u;
    u.kind = kind;
    u.name = name;
    u.x = x;
    u.y = y;
    u.w = w;
    u.h = h;
    u.text = text;
    return u;
}

struct MenuItemSpec {
    QString name;  // empty = separator
    QString caption;
    bool checkable = false;
    bool checked = false;
};

struct MenuSpec {
    QString name;
    std::vector<MenuItemSpec> items;
};

struct WindowSpec {
    QString name;  // object name, also the name window events are raised under
    QString title;
    int width = 0, height = 0;
    int left = -1, top = -1;  // -1: centred on the screen
    bool frameless = false;
    bool alwaysOnTop = false;
    bool toolWindow = false;    // no button of its own in the task bar
    bool translucent = false;   // transparent where nothing is painted (needs a compositor)
    QColor background;          // painted under the units; invalid = the style's
    QString backgroundPicture;  // stretched over the window, above the background colour
    QString styleSheet;
    std::vector<UnitSpec> units;
    std::vector<MenuSpec> menus;
};

}  // namespace runtime
