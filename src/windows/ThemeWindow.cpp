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

#include <string>

using runtime::EventArgs;
using runtime::Unit;
using runtime::UnitEvent;
using runtime::UnitKind;

namespace {

constexpr int Rgb(int red, int green, int blue)
{
    return red | (green << 8) | (blue << 16);
}

const QString kWindowName = QStringLiteral("ThemeWindow");
const char* const kColourProperty = "colourRef";

QPointer<runtime::UnitWindow> sWindow;

QString Name(const char* unit)
{
    return QString::fromUtf8(unit);
}

QString Art(const char* name)
{
    return QStringLiteral(":/zarvo/") + QLatin1String(name) + QStringLiteral(".svg");
}

void SetSwatch(const char* unit, int colourRef)
{
    QWidget* swatch = sWindow ? sWindow->Widget(Name(unit)) : nullptr;
    if (swatch == nullptr)
        return;
    swatch->setProperty(kColourProperty, colourRef);
    swatch->setStyleSheet(QStringLiteral("background: %1;").arg(runtime::FromColorRef(colourRef).name()));
}

void WriteColour(player::SettingKey key, int colourRef)
{
    player::WriteSetting(key, std::to_string(colourRef));
}

// The colours as they stand, on every themed unit of the main window.
void ShowThemeOnMainWindow()
{
    if (runtime::UnitWindow* main = player::MainUnits())
        player::ApplyThemeColours(*main);
}

void ShowPanel(const char* panel, bool visible)
{
    if (!sWindow)
        return;
    sWindow->SetUnitVisible(Name(panel), visible);
    if (QWidget* box = sWindow->Widget(Name(panel)); box && visible)
        box->raise();
}

void SelectFirst(const char* list)
{
    if (auto* combo = sWindow ? sWindow->Get<QComboBox>(Name(list)) : nullptr) {
        // Selecting from code applies nothing: opening the window keeps the theme.
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(0);
    }
}

QString Items(const auto& items)
{
    QStringList list;
    for (const auto& item : items) {
        if constexpr (requires { item.item; })
            list << QString::fromUtf8(item.item);
        else
            list << QString::fromUtf8(item);
    }
    return list.join(QLatin1Char('\n'));
}

void DestroyWindow()
{
    CloseAndForget(sWindow);
}

}  // namespace

const std::array<ThemePreset, 7> kThemePresets = {{
    {"默认（知乎蓝）", Rgb(0, 0, 0), Rgb(0, 136, 255)},
    {"姨妈红", Rgb(0, 0, 0), Rgb(255, 0, 0)},
    {"哔哩粉", Rgb(0, 0, 0), Rgb(255, 128, 192)},
    {"高端黑", Rgb(128, 128, 128), Rgb(0, 0, 0)},
    {"伊藤橙", Rgb(0, 0, 0), Rgb(255, 128, 0)},
    {"基佬紫", Rgb(0, 0, 0), Rgb(144, 0, 255)},
    {"原谅绿", Rgb(0, 0, 0), Rgb(128, 224, 0)},
}};

const std::array<const char*, 7> kBarPresetItems = {"知乎蓝", "姨妈红", "哔哩粉（默认）", "高端黑",
                                                    "伊藤橙", "基佬紫", "原谅绿"};
const std::array<int, 7> kBarPresetColours = {Rgb(0, 136, 255), Rgb(255, 0, 0),   Rgb(255, 128, 192), Rgb(0, 0, 0),
                                              Rgb(255, 128, 0), Rgb(144, 0, 255), Rgb(128, 224, 0)};

