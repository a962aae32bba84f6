/*
 * Lets the user set the main window's label, highlight and progress bar colours, either from two
 * preset lists or from two custom colour panels, and choose or clear its background picture. At
 * most one window exists at a time, held in sWindow: OpenThemeWindow either brings that window
 * forward or builds a new one, binds its handlers and loads it. Each colour change writes gTheme,
 * repaints the main window through player::ApplyThemeColours and stores the colour as decimal text
 * in a setting. Swatches keep their colour in a property, so the panels' OK buttons read back what
 * the colour dialog chose. Selections made from code are silenced, so opening the window never
 * re-applies a preset.
 */
#include "windows/ThemeWindow.h"

#include "state/Globals.h"
#include "base/Files.h"
#include "desktop/WindowShadow.h"
#include "player/MainUnitNames.h"
#include "player/MainUnits.h"
#include "player/Settings.h"
#include "player/Startup.h"
#include "runtime/Colours.h"
#include "runtime/DesktopServices.h"
#include "runtime/Pictures.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"
#include "windows/DialogLook.h"

#include <QComboBox>
#include <QCursor>
#include <QPointer>
#include <QSignalBlocker>

#include <algorithm>
#include <string>

using runtime::EventArgs;
using runtime::Unit;
using runtime::UnitEvent;
using runtime::UnitKind;

