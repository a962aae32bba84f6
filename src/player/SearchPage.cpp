/*
 * Starts online searches from the main window's search boxes, buttons and engine menu, and shows
 * their progress and rows. StartConfiguredSearch picks an engine from gOnline.searchSource;
 * StartSearch switches to the library page and readies the engine's list and captions, and
 * RunWorker then runs the engine's worker from kEngines on a thread owned by the main window, or
 * inline when gRunSearchInline is set. The worker talks only to a ListSink, which posts each
 * status and row to the UI thread through the worker's ResultPort. The music-video lookup of the
 * play list's menu and the handler wiring live here too.
 */
#include "player/SearchPage.h"

#include "state/Globals.h"
#include "net/HttpRequest.h"
#include "online/SearchRequests.h"
#include "online/SearchWorkers.h"
#include "player/BusySpinner.h"
#include "player/MainPages.h"
#include "player/MainUnitNames.h"
#include "player/MainUnits.h"
#include "player/Playback.h"
#include "player/PlaybackView.h"
#include "player/SearchResultAdd.h"
#include "player/Settings.h"
#include "player/Playlist.h"
#include "runtime/ListView.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"
#include "runtime/Workers.h"

#include <QCursor>

#include <atomic>
#include <functional>
#include <memory>

namespace player {

namespace {

using runtime::EventArgs;
using runtime::UnitEvent;

// Read as each search starts; SetSearchInline writes it.
std::atomic<bool> gRunSearchInline{false};

// The values index kEngines and are the page numbers of the engine tabs, so their order must match
// both.
enum class Engine { kNetEase = 0, kQq = 1, kKugou = 2, kAll = 3 };

struct EngineInfo {
    const QString* list;  // its result list
    const char* caption;  // the engine label while it searches
    void (*worker)(const online::OnlineHosts&, std::string_view, online::SearchSink&);
};

// Indexed by Engine; the page of the engine tabs is the same number.
const EngineInfo kEngines[] = {
    {&kNetEaseResults, "网易云", &online::SearchNetEase},
    {&kQqResults, "QQ音乐", &online::SearchQqMusic},
    {&kKugouResults, "酷狗音乐", &online::SearchKugouProxy},
    {&kCombinedResults, "ZarvoAI", &online::SearchAllEngines},
};

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }
QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

void SetCaption(const QString& unit, const QString& text) {
    if (runtime::UnitWindow* window = MainUnits()) window->SetCaption(unit, text);
}

void SetVisible(const QString& unit, bool visible) {
    if (runtime::UnitWindow* window = MainUnits()) window->SetUnitVisible(unit, visible);
}

runtime::ListView* ResultList(const QString& name) {
    runtime::UnitWindow* window = MainUnits();
    return window ? window->List(name) : nullptr;
}

void ShowSearchBusy() {
    SetCaption(kSearchStatus, Text(online::kSearchingText));
    StartBusySpinner();
    SetVisible(kBusySpinner, true);
}

// Hands a worker's status and rows to the UI thread, which writes them
// into the units. The QQ and NetEase workers also put their engine's
// caption back, as another search may have changed it meanwhile.
class ListSink : public online::SearchSink {
public:
    // With no port the search runs on the UI thread and writes at once.
    ListSink(Engine engine, const runtime::ResultPort* ui) : engine_(engine), ui_(ui) {}

