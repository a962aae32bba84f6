#include "player/MainPages.h"

#include "state/Globals.h"
#include "player/MainUnits.h"
#include "player/Settings.h"
#include "runtime/Colours.h"
#include "runtime/ListView.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"

#include <QLabel>

#include <array>

namespace player {

namespace {

const QString kPages = QStringLiteral("选择夹1");
const QString kUnderline = QStringLiteral("图片框10");
const QString kSlideClock = QStringLiteral("时钟3");
constexpr int kSlideIntervalMs = 10;
constexpr int kSlideStep = 10;

// The radio page's address: configuration, with no default.
constexpr SettingKey kOnlineRadioUrl{"Online", "RadioUrl"};

struct PageLabel {
    const char* unit;
    const char* caption;
    int target;  // the underline heads for this left edge ...
    int rest;    // ... and comes to rest here
};

// Indexed by page.
constexpr std::array<PageLabel, 6> kPageLabels = {{
    {"我的", "我的", 0, 0},
    {"歌词1", "歌词", 192, 190},
    {"设置", "设置", 460, 460},
    {"曲库", "曲库", 98, 96},
    {"电台", "电台", 371, 369},
    {"MV1", "MV", 279, 277},
}};

int CurrentPage()
{
    runtime::UnitWindow* window = MainUnits();
    auto* pages = window ? window->Get<runtime::TabControl>(kPages) : nullptr;
    return pages ? pages->currentIndex() : -1;
}

void ShowPage(int page)
{
    runtime::UnitWindow* window = MainUnits();
    if (auto* pages = window ? window->Get<runtime::TabControl>(kPages) : nullptr)
        pages->setCurrentIndex(page);
}

void StartUnderlineSlide()
{
    SetTimer(kSlideClock, kSlideIntervalMs);
}

void BlankHtmlView(const char* unit)
{
    runtime::UnitWindow* window = MainUnits();
    if (auto* view = window ? window->Get<runtime::HtmlView>(QString::fromUtf8(unit)) : nullptr)
        view->Navigate(QStringLiteral("about:blank"));
}

void ShowMvPlaceholder()
{
    if (runtime::UnitWindow* window = MainUnits())
        window->SetUnitVisible(QStringLiteral("MV框"), true);
}

bool HasRows(runtime::UnitWindow& window, const char* list)
{
    runtime::ListView* view = window.List(QString::fromUtf8(list));
    return view != nullptr && view->RowCount() > 0;
}

// The blue frame around the search results shows only when both result
// lists hold rows.
void ShowResultFrame()
{
    if (runtime::UnitWindow* window = MainUnits())
        window->SetUnitVisible(QStringLiteral("蓝框"),
                               HasRows(*window, "超级列表框1") && HasRows(*window, "超级列表框2"));
}

// A line on the radio page standing in for the page when no address is set.
QLabel* RadioNotice(runtime::HtmlView& view)
{
    auto* notice = view.findChild<QLabel*>(QStringLiteral("电台地址提示"), Qt::FindDirectChildrenOnly);
    if (notice == nullptr) {
        notice = new QLabel(QStringLiteral("没有设置电台地址：请在 Setting.ini 的 [Online] 节写入 RadioUrl"), &view);
        notice->setObjectName(QStringLiteral("电台地址提示"));
        notice->setProperty("class", QStringLiteral("caption"));
        notice->setAlignment(Qt::AlignCenter);
        notice->setWordWrap(true);
        notice->setGeometry(view.rect().adjusted(40, 0, -40, 0));
    }
    return notice;
}

void OpenRadioPage()
{
    runtime::UnitWindow* window = MainUnits();
    auto* view = window ? window->Get<runtime::HtmlView>(QStringLiteral("超文本浏览框1")) : nullptr;
    if (view == nullptr)
        return;
    const std::string address = ReadSetting(kOnlineRadioUrl);
    view->Navigate(address.empty() ? QStringLiteral("about:blank") : QString::fromStdString(address));
    RadioNotice(*view)->setVisible(address.empty());
}

}  // namespace

UnderlineStep NextUnderlineStep(int page, int x)
{
    if (page == kPageMine) {
        x -= kSlideStep;
        return x <= 0 ? UnderlineStep{0, true} : UnderlineStep{x, false};
    }
    if (page == kPageSettings) {
        const int rest = kPageLabels[kPageSettings].rest;
        x += kSlideStep;
        return x >= rest ? UnderlineStep{rest, true} : UnderlineStep{x, false};
    }
    if (page < 0 || page >= static_cast<int>(kPageLabels.size()))
        return {x, true};
    const PageLabel& label = kPageLabels[static_cast<size_t>(page)];
    // Both moves are looked at in turn: one that snapped to the resting
    // place (just left of the target) is followed by the other, which
    // snaps it there again.
    bool rests = false;
    if (x > label.target) {
        x -= kSlideStep;
        if (x <= label.target - 1) {
            x = label.rest;
            rests = true;
        }
    }
    if (x < label.target) {
        x += kSlideStep;
        if (x >= label.target - 1) {
            x = label.rest;
            rests = true;
        }
    }
    return {x, rests};
}

void HighlightPageLabel()
{
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr)
        return;
    const int current = CurrentPage();
    for (size_t page = 0; page < kPageLabels.size(); ++page) {
        const QString unit = QString::fromUtf8(kPageLabels[page].unit);
        window->SetCaption(unit, QString::fromUtf8(kPageLabels[page].caption));
        const int colour = static_cast<int>(page) == current ? gHighlightColour : gLabelColour;
        window->SetTextColour(unit, runtime::FromColorRef(colour));
    }
}