namespace {

// Packs red into the low byte, green into the next and blue into bits 16 to 23, the integer form
// that gTheme, the swatches and the settings hold. For example, Rgb(0, 136, 255) is 136 * 256 +
// 255 * 65536, which is 16746496.
constexpr int Rgb(int red, int green, int blue) { return red | (green << 8) | (blue << 16); }

const QString kWindowName = QStringLiteral("ThemeWindow");
const QString kTitleLabel = QStringLiteral("标签1");  // the title; drags the window
const QString kMinimiseButton = QStringLiteral("最小化");
const QString kCloseButton = QStringLiteral("关闭");
const QString kThemePresetBox = QStringLiteral("组合框1");       // the theme presets
const QString kCustomTheme = QStringLiteral("透明标签2");        // opens the theme colour panel
const QString kThemeSwatch = QStringLiteral("标签2");            // the theme's highlight colour
const QString kBarPresetBox = QStringLiteral("组合框2");         // the progress bar presets
const QString kCustomBar = QStringLiteral("透明标签4");          // opens the bar colour panel
const QString kBarSwatch = QStringLiteral("标签3");              // the progress bar colour
const QString kChooseBackground = QStringLiteral("透明标签6");   // picks a background picture
const QString kClearBackground = QStringLiteral("透明标签7");    // back to no background picture
const QString kPreview = QStringLiteral("图片框1");              // preview of the background picture
const QString kWhiteTheme = QStringLiteral("按钮3");             // white text for dark backgrounds
const QString kThemePanel = QStringLiteral("分组框1");           // theme colour panel
const QString kLabelPicker = QStringLiteral("颜色选择器1");      // label colour
const QString kHighlightPicker = QStringLiteral("颜色选择器2");  // highlight colour
const QString kThemeOk = QStringLiteral("按钮4");
const QString kThemeCancel = QStringLiteral("按钮5");
const QString kBarPanel = QStringLiteral("分组框2");       // progress bar colour panel
const QString kBarPicker = QStringLiteral("颜色选择器3");  // bar colour
const QString kBarOk = QStringLiteral("按钮6");
const QString kBarCancel = QStringLiteral("按钮7");
// Each swatch and picker keeps its integer colour under this property. ThemeSwatchColour reads it
// back, and a panel's OK button takes its colours from there, not from the painted background.
const char* const kColourProperty = "colourRef";

// A QPointer clears itself when the self-deleting window is destroyed, so every `if (sWindow)`
// check skips work on a window that is already closed.
QPointer<runtime::UnitWindow> sWindow;

QString Art(const char* name) { return QStringLiteral(":/zarvo/") + QLatin1String(name) + QStringLiteral(".svg"); }

// Both steps are needed. The property is the value that later code reads back, while the style
// sheet only paints it as a #rrggbb background. Nothing happens when the window is closed or the
// unit is missing.
void SetSwatch(const QString& unit, int colourRef) {
    QWidget* swatch = sWindow ? sWindow->Widget(unit) : nullptr;
    if (swatch == nullptr) return;
    swatch->setProperty(kColourProperty, colourRef);
    swatch->setStyleSheet(QStringLiteral("background: %1;").arg(runtime::FromColorRef(colourRef).name()));
}

// The colour is stored as decimal text; for example, the default highlight blue is written as
// "16746496".
void WriteColour(player::SettingKey key, int colourRef) { player::WriteSetting(key, std::to_string(colourRef)); }

// The colours as they stand, on every themed unit of the main window.
void ShowThemeOnMainWindow() {
    // Does nothing when player::MainUnits gives no window.
    if (runtime::UnitWindow* main = player::MainUnits()) player::ApplyThemeColours(*main);
}

// Both panels start at 112,80 over other units, so an opened panel is raised to sit on top, and
// the one opened last covers the other. Hiding a panel never raises it.
void ShowPanel(const QString& panel, bool visible) {
    if (!sWindow) return;
    sWindow->SetUnitVisible(panel, visible);
    if (QWidget* box = sWindow->Widget(panel); box && visible) box->raise();
}

// Shows item `index` of the list, none for -1 (colours no preset gives).
void Select(const QString& list, int index) {
    // Without the blocker, setting the index would fire Changed and run OnThemePresetChosen or
    // OnBarColourPreset, which would rewrite and save the colours.
    if (auto* combo = sWindow ? sWindow->Get<QComboBox>(list) : nullptr) {
        // Selecting from code applies nothing: opening the window keeps the theme.
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(index);
    }
}

// The preset whose colours are the ones in use, -1 for none.
int ThemePresetInUse() {
    // A preset matches only when both its label and highlight colours equal those in use, and the
    // first match wins. For example, black labels with Rgb(255, 0, 0) give 1, while white labels
    // after OnThemeWhite match no preset and give -1.
    for (size_t i = 0; i < kThemePresets.size(); ++i)
        if (kThemePresets[i].labelColour == gTheme.labelColour &&
            kThemePresets[i].highlightColour == gTheme.highlightColour)
            return static_cast<int>(i);
    return -1;
}

// Gives the index of the first preset equal to the bar colour, or -1; an unchanged bar in 哔哩粉
// gives 2.
int BarPresetInUse() {
    const auto found = std::find(kBarPresetColours.begin(), kBarPresetColours.end(), gTheme.barColour);
    return found == kBarPresetColours.end() ? -1 : static_cast<int>(found - kBarPresetColours.begin());
}

// Joins the entries with newlines to form a combo box's item text. An entry that has an `item`
// member contributes that member, and any other entry is itself the text. Items keep array order,
// so a list index is the array index that the preset handlers use.
QString Items(const auto& items) {
    QStringList list;
    for (const auto& item : items) {
        if constexpr (requires { item.item; })
            list << QString::fromUtf8(item.item);
        else
            list << QString::fromUtf8(item);
    }
    return list.join(QLatin1Char('\n'));
}

void DestroyWindow() { CloseAndForget(sWindow); }

}  // namespace

// Entry i is item i of 组合框1, and ThemePresetInUse and OnThemePresetChosen index this array
// directly.
const std::array<ThemePreset, 7> kThemePresets = {{
    {"默认（知乎蓝）", Rgb(0, 0, 0), Rgb(0, 136, 255)},
    {"姨妈红", Rgb(0, 0, 0), Rgb(255, 0, 0)},
    {"哔哩粉", Rgb(0, 0, 0), Rgb(255, 128, 192)},
    {"高端黑", Rgb(128, 128, 128), Rgb(0, 0, 0)},
    {"伊藤橙", Rgb(0, 0, 0), Rgb(255, 128, 0)},
    {"基佬紫", Rgb(0, 0, 0), Rgb(144, 0, 255)},
    {"原谅绿", Rgb(0, 0, 0), Rgb(128, 224, 0)},
}};