runtime::WindowSpec ThemeWindowSpec()
{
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
    u.push_back(Unit(K::Label, QStringLiteral("标签1"), 0, 0, 400, 32, QStringLiteral("   Zarvo主题")).Class("title"));
    u.push_back(Unit(K::Label, QStringLiteral("标题右"), 400, 0, 88, 32).Class("title"));
    u.push_back(Unit(K::ImageButton, QStringLiteral("最小化"), 398, 0, 46, 32, QStringLiteral("最小化"))
                    .Picture(Art("minimise"), Art("minimise-hover")));
    u.push_back(Unit(K::ImageButton, QStringLiteral("关闭"), 442, 0, 46, 32, QStringLiteral("关闭"))
                    .Picture(Art("close"), Art("close-hover")));

    u.push_back(Unit(K::TransparentLabel, QStringLiteral("透明标签1"), 24, 48, 84, 20, QStringLiteral("主题风格：")));
    u.push_back(Unit(K::ComboBox, QStringLiteral("组合框1"), 109, 51, 147, 20, Items(kThemePresets)));
    u.push_back(Unit(K::TransparentLabel, QStringLiteral("透明标签2"), 285, 44, 51, 32, QStringLiteral("自定义"))
                    .Class("link").Hand());
    u.push_back(Unit(K::Label, QStringLiteral("标签2"), 344, 48, 24, 24).Class("swatch"));
    u.push_back(Unit(K::TransparentLabel, QStringLiteral("透明标签3"), 9, 88, 100, 20, QStringLiteral("进度条风格：")));
    u.push_back(Unit(K::ComboBox, QStringLiteral("组合框2"), 109, 88, 147, 20, Items(kBarPresetItems)));
    u.push_back(Unit(K::TransparentLabel, QStringLiteral("透明标签4"), 285, 81, 51, 32, QStringLiteral("自定义"))
                    .Class("link").Hand());
    u.push_back(Unit(K::Label, QStringLiteral("标签3"), 344, 85, 24, 24).Class("swatch"));
    u.push_back(Unit(K::TransparentLabel, QStringLiteral("透明标签5"), 9, 128, 100, 24, QStringLiteral("主界面背景：")));
    u.push_back(Unit(K::TransparentLabel, QStringLiteral("透明标签6"), 112, 124, 64, 32, QStringLiteral("自定义"))
                    .Class("link").Hand());
    u.push_back(Unit(K::TransparentLabel, QStringLiteral("透明标签7"), 184, 124, 72, 32, QStringLiteral("恢复默认"))
                    .Class("link").Hand());
    u.push_back(Unit(K::PictureBox, QStringLiteral("图片框1"), 16, 168, 224, 136).Back(QColor(0xfd, 0xf2, 0xf8)));
    // A push button does not wrap its text: the caption is broken into three
    // lines that fit its 80 x 56 pixels.
    u.push_back(Unit(K::Button, QStringLiteral("按钮3"), 272, 208, 80, 56,
                     QStringLiteral("如果你选择的\n是暗色背景请\n点下这个"))
                    .Class("small"));
    u.push_back(Unit(K::TransparentLabel, QStringLiteral("透明标签8"), 376, 184, 104, 104,
                     QStringLiteral("不建议选择太大分辨率的图片900*600最佳，最好不要超过1920*1080"))
                    .Multiline()
                    .Class("hint"));

    // The custom colour panels, hidden until their links open them. Each
    // colour picker is a swatch that opens the colour dialog.
    u.push_back(Unit(K::GroupBox, QStringLiteral("分组框1"), 112, 80, 256, 184).Hidden());
    u.push_back(Unit(K::TransparentLabel, QStringLiteral("默认颜色"), 24, 30, 90, 24, QStringLiteral("默认颜色：")).In("分组框1"));
    u.push_back(Unit(K::Label, QStringLiteral("颜色选择器1"), 120, 30, 72, 24).Class("swatch").Hand().In("分组框1"));
    u.push_back(Unit(K::TransparentLabel, QStringLiteral("点燃颜色"), 24, 76, 90, 24, QStringLiteral("点燃颜色：")).In("分组框1"));
    u.push_back(Unit(K::Label, QStringLiteral("颜色选择器2"), 120, 76, 72, 24).Class("swatch").Hand().In("分组框1"));
    u.push_back(Unit(K::Button, QStringLiteral("按钮4"), 40, 136, 76, 28, QStringLiteral("确定")).Class("primary").In("分组框1"));
    u.push_back(Unit(K::Button, QStringLiteral("按钮5"), 140, 136, 76, 28, QStringLiteral("取消")).In("分组框1"));

    u.push_back(Unit(K::GroupBox, QStringLiteral("分组框2"), 112, 80, 264, 144).Hidden());
    u.push_back(Unit(K::TransparentLabel, QStringLiteral("颜色"), 24, 36, 90, 24, QStringLiteral("颜色：")).In("分组框2"));
    u.push_back(Unit(K::Label, QStringLiteral("颜色选择器3"), 120, 36, 72, 24).Class("swatch").Hand().In("分组框2"));
    u.push_back(Unit(K::Button, QStringLiteral("按钮6"), 40, 96, 76, 28, QStringLiteral("确定")).Class("primary").In("分组框2"));
    u.push_back(Unit(K::Button, QStringLiteral("按钮7"), 148, 96, 76, 28, QStringLiteral("取消")).In("分组框2"));
    return spec;
}

