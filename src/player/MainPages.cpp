/*
 * Runs the page bar. Each label's handler shows its page, recolours all six labels, starts the
 * slide timer and blanks the web views the new page does not need. Each timer tick passes the
 * underline's left edge and the page shown to NextUnderlineStep, and the timer stops once the step
 * rests. kPageLabels ties each page index to its label, caption and underline positions, so its
 * order must follow MainPage.
 */
#include "player/MainPages.h"

#include "state/Globals.h"
#include "player/MainUnitNames.h"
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

// A tick every 10 ms moving 10 pixels means a full 460-pixel run takes 46 ticks, about half a
// second.
constexpr int kSlideIntervalMs = 10;
constexpr int kSlideStep = 10;

// The radio page's address: configuration, with no default.
constexpr SettingKey kOnlineRadioUrl{"Online", "RadioUrl"};

struct PageLabel {
    const QString* unit;
    const char* caption;
    int target;  // the underline heads for this left edge ...
    int rest;    // ... and comes to rest here
};

// Indexed by page.
constexpr std::array<PageLabel, 6> kPageLabels = {{
    {&kMinePageLabel, "我的", 0, 0},
    {&kLyricsPageLabel, "歌词", 192, 190},
    {&kSettingsPageLabel, "设置", 460, 460},
    {&kLibraryPageLabel, "曲库", 98, 96},
    {&kRadioPageLabel, "电台", 371, 369},
    {&kMvPageLabel, "MV", 279, 277},
}};

int CurrentPage() {
    runtime::UnitWindow* window = MainUnits();
    auto* pages = window ? window->Get<runtime::TabControl>(kPages) : nullptr;
    // Returns -1 when the window or tab control is missing; HighlightPageLabel then highlights no
    // label, and NextUnderlineStep leaves the underline where it is and rests.
    return pages ? pages->currentIndex() : -1;
}

void ShowPage(int page) {
    runtime::UnitWindow* window = MainUnits();
    if (auto* pages = window ? window->Get<runtime::TabControl>(kPages) : nullptr) pages->setCurrentIndex(page);
}

void StartUnderlineSlide() { SetTimer(kPageSlideClock, kSlideIntervalMs); }

void BlankHtmlView(const QString& unit) {
    runtime::UnitWindow* window = MainUnits();
    if (auto* view = window ? window->Get<runtime::HtmlView>(unit) : nullptr)
        view->Navigate(QStringLiteral("about:blank"));
}

void ShowMvPlaceholder() {
    if (runtime::UnitWindow* window = MainUnits()) window->SetUnitVisible(kMvPlaceholder, true);
}

bool HasRows(runtime::UnitWindow& window, const QString& list) {
    runtime::ListView* view = window.List(list);
    return view != nullptr && view->RowCount() > 0;
}

// The blue frame around the search results shows only when both result
// lists hold rows.
void ShowResultFrame() {
    if (runtime::UnitWindow* window = MainUnits())
        window->SetUnitVisible(kResultsFrame, HasRows(*window, kNetEaseResults) && HasRows(*window, kQqResults));
}

// A line on the radio page standing in for the page when no address is set.
QLabel* RadioNotice(runtime::HtmlView& view) {
    auto* notice = view.findChild<QLabel*>(QStringLiteral("电台地址提示"), Qt::FindDirectChildrenOnly);
    // The label is looked up by object name among the view's direct children, so reopening the
    // radio page reuses one label instead of adding another. It is a child of the view.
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

void OpenRadioPage() {
    runtime::UnitWindow* window = MainUnits();
    auto* view = window ? window->Get<runtime::HtmlView>(kRadioView) : nullptr;
    if (view == nullptr) return;
    const std::string address = ReadSetting(kOnlineRadioUrl);
    // With no address the view is blanked and the notice shown; with one, the notice is hidden.
    view->Navigate(address.empty() ? QStringLiteral("about:blank") : QString::fromStdString(address));
    RadioNotice(*view)->setVisible(address.empty());
}

}  // namespace