// Runs parallel to kBarPresetColours: text i names colour i, so the two arrays must keep the same
// length and order.
const std::array<const char*, 7> kBarPresetItems = {"知乎蓝", "姨妈红", "哔哩粉（默认）", "高端黑",
                                                    "伊藤橙", "基佬紫", "原谅绿"};
const std::array<int, 7> kBarPresetColours = {Rgb(0, 136, 255), Rgb(255, 0, 0),   Rgb(255, 128, 192), Rgb(0, 0, 0),
                                              Rgb(255, 128, 0), Rgb(144, 0, 255), Rgb(128, 224, 0)};

// Positions are in pixels. Units placed with In() are measured from their group box, and the two
// group boxes are hidden until their links open them.
runtime::WindowSpec ThemeWindowSpec() {
    using K = UnitKind;
    runtime::WindowSpec spec;
    spec.name = kWindowName;
    spec.title = QStringLiteral("Zarvo主题");
    spec.width = 488;
    spec.height = 312;
    spec.frameless = true;
    spec.background = QColor(0xff, 0xff, 0xff);
    spec.styleSheet = DialogStyle(kWindowName);
    auto& u = spec.units;
    u.push_back(Unit(K::Label, kTitleLabel, 0, 0, 400, 32, QStringLiteral("   Zarvo主题")).Class("title"));
    u.push_back(Unit(K::Label, QStringLiteral("标题右"), 400, 0, 88, 32).Class("title"));
    u.push_back(Unit(K::ImageButton, kMinimiseButton, 398, 0, 46, 32, QStringLiteral("最小化"))
                    .Picture(Art("minimise"), Art("minimise-hover")));
    u.push_back(Unit(K::ImageButton, kCloseButton, 442, 0, 46, 32, QStringLiteral("关闭"))
                    .Picture(Art("close"), Art("close-hover")));

    u.push_back(Unit(K::TransparentLabel, QStringLiteral("透明标签1"), 24, 48, 84, 20, QStringLiteral("主题风格：")));
    // Items turns the preset names into the list's entries, in array order.
    u.push_back(Unit(K::ComboBox, kThemePresetBox, 109, 51, 147, 20, Items(kThemePresets)));
    u.push_back(
        Unit(K::TransparentLabel, kCustomTheme, 285, 44, 51, 32, QStringLiteral("自定义")).Class("link").Hand());
    u.push_back(Unit(K::Label, kThemeSwatch, 344, 48, 24, 24).Class("swatch"));
    u.push_back(Unit(K::TransparentLabel, QStringLiteral("透明标签3"), 9, 88, 100, 20, QStringLiteral("进度条风格：")));
    u.push_back(Unit(K::ComboBox, kBarPresetBox, 109, 88, 147, 20, Items(kBarPresetItems)));
    u.push_back(Unit(K::TransparentLabel, kCustomBar, 285, 81, 51, 32, QStringLiteral("自定义")).Class("link").Hand());
    u.push_back(Unit(K::Label, kBarSwatch, 344, 85, 24, 24).Class("swatch"));
    u.push_back(
        Unit(K::TransparentLabel, QStringLiteral("透明标签5"), 9, 128, 100, 24, QStringLiteral("主界面背景：")));
    u.push_back(
        Unit(K::TransparentLabel, kChooseBackground, 112, 124, 64, 32, QStringLiteral("自定义")).Class("link").Hand());
    u.push_back(
        Unit(K::TransparentLabel, kClearBackground, 184, 124, 72, 32, QStringLiteral("恢复默认")).Class("link").Hand());
    u.push_back(Unit(K::PictureBox, kPreview, 16, 168, 224, 136).Back(QColor(0xfd, 0xf2, 0xf8)));
    // A push button does not wrap its text: the caption is broken into three
    // lines that fit its 80 x 56 pixels.
    u.push_back(Unit(K::Button, kWhiteTheme, 272, 208, 80, 56, QStringLiteral("如果你选择的\n是暗色背景请\n点下这个"))
                    .Class("small"));
    u.push_back(Unit(K::TransparentLabel, QStringLiteral("透明标签8"), 376, 184, 104, 104,
                     QStringLiteral("不建议选择太大分辨率的图片900*600最佳，最好不要超过1920*1080"))
                    .Multiline()
                    .Class("hint"));

    // The custom colour panels, hidden until their links open them. Each
    // colour picker is a swatch that opens the colour dialog.
    u.push_back(Unit(K::GroupBox, kThemePanel, 112, 80, 256, 184).Hidden());
    u.push_back(Unit(K::TransparentLabel, QStringLiteral("默认颜色"), 24, 30, 90, 24, QStringLiteral("默认颜色："))
                    .In(kThemePanel));
    u.push_back(Unit(K::Label, kLabelPicker, 120, 30, 72, 24).Class("swatch").Hand().In(kThemePanel));
    u.push_back(Unit(K::TransparentLabel, QStringLiteral("点燃颜色"), 24, 76, 90, 24, QStringLiteral("点燃颜色："))
                    .In(kThemePanel));
    u.push_back(Unit(K::Label, kHighlightPicker, 120, 76, 72, 24).Class("swatch").Hand().In(kThemePanel));
    u.push_back(Unit(K::Button, kThemeOk, 40, 136, 76, 28, QStringLiteral("确定")).Class("primary").In(kThemePanel));
    u.push_back(Unit(K::Button, kThemeCancel, 140, 136, 76, 28, QStringLiteral("取消")).In(kThemePanel));

    // Shares its top-left corner with the theme panel; ShowPanel raises whichever panel opens
    // last.
    u.push_back(Unit(K::GroupBox, kBarPanel, 112, 80, 264, 144).Hidden());
    u.push_back(
        Unit(K::TransparentLabel, QStringLiteral("颜色"), 24, 36, 90, 24, QStringLiteral("颜色：")).In(kBarPanel));
    u.push_back(Unit(K::Label, kBarPicker, 120, 36, 72, 24).Class("swatch").Hand().In(kBarPanel));
    u.push_back(Unit(K::Button, kBarOk, 40, 96, 76, 28, QStringLiteral("确定")).Class("primary").In(kBarPanel));
    u.push_back(Unit(K::Button, kBarCancel, 148, 96, 76, 28, QStringLiteral("取消")).In(kBarPanel));
    return spec;
}