runtime::UnitWindow* OpenThemeWindow()
{
    if (sWindow) {
        BringForward(*sWindow);
        return sWindow;
    }
    auto* window = new runtime::UnitWindow(ThemeWindowSpec());
    sWindow = window;
    auto on = [window](const char* unit, UnitEvent event, void (*handler)()) {
        window->On(Name(unit), event, [handler](const EventArgs&) { handler(); });
    };
    window->On(kWindowName, UnitEvent::Created, [](const EventArgs&) { OnThemeWindowCreated(); });
    window->On(QStringLiteral("组合框1"), UnitEvent::Changed, [](const EventArgs& args) { OnThemePresetChosen(args.index); });
    window->On(QStringLiteral("组合框2"), UnitEvent::Changed, [](const EventArgs& args) { OnBarColourPreset(args.index); });
    on("透明标签2", UnitEvent::LeftDown, &OnShowColourPanel);
    on("透明标签4", UnitEvent::LeftDown, &OnShowBarColourPanel);
    on("按钮4", UnitEvent::Click, &OnCustomThemeColours);
    on("按钮5", UnitEvent::Click, &OnHideColourPanel);
    on("按钮6", UnitEvent::Click, &OnCustomBarColour);
    on("按钮7", UnitEvent::Click, &OnHideBarColourPanel);
    on("按钮3", UnitEvent::Click, &OnThemeWhite);
    on("透明标签6", UnitEvent::LeftDown, &OnChooseBackgroundPicture);
    on("透明标签7", UnitEvent::LeftDown, &OnClearBackgroundPicture);
    on("标签1", UnitEvent::LeftDown, &OnThemeTitleDrag);
    on("最小化", UnitEvent::Click, &OnThemeMinimise);
    on("关闭", UnitEvent::Click, &OnThemeClose);
    for (const char* picker : {"颜色选择器1", "颜色选择器2", "颜色选择器3"})
        window->On(Name(picker), UnitEvent::LeftDown, [picker](const EventArgs&) { OnPickColour(picker); });
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->Load();
    return sWindow;
}

runtime::UnitWindow* CurrentThemeWindow()
{
    return sWindow.data();
}

int ThemeSwatchColour(const char* unit)
{
    QWidget* swatch = sWindow ? sWindow->Widget(Name(unit)) : nullptr;
    return swatch ? swatch->property(kColourProperty).toInt() : 0;
}

void OnThemeWindowCreated()
{
    desktop::AttachWindowShadow(sWindow);
    SelectFirst("组合框1");
    SelectFirst("组合框2");
    SetSwatch("标签2", gHighlightColour);
    SetSwatch("标签3", gBarColour);
    SetSwatch("颜色选择器1", gLabelColour);
    SetSwatch("颜色选择器2", gHighlightColour);
    SetSwatch("颜色选择器3", gBarColour);
    const std::string picture = player::ReadSetting(player::kThemePicture);
    auto* preview = sWindow ? sWindow->Get<runtime::PictureBox>(QStringLiteral("图片框1")) : nullptr;
    if (preview && !picture.empty()) {
        const std::string bytes = base::ReadWholeFile(picture);
        preview->SetPicture(runtime::PictureFromBytes(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                                      preview->size()));
    }
}