    // The posted work captures the engine by value and never this: the sink lives on the worker's
    // stack and may be gone when the UI thread runs it.
    void ShowBusy() override {
        const Engine engine = engine_;
        Post([engine] {
            if (engine == Engine::kQq || engine == Engine::kNetEase)
                SetCaption(kEngineLabel, Text(kEngines[static_cast<int>(engine)].caption));
            ShowSearchBusy();
        });
    }
    void ClearRows() override {
        const QString* list = kEngines[static_cast<int>(engine_)].list;
        Post([list] {
            if (runtime::ListView* view = ResultList(*list)) view->Clear();
        });
    }
    // Cells are converted on the worker thread and moved into the posted work, so the UI thread
    // only appends them.
    void AddRow(online::ResultRow row) override {
        QStringList cells;
        for (const std::string& cell : row) cells << Text(cell);
        const QString* list = kEngines[static_cast<int>(engine_)].list;
        Post([list, cells = std::move(cells)] {
            if (runtime::ListView* view = ResultList(*list)) view->AddRow(cells);
        });
    }
    // Ends the busy state: the status text, the hidden spinner and the stopped spinner animation.
    void ShowDone(std::string_view status) override {
        Post([text = Text(status)] {
            SetCaption(kSearchStatus, text);
            SetVisible(kBusySpinner, false);
            StopBusySpinner();
        });
    }

private:
    // Inline searches (no port) run the work at once on the calling thread.
    void Post(std::function<void()> work) const {
        if (ui_ == nullptr)
            work();
        else
            ui_->Post(std::move(work));
    }
    Engine engine_;
    const runtime::ResultPort* ui_;
};

void RunWorker(Engine engine, std::string keyword) {
    // The hosts are read on the calling thread before the worker starts; the worker gets its own
    // copy of them and of the keyword.
    const online::OnlineHosts hosts = ConfiguredOnlineHosts();
    auto run = [engine, hosts, keyword = std::move(keyword)](const runtime::ResultPort* ui) {
        ListSink sink(engine, ui);
        kEngines[static_cast<int>(engine)].worker(hosts, keyword, sink);
    };
    // A search belongs to the main window: closing it stops the search and
    // drops what would still come.
    if (gRunSearchInline)
        run(nullptr);
    else
        runtime::StartWorker(MainUnits(), [run](const runtime::ResultPort& ui) { run(&ui); });
}

// Example: Engine::kKugou uses index 2 of kEngines, shows its caption and the busy status here and
// selects engine tab 2.
void StartSearch(Engine engine) {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr) return;
    const EngineInfo& info = kEngines[static_cast<int>(engine)];
    // Only the kNetEase and kAll result lists are cleared at this step; the other two are not
    // touched here.
    if (engine == Engine::kNetEase || engine == Engine::kAll) {
        if (runtime::ListView* view = ResultList(*info.list)) view->Clear();
    }
    SetCaption(kEngineLabel, Text(info.caption));

    SetTimer(kMemoryClock, 0);
    if (auto* pages = window->Get<runtime::TabControl>(kPages)) pages->setCurrentIndex(kPageLibrary);
    // Loading about:blank empties the music-video view.
    if (auto* mv = window->Get<runtime::HtmlView>(kMvView)) mv->Navigate(QStringLiteral("about:blank"));
    HighlightPageLabel();
    SetTimer(kPageSlideClock, 10);
    SetVisible(kMvPlaceholder, true);
    if (auto* engines = window->Get<runtime::TabControl>(kEngineTabs))
        engines->setCurrentIndex(static_cast<int>(engine));
    // The keyword always comes from kSearchBox; the library box is given the same text so both
    // show it.
    window->SetCaption(kLibrarySearchBox, window->Caption(kSearchBox));
    // The QQ and NetEase workers show the busy status themselves.
    if (engine == Engine::kKugou || engine == Engine::kAll) ShowSearchBusy();
    SetVisible(kResultsFrame, true);
    // The worker's hand-overs queue behind these steps, so it starts last.
    RunWorker(engine, window->Caption(kSearchBox).toStdString());
}

// Starts the engine gOnline.searchSource names; false for any other value.
bool StartConfiguredSearch(bool withCombined) {
    // The comparisons are exact, so a value with other spacing or case starts nothing.
    if (gOnline.searchSource == "QQ音乐")
        StartQqSearch();
    else if (gOnline.searchSource == "网易")
        StartNetEaseSearch();
    else if (gOnline.searchSource == "酷狗音乐")
        StartKugouSearch();
    else if (withCombined && gOnline.searchSource == "AI引擎")
        StartAiSearch();
    else
        return false;
    return true;
}

void PopUpEngineMenu() {
    // The engine menu opens at the global cursor position.
    if (runtime::UnitWindow* window = MainUnits()) window->PopupMenu(kEngineMenu, QCursor::pos());
}

}  // namespace

online::OnlineHosts ConfiguredOnlineHosts() {
    // Each host is read by key from the Online section through ReadSetting.
    return online::HostsFromSettings([](std::string_view key) { return ReadSetting(SettingKey{"Online", key}); });
}

void SetSearchInline(bool inlineSearch) { gRunSearchInline = inlineSearch; }

void StartQqSearch() { StartSearch(Engine::kQq); }
void StartNetEaseSearch() { StartSearch(Engine::kNetEase); }
void StartKugouSearch() { StartSearch(Engine::kKugou); }
void StartAiSearch() { StartSearch(Engine::kAll); }