// sWindow is set before Load, so any handler that runs while the window loads, including
// OnThemeWindowCreated, already finds the window through sWindow.
runtime::UnitWindow* OpenThemeWindow() {
    if (sWindow) {
        BringForward(*sWindow);
        return sWindow;
    }
    auto* window = new runtime::UnitWindow(ThemeWindowSpec());
    sWindow = window;
    // Adapts a handler that takes no arguments to the event callback by dropping the event
    // arguments.
    auto on = [window](const QString& unit, UnitEvent event, void (*handler)()) {
        window->On(unit, event, [handler](const EventArgs&) { handler(); });
    };
    window->On(kWindowName, UnitEvent::Created, [](const EventArgs&) { OnThemeWindowCreated(); });
    // args.index is the newly selected row, which may be -1 when the list is cleared; the handlers
    // ignore that value.
    window->On(kThemePresetBox, UnitEvent::Changed, [](const EventArgs& args) { OnThemePresetChosen(args.index); });
    window->On(kBarPresetBox, UnitEvent::Changed, [](const EventArgs& args) { OnBarColourPreset(args.index); });
    on(kCustomTheme, UnitEvent::LeftDown, &OnShowColourPanel);
    on(kCustomBar, UnitEvent::LeftDown, &OnShowBarColourPanel);
    on(kThemeOk, UnitEvent::Click, &OnCustomThemeColours);
    on(kThemeCancel, UnitEvent::Click, &OnHideColourPanel);
    on(kBarOk, UnitEvent::Click, &OnCustomBarColour);
    on(kBarCancel, UnitEvent::Click, &OnHideBarColourPanel);
    on(kWhiteTheme, UnitEvent::Click, &OnThemeWhite);
    on(kChooseBackground, UnitEvent::LeftDown, &OnChooseBackgroundPicture);
    on(kClearBackground, UnitEvent::LeftDown, &OnClearBackgroundPicture);
    on(kTitleLabel, UnitEvent::LeftDown, &OnThemeTitleDrag);
    on(kMinimiseButton, UnitEvent::Click, &OnThemeMinimise);
    on(kCloseButton, UnitEvent::Click, &OnThemeClose);
    // Each binding captures its own picker name, so OnPickColour knows which swatch to read and
    // repaint.
    for (const QString& picker : {kLabelPicker, kHighlightPicker, kBarPicker})
        window->On(picker, UnitEvent::LeftDown, [picker](const EventArgs&) { OnPickColour(picker); });
    // Closing the window deletes it, which clears sWindow, so the next OpenThemeWindow builds a
    // new window.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->Load();
    return sWindow;
}