void ApplyAndSaveThemeColours()
{
    SetSwatch("标签2", gHighlightColour);
    ShowThemeOnMainWindow();
    WriteColour(player::kThemeDefaultColor, gLabelColour);
    WriteColour(player::kThemeIgniteColors, gHighlightColour);
}

void OnThemePresetChosen(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= kThemePresets.size())
        return;
    gLabelColour = kThemePresets[static_cast<size_t>(index)].labelColour;
    gHighlightColour = kThemePresets[static_cast<size_t>(index)].highlightColour;
    ApplyAndSaveThemeColours();
}

void OnBarColourPreset(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= kBarPresetColours.size())
        return;
    gBarColour = kBarPresetColours[static_cast<size_t>(index)];
    ShowThemeOnMainWindow();
    WriteColour(player::kThemeBarColor, gBarColour);
    // The swatch follows the bar, whichever way its colour was chosen.
    SetSwatch("标签3", gBarColour);
}

void OnShowColourPanel()
{
    ShowPanel("分组框1", true);
}

void OnShowBarColourPanel()
{
    ShowPanel("分组框2", true);
}

void OnHideColourPanel()
{
    ShowPanel("分组框1", false);
}

void OnHideBarColourPanel()
{
    ShowPanel("分组框2", false);
}

void OnPickColour(const char* picker)
{
    if (!sWindow)
        return;
    const QColor current = runtime::FromColorRef(ThemeSwatchColour(picker));
    if (std::optional<QColor> chosen = runtime::Desktop().ChooseColour(sWindow, current))
        SetSwatch(picker, runtime::ToColorRef(*chosen));
}

void OnCustomThemeColours()
{
    gLabelColour = ThemeSwatchColour("颜色选择器1");
    gHighlightColour = ThemeSwatchColour("颜色选择器2");
    ApplyAndSaveThemeColours();
    OnHideColourPanel();
}

void OnCustomBarColour()
{
    gBarColour = ThemeSwatchColour("颜色选择器3");
    WriteColour(player::kThemeBarColor, gBarColour);
    ShowThemeOnMainWindow();
    OnHideBarColourPanel();
    SetSwatch("标签3", gBarColour);
}

void OnThemeWhite()
{
    gLabelColour = Rgb(255, 255, 255);
    ApplyAndSaveThemeColours();
}

void OnChooseBackgroundPicture()
{
    if (!sWindow)
        return;
    const std::vector<std::string> files = runtime::Desktop().OpenFiles(
        sWindow, QStringLiteral("选择背景图片"), QStringLiteral("图片文件 (*.jpg *.jpeg *.png *.bmp *.gif)"));
    if (files.empty())
        return;
    const std::string& path = files.front();
    const std::string bytes = base::ReadWholeFile(path);
    const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    auto* preview = sWindow->Get<runtime::PictureBox>(QStringLiteral("图片框1"));
    const QPixmap picture = runtime::PictureFromBytes(data, preview ? preview->size() : QSize());
    if (picture.isNull()) {
        runtime::Desktop().MessageBox(sWindow, QStringLiteral("不支持的图片格式!"), QStringLiteral("提示："),
                                      runtime::MessageButtons::Ok, runtime::MessageIcon::Error);
        return;
    }
    if (preview)
        preview->SetPicture(picture);
    player::WriteSetting(player::kThemePicture, path);
    runtime::UnitWindow* main = player::MainUnits();
    if (auto* background = main ? main->Get<runtime::PictureBox>(player::kBackgroundPicture) : nullptr)
        background->SetPicture(runtime::PictureFromBytes(data, background->size()));
}

void OnClearBackgroundPicture()
{
    player::WriteSetting(player::kThemePicture, "");
    runtime::UnitWindow* main = player::MainUnits();
    if (auto* background = main ? main->Get<runtime::PictureBox>(player::kBackgroundPicture) : nullptr)
        background->SetPicture(QPixmap());
    ApplyAndSaveThemeColours();
}

void OnThemeTitleDrag()
{
    if (sWindow)
        sWindow->BeginWindowDrag(QCursor::pos());
}

void OnThemeMinimise()
{
    if (sWindow)
        sWindow->showMinimized();
}

void OnThemeClose()
{
    DestroyWindow();
}