void OnSearchBoxKeyDown(int key) {
    // Key 13 is the carriage-return code, so only Enter starts a search; the combined engine is
    // allowed.
    if (key == 13) StartConfiguredSearch(true);
}

void OnSearchBox1KeyDown(int key) { OnSearchBoxKeyDown(key); }
void OnSearchButtonClick() { StartConfiguredSearch(true); }
void OnSearchButton3Click() { StartConfiguredSearch(false); }
void OnSearchEngineButtonRightDown() { PopUpEngineMenu(); }
void OnSearchEngineLabelRightDown() { PopUpEngineMenu(); }

void OnSearchBoxGotFocus() {
    runtime::UnitWindow* window = MainUnits();
    // Clears the box only while it still holds the placeholder text exactly, so a typed keyword is
    // kept.
    if (window && window->Caption(kSearchBox) == Text(kSearchPlaceholder)) window->SetCaption(kSearchBox, QString());
}

void OnSearchBox1Changed() {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr) return;
    const QString text = window->Caption(kLibrarySearchBox);
    // Written only when different, so the search box is not rewritten with the text it already
    // holds.
    if (window->Caption(kSearchBox) != text) window->SetCaption(kSearchBox, text);
}

void OnMenuFindMv() {
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr) return;
    // The name comes from the current play-list row's name column.
    const QString name = CommandCell(kNameColumn);
    const online::OnlineHosts hosts = ConfiguredOnlineHosts();
    auto* mv = window->Get<runtime::HtmlView>(kMvView);
    // With no music-video host configured nothing is loaded, the placeholder stays visible and a
    // notice follows at the end.
    if (mv && !hosts.mv.empty()) mv->Navigate(Text(online::MvSearchUrl(hosts, name.toStdString())));

    SetTimer(kPageSlideClock, 10);
    if (auto* pages = window->Get<runtime::TabControl>(kPages)) pages->setCurrentIndex(kPageMv);
    HighlightPageLabel();

    // The video plays instead of the song: pause it, on the taskbar and
    // the media controls too.
    SetVisible(kMvPlaceholder, hosts.mv.empty());
    PausePlayback();
    // The radio view is emptied too, so it cannot play alongside the video.
    if (auto* radio = window->Get<runtime::HtmlView>(kRadioView)) radio->Navigate(QStringLiteral("about:blank"));
    if (hosts.mv.empty()) Notify(QStringLiteral("Zarvo提醒您："), Text(kMvHostUnsetText));
}

void ConnectSearchHandlers(runtime::UnitWindow& window) {
    // A CA file named in the settings is handed to the HTTP layer before any handler can start a
    // request.
    if (const std::string caFile = ReadSetting(SettingKey{"Online", "CaFile"}); !caFile.empty())
        net::SetHttpCaFile(caFile);
    // Wraps a parameterless handler as a unit event handler that ignores its arguments.
    auto on = [&window](const QString& unit, UnitEvent event, void (*handler)()) {
        window.On(unit, event, [handler](const EventArgs&) { handler(); });
    };
    window.On(kSearchBox, UnitEvent::KeyDown, [](const EventArgs& args) { OnSearchBoxKeyDown(args.key); });
    window.On(kLibrarySearchBox, UnitEvent::KeyDown, [](const EventArgs& args) { OnSearchBox1KeyDown(args.key); });
    on(kSearchBox, UnitEvent::GotFocus, &OnSearchBoxGotFocus);
    on(kLibrarySearchBox, UnitEvent::Changed, &OnSearchBox1Changed);
    on(kLibrarySearchButton, UnitEvent::Click, &OnSearchButtonClick);
    on(kSearchButton, UnitEvent::Click, &OnSearchButton3Click);
    on(kSearchButton, UnitEvent::RightClick, &OnSearchEngineButtonRightDown);
    // Right-clicking either search button opens the engine menu.
    on(kLibrarySearchButton, UnitEvent::RightClick, &OnSearchEngineLabelRightDown);
    on(kNetEaseItem, UnitEvent::Click, &StartNetEaseSearch);
    on(kQqItem, UnitEvent::Click, &StartQqSearch);
    on(kKugouItem, UnitEvent::Click, &StartKugouSearch);
    on(kAiItem, UnitEvent::Click, &StartAiSearch);
    on(kFindMvItem, UnitEvent::Click, &OnMenuFindMv);
    // The double-click handlers of the four result lists are connected by SearchResultAdd.
    ConnectSearchResultHandlers(window);
}

}  // namespace player