runtime::UnitWindow* CurrentThemeWindow() { return sWindow.data(); }

// Gives 0, which is black, when the window or unit is missing or the property was never set,
// because toInt of an empty property yields 0.
int ThemeSwatchColour(const QString& unit) {
    QWidget* swatch = sWindow ? sWindow->Widget(unit) : nullptr;
    return swatch ? swatch->property(kColourProperty).toInt() : 0;
}

// Builds the window's starting state from gTheme and the stored picture path. The preview is
// filled only when a path is stored; otherwise it keeps its plain back colour.
void OnThemeWindowCreated() {
    desktop::AttachWindowShadow(sWindow);
    // The lists show the colours in use (the bar's default is 哔哩粉), or
    // nothing for colours of the user's own.
    Select(kThemePresetBox, ThemePresetInUse());
    Select(kBarPresetBox, BarPresetInUse());
    SetSwatch(kThemeSwatch, gTheme.highlightColour);
    SetSwatch(kBarSwatch, gTheme.barColour);
    SetSwatch(kLabelPicker, gTheme.labelColour);
    SetSwatch(kHighlightPicker, gTheme.highlightColour);
    SetSwatch(kBarPicker, gTheme.barColour);
    const std::string picture = player::ReadSetting(player::kThemePicture);
    auto* preview = sWindow ? sWindow->Get<runtime::PictureBox>(kPreview) : nullptr;
    if (preview && !picture.empty()) {
        const std::string bytes = base::ReadWholeFile(picture);
        preview->SetPicture(
            runtime::PictureFromBytes(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), preview->size()));
    }
}

// Repaints the theme swatch and the main window, then stores both colours. The label colour has no
// swatch outside the panel, so only the highlight swatch is updated here.
void ApplyAndSaveThemeColours() {
    SetSwatch(kThemeSwatch, gTheme.highlightColour);
    ShowThemeOnMainWindow();
    WriteColour(player::kThemeDefaultColor, gTheme.labelColour);
    WriteColour(player::kThemeIgniteColors, gTheme.highlightColour);
}

// Ignores -1, meaning nothing is selected, and any index past the presets, so gTheme and the
// settings stay as they are.
void OnThemePresetChosen(int index) {
    if (index < 0 || static_cast<size_t>(index) >= kThemePresets.size()) return;
    gTheme.labelColour = kThemePresets[static_cast<size_t>(index)].labelColour;
    gTheme.highlightColour = kThemePresets[static_cast<size_t>(index)].highlightColour;
    ApplyAndSaveThemeColours();
}

void OnBarColourPreset(int index) {
    if (index < 0 || static_cast<size_t>(index) >= kBarPresetColours.size()) return;
    gTheme.barColour = kBarPresetColours[static_cast<size_t>(index)];
    ShowThemeOnMainWindow();
    WriteColour(player::kThemeBarColor, gTheme.barColour);
    // The swatch follows the bar, whichever way its colour was chosen.
    SetSwatch(kBarSwatch, gTheme.barColour);
}

void OnShowColourPanel() { ShowPanel(kThemePanel, true); }

void OnShowBarColourPanel() { ShowPanel(kBarPanel, true); }

void OnHideColourPanel() { ShowPanel(kThemePanel, false); }