void OnMyTabClicked()
{
    BlankHtmlView("MV");
    ShowPage(kPageMine);
    HighlightPageLabel();
    StartUnderlineSlide();
    BlankHtmlView("超文本浏览框1");
    ShowMvPlaceholder();
}

void OnLyricsTabClick()
{
    ShowPage(kPageLyrics);
    HighlightPageLabel();
    BlankHtmlView("MV");
    StartUnderlineSlide();
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr)
        return;
    window->SetCaption(QStringLiteral("透明标签3"), window->Caption(QStringLiteral("歌曲名标签")));
    auto* cover = window->Get<runtime::PictureBox>(QStringLiteral("图片框2"));
    if (auto* large = window->Get<runtime::PictureBox>(QStringLiteral("图片框3")); cover && large)
        large->SetPicture(cover->Picture());
    ShowMvPlaceholder();
}

void OnSettingsTabClicked()
{
    ShowPage(kPageSettings);
    SetTimer(QStringLiteral("内存优化"), 0);
    HighlightPageLabel();
    BlankHtmlView("MV");
    StartUnderlineSlide();
    ShowMvPlaceholder();
}

void OnLibraryTabClick()
{
    HighlightPageLabel();
    SetTimer(QStringLiteral("内存优化"), 0);
    ShowPage(kPageLibrary);
    ShowResultFrame();
    BlankHtmlView("MV");
    HighlightPageLabel();
    StartUnderlineSlide();
    ShowMvPlaceholder();
}

void OnRadioTabClicked()
{
    ShowPage(kPageRadio);
    OpenRadioPage();
    BlankHtmlView("MV");
    HighlightPageLabel();
    StartUnderlineSlide();
}

void OnMvTabClick()
{
    StartUnderlineSlide();
    ShowPage(kPageMv);
    HighlightPageLabel();
}

void OnMainTabChanged()
{
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr)
        return;
    if (CurrentPage() == kPageLibrary) {
        ShowResultFrame();
        window->SetCaption(QStringLiteral("搜索框1"), window->Caption(QStringLiteral("搜索框")));
    } else {
        window->SetUnitVisible(QStringLiteral("蓝框"), false);
    }
    HighlightPageLabel();
}

void OnTabIndicatorTimer()
{
    const UnderlineStep step = NextUnderlineStep(CurrentPage(), UnitLeft(kUnderline));
    SetUnitLeft(kUnderline, step.x);
    if (step.rests)
        SetTimer(kSlideClock, 0);
}

}  // namespace player