UnderlineStep NextUnderlineStep(int page, int x) {
    // The mine page rests at 0, the leftmost place, so the underline only moves left and is
    // clamped there; for example, 5 goes to 0 and rests.
    if (page == kPageMine) {
        x -= kSlideStep;
        return x <= 0 ? UnderlineStep{0, true} : UnderlineStep{x, false};
    }
    // Settings rests at the rightmost place, 460, so the underline only moves right and is clamped
    // there.
    if (page == kPageSettings) {
        const int rest = kPageLabels[kPageSettings].rest;
        x += kSlideStep;
        return x >= rest ? UnderlineStep{rest, true} : UnderlineStep{x, false};
    }
    // An unknown page leaves x unchanged and rests, which stops the timer.
    if (page < 0 || page >= static_cast<int>(kPageLabels.size())) return {x, true};
    const PageLabel& label = kPageLabels[static_cast<size_t>(page)];
    // Both moves are looked at in turn: one that snapped to the resting
    // place (just left of the target) is followed by the other, which
    // snaps it there again.
    bool rests = false;
    // Take the lyrics page (target 192, rest 190). Coming from the right, 200 drops to 190, which
    // is at or below 191, so it snaps to 190. From the left, 180 becomes 190 without resting; the
    // next tick makes 200, which snaps back to 190 and rests.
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

void HighlightPageLabel() {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr) return;
    const int current = CurrentPage();
    for (size_t page = 0; page < kPageLabels.size(); ++page) {
        const QString& unit = *kPageLabels[page].unit;
        window->SetCaption(unit, QString::fromUtf8(kPageLabels[page].caption));
        // Every label gets its caption back and one of two theme colours; only the label whose
        // index equals the current page is highlighted.
        const int colour = static_cast<int>(page) == current ? gTheme.highlightColour : gTheme.labelColour;
        window->SetTextColour(unit, runtime::FromColorRef(colour));
    }
}

void OnMyTabClicked() {
    BlankHtmlView(kMvView);
    ShowPage(kPageMine);
    HighlightPageLabel();
    StartUnderlineSlide();
    BlankHtmlView(kRadioView);
    ShowMvPlaceholder();
}

void OnLyricsTabClick() {
    ShowPage(kPageLyrics);
    HighlightPageLabel();
    BlankHtmlView(kMvView);
    StartUnderlineSlide();
    ShowSongOnLyricsPage();
    ShowMvPlaceholder();
}

void ShowSongOnLyricsPage() {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr) return;
    window->SetCaption(kLyricsPageTitle, window->Caption(kSongLabel));
    auto* cover = window->Get<runtime::PictureBox>(kCover);
    // With either cover box missing, the large cover keeps its old picture.
    if (auto* large = window->Get<runtime::PictureBox>(kLargeCover); cover && large)
        large->SetPicture(cover->Picture());
}

void OnSettingsTabClicked() {
    ShowPage(kPageSettings);
    // An interval of 0 stops the memory timer.
    SetTimer(kMemoryClock, 0);
    HighlightPageLabel();
    BlankHtmlView(kMvView);
    StartUnderlineSlide();
    ShowMvPlaceholder();
}

void OnLibraryTabClick() {
    HighlightPageLabel();
    SetTimer(kMemoryClock, 0);
    ShowPage(kPageLibrary);
    ShowResultFrame();
    BlankHtmlView(kMvView);
    HighlightPageLabel();
    StartUnderlineSlide();
    ShowMvPlaceholder();
}

void OnRadioTabClicked() {
    ShowPage(kPageRadio);
    OpenRadioPage();
    BlankHtmlView(kMvView);
    HighlightPageLabel();
    StartUnderlineSlide();
}

void OnMvTabClick() {
    StartUnderlineSlide();
    ShowPage(kPageMv);
    HighlightPageLabel();
}

void OnMainTabChanged() {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr) return;
    if (CurrentPage() == kPageLibrary) {
        ShowResultFrame();
        // The library page's own search box takes the title strip's text.
        window->SetCaption(kLibrarySearchBox, window->Caption(kSearchBox));
    } else {
        window->SetUnitVisible(kResultsFrame, false);
    }
    HighlightPageLabel();
}

void OnTabIndicatorTimer() {
    const UnderlineStep step = NextUnderlineStep(CurrentPage(), UnitLeft(kPageUnderline));
    SetUnitLeft(kPageUnderline, step.x);
    // The timer stops only on a resting step; until then each tick moves the underline again.
    if (step.rests) SetTimer(kPageSlideClock, 0);
}

}  // namespace player