void OnHideBarColourPanel() { ShowPanel(kBarPanel, false); }

// Opens the dialog at the swatch's current colour. Cancelling leaves the swatch unchanged, and
// gTheme changes only when the panel's OK button is pressed. The panel's Cancel button merely
// hides the panel, so a picked colour stays in its swatch for the next opening.
void OnPickColour(const QString& picker) {
    if (!sWindow) return;
    const QColor current = runtime::FromColorRef(ThemeSwatchColour(picker));
    if (std::optional<QColor> chosen = runtime::Desktop().ChooseColour(sWindow, current))
        SetSwatch(picker, runtime::ToColorRef(*chosen));
}

// Takes both colours from the panel's pickers, which OnThemeWindowCreated or OnPickColour painted,
// then applies them, saves them and closes the panel.
void OnCustomThemeColours() {
    gTheme.labelColour = ThemeSwatchColour(kLabelPicker);
    gTheme.highlightColour = ThemeSwatchColour(kHighlightPicker);
    ApplyAndSaveThemeColours();
    OnHideColourPanel();
}

// Like the theme panel's OK button, but for the bar alone. The bar swatch is repainted last, after
// the panel hides.
void OnCustomBarColour() {
    gTheme.barColour = ThemeSwatchColour(kBarPicker);
    WriteColour(player::kThemeBarColor, gTheme.barColour);
    ShowThemeOnMainWindow();
    OnHideBarColourPanel();
    SetSwatch(kBarSwatch, gTheme.barColour);
}

// Only the label colour changes to white; the highlight colour stays, so the theme list shows no
// preset the next time the window opens.
void OnThemeWhite() {
    gTheme.labelColour = Rgb(255, 255, 255);
    ApplyAndSaveThemeColours();
}

// The bytes are decoded once at the preview's size to test them. A picture that cannot be decoded
// shows a message and leaves the stored setting and the main window untouched. Otherwise the path,
// not the bytes, is stored, and the same bytes are decoded again at the main background's size.
void OnChooseBackgroundPicture() {
    if (!sWindow) return;
    const std::vector<std::string> files = runtime::Desktop().OpenFiles(
        sWindow, QStringLiteral("选择背景图片"), QStringLiteral("图片文件 (*.jpg *.jpeg *.png *.bmp *.gif)"));
    if (files.empty()) return;
    const std::string& path = files.front();
    const std::string bytes = base::ReadWholeFile(path);
    const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    auto* preview = sWindow->Get<runtime::PictureBox>(kPreview);
    const QPixmap picture = runtime::PictureFromBytes(data, preview ? preview->size() : QSize());
    if (picture.isNull()) {
        runtime::Desktop().MessageBox(sWindow, QStringLiteral("不支持的图片格式!"), QStringLiteral("提示："),
                                      runtime::MessageButtons::Ok, runtime::MessageIcon::Error);
        return;
    }
    if (preview) preview->SetPicture(picture);
    player::WriteSetting(player::kThemePicture, path);
    runtime::UnitWindow* main = player::MainUnits();
    if (auto* background = main ? main->Get<runtime::PictureBox>(player::kBackgroundPicture) : nullptr)
        background->SetPicture(runtime::PictureFromBytes(data, background->size()));
}

// Stores an empty path, which is what OnThemeWindowCreated treats as no picture. It then clears
// the main background and re-applies and stores the current colours.
void OnClearBackgroundPicture() {
    player::WriteSetting(player::kThemePicture, "");
    runtime::UnitWindow* main = player::MainUnits();
    if (auto* background = main ? main->Get<runtime::PictureBox>(player::kBackgroundPicture) : nullptr)
        background->SetPicture(QPixmap());
    ApplyAndSaveThemeColours();
}

// The drag starts from the pointer's position on the screen at the moment of the press.
void OnThemeTitleDrag() {
    if (sWindow) sWindow->BeginWindowDrag(QCursor::pos());
}

void OnThemeMinimise() {
    if (sWindow) sWindow->showMinimized();
}

void OnThemeClose() { DestroyWindow(); }
