#include "player/SearchPage.h"

#include "state/Globals.h"
#include "audio/AudioEngine.h"
#include "net/HttpRequest.h"
#include "online/SearchRequests.h"
#include "online/SearchWorkers.h"
#include "player/BusySpinner.h"
#include "player/MainPages.h"
#include "player/MainUnits.h"
#include "player/PlaybackView.h"
#include "player/Spectrum.h"
#include "player/SearchResultAdd.h"
#include "player/Settings.h"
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

std::atomic<bool> gRunSearchInline{false};

enum class Engine { kNetEase = 0, kQq = 1, kKugou = 2, kAll = 3 };

struct EngineInfo {
    const char* list;     // its result list
    const char* caption;  // 标签2 while it searches
    void (*worker)(const online::OnlineHosts&, std::string_view, online::SearchSink&);
};

// Indexed by Engine; the page of 选择夹2 is the same number.
const EngineInfo kEngines[] = {
    {"超级列表框1", "网易云", &online::SearchNetEase},
    {"超级列表框2", "QQ音乐", &online::SearchQqMusic},
    {"歌曲列表", "酷狗音乐", &online::SearchKugouProxy},
    {"歌曲列表1", "ZarvoAI", &online::SearchAllEngines},
};

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }
QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

void SetCaption(const char* unit, const QString& text)
{
    if (runtime::UnitWindow* window = MainUnits())
        window->SetCaption(Text(unit), text);
}

void SetVisible(const char* unit, bool visible)
{
    if (runtime::UnitWindow* window = MainUnits())
        window->SetUnitVisible(Text(unit), visible);
}

runtime::ListView* ResultList(const char* name)
{
    runtime::UnitWindow* window = MainUnits();
    return window ? window->List(Text(name)) : nullptr;
}

void ShowSearchBusy()
{
    SetCaption("状态", Text(online::kSearchingText));
    StartBusySpinner();
    SetVisible("圆圈", true);
}

// Hands a worker's status and rows to the UI thread, which writes them
// into the units. The QQ and NetEase workers also put their engine's
// caption back, as another search may have changed it meanwhile.
class ListSink : public online::SearchSink {
public:
    // With no port the search runs on the UI thread and writes at once.
    ListSink(Engine engine, const runtime::ResultPort* ui) : engine_(engine), ui_(ui) {}

    void ShowBusy() override
    {
        const Engine engine = engine_;
        Post([engine] {
            if (engine == Engine::kQq || engine == Engine::kNetEase)
                SetCaption("标签2", Text(kEngines[static_cast<int>(engine)].caption));
            ShowSearchBusy();
        });
    }
    void ClearRows() override
    {
        const char* list = kEngines[static_cast<int>(engine_)].list;
        Post([list] {
            if (runtime::ListView* view = ResultList(list))
                view->Clear();
        });
    }
    void AddRow(online::ResultRow row) override
    {
        QStringList cells;
        for (const std::string& cell : row)
            cells << Text(cell);
        const char* list = kEngines[static_cast<int>(engine_)].list;
        Post([list, cells = std::move(cells)] {
            if (runtime::ListView* view = ResultList(list))
                view->AddRow(cells);
        });
    }
    void ShowDone(std::string_view status) override
    {
        Post([text = Text(status)] {
            SetCaption("状态", text);
            SetVisible("圆圈", false);
            StopBusySpinner();
        });
    }

private:
    void Post(std::function<void()> work) const
    {
        if (ui_ == nullptr)
            work();
        else
            ui_->Post(std::move(work));
    }
    Engine engine_;
    const runtime::ResultPort* ui_;
};

void RunWorker(Engine engine, std::string keyword)
{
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

void StartSearch(Engine engine)
{
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr)
        return;
    const EngineInfo& info = kEngines[static_cast<int>(engine)];
    if (engine == Engine::kNetEase || engine == Engine::kAll) {
        if (runtime::ListView* view = ResultList(info.list))
            view->Clear();
    }
    SetCaption("标签2", Text(info.caption));

    SetTimer(QStringLiteral("内存优化"), 0);
    if (auto* pages = window->Get<runtime::TabControl>(QStringLiteral("选择夹1")))
        pages->setCurrentIndex(kPageLibrary);
    if (auto* mv = window->Get<runtime::HtmlView>(QStringLiteral("MV")))
        mv->Navigate(QStringLiteral("about:blank"));
    HighlightPageLabel();
    SetTimer(QStringLiteral("时钟3"), 10);
    SetVisible("MV框", true);
    if (auto* engines = window->Get<runtime::TabControl>(QStringLiteral("选择夹2")))
        engines->setCurrentIndex(static_cast<int>(engine));
    window->SetCaption(QStringLiteral("搜索框1"), window->Caption(QStringLiteral("搜索框")));
    // The QQ and NetEase workers show the busy status themselves.
    if (engine == Engine::kKugou || engine == Engine::kAll)
        ShowSearchBusy();
    SetVisible("蓝框", true);
    // The worker's hand-overs queue behind these steps, so it starts last.
    RunWorker(engine, window->Caption(QStringLiteral("搜索框")).toStdString());
}

// Starts the engine gSearchSource names; false for any other value.
bool StartConfiguredSearch(bool withCombined)
{
    if (gSearchSource == "QQ音乐")
        StartQqSearch();
    else if (gSearchSource == "网易")
        StartNetEaseSearch();
    else if (gSearchSource == "酷狗音乐")
        StartKugouSearch();
    else if (withCombined && gSearchSource == "AI引擎")
        StartAiSearch();
    else
        return false;
    return true;
}

void PopUpEngineMenu()
{
    if (runtime::UnitWindow* window = MainUnits())
        window->PopupMenu(QStringLiteral("搜索引擎1"), QCursor::pos());
}

}  // namespace

online::OnlineHosts ConfiguredOnlineHosts()
{
    return online::HostsFromSettings(
        [](std::string_view key) { return ReadSetting(SettingKey{"Online", key}); });
}

void SetSearchInline(bool inlineSearch) { gRunSearchInline = inlineSearch; }

void StartQqSearch() { StartSearch(Engine::kQq); }
void StartNetEaseSearch() { StartSearch(Engine::kNetEase); }
void StartKugouSearch() { StartSearch(Engine::kKugou); }
void StartAiSearch() { StartSearch(Engine::kAll); }

void OnSearchBoxKeyDown(int key)
{
    if (key == 13)
        StartConfiguredSearch(true);
}

void OnSearchBox1KeyDown(int key) { OnSearchBoxKeyDown(key); }
void OnSearchButtonClick() { StartConfiguredSearch(true); }
void OnSearchButton3Click() { StartConfiguredSearch(false); }
void OnSearchEngineButtonRightDown() { PopUpEngineMenu(); }
void OnSearchEngineLabelRightDown() { PopUpEngineMenu(); }

void OnSearchBoxGotFocus()
{
    runtime::UnitWindow* window = MainUnits();
    if (window && window->Caption(QStringLiteral("搜索框")) == Text(kSearchPlaceholder))
        window->SetCaption(QStringLiteral("搜索框"), QString());
}

void OnSearchBox1Changed()
{
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr)
        return;
    const QString text = window->Caption(QStringLiteral("搜索框1"));
    if (window->Caption(QStringLiteral("搜索框")) != text)
        window->SetCaption(QStringLiteral("搜索框"), text);
}

void OnMenuFindMv()
{
    runtime::UnitWindow* window = MainUnits();
    if (window == nullptr)
        return;
    QString name;
    if (runtime::ListView* list = window->List(QStringLiteral("播放列表框")); list && list->CurrentRow() >= 0)
        name = list->Cell(list->CurrentRow(), 2);
    const online::OnlineHosts hosts = ConfiguredOnlineHosts();
    auto* mv = window->Get<runtime::HtmlView>(QStringLiteral("MV"));
    if (mv && !hosts.mv.empty())
        mv->Navigate(Text(online::MvSearchUrl(hosts, name.toStdString())));

    SetTimer(QStringLiteral("时钟3"), 10);
    if (auto* pages = window->Get<runtime::TabControl>(QStringLiteral("选择夹1")))
        pages->setCurrentIndex(kPageMv);
    HighlightPageLabel();

    // The video plays instead of the song: pause it.
    window->SetCaption(QStringLiteral("播放暂停按钮"), QStringLiteral("继续"));
    ShowPlayPauseLook(false);
    SetVisible("MV框", hosts.mv.empty());
    if (gAudio)
        gAudio->Pause(gStream);
    StopSpectrumClock();
    SetTimer(QStringLiteral("频谱时钟"), 0);
    SetTimer(QStringLiteral("播放时钟"), 0);
    if (auto* radio = window->Get<runtime::HtmlView>(QStringLiteral("超文本浏览框1")))
        radio->Navigate(QStringLiteral("about:blank"));
    if (hosts.mv.empty())
        Notify(QStringLiteral("Zarvo提醒您："), Text(kMvHostUnsetText));
}

void ConnectSearchHandlers(runtime::UnitWindow& window)
{
    if (const std::string caFile = ReadSetting(SettingKey{"Online", "CaFile"}); !caFile.empty())
        net::SetHttpCaFile(caFile);
    auto on = [&window](const char* unit, UnitEvent event, void (*handler)()) {
        window.On(Text(unit), event, [handler](const EventArgs&) { handler(); });
    };
    window.On(QStringLiteral("搜索框"), UnitEvent::KeyDown, [](const EventArgs& args) { OnSearchBoxKeyDown(args.key); });
    window.On(QStringLiteral("搜索框1"), UnitEvent::KeyDown, [](const EventArgs& args) { OnSearchBox1KeyDown(args.key); });
    on("搜索框", UnitEvent::GotFocus, &OnSearchBoxGotFocus);
    on("搜索框1", UnitEvent::Changed, &OnSearchBox1Changed);
    on("图形按钮4", UnitEvent::Click, &OnSearchButtonClick);
    on("图形按钮3", UnitEvent::Click, &OnSearchButton3Click);
    on("图形按钮3", UnitEvent::RightClick, &OnSearchEngineButtonRightDown);
    on("图形按钮4", UnitEvent::RightClick, &OnSearchEngineLabelRightDown);
    on("网易云音乐", UnitEvent::Click, &StartNetEaseSearch);
    on("QQ音乐", UnitEvent::Click, &StartQqSearch);
    on("酷狗音乐", UnitEvent::Click, &StartKugouSearch);
    on("ZarvoAI引擎", UnitEvent::Click, &StartAiSearch);
    on("查找此歌曲MV", UnitEvent::Click, &OnMenuFindMv);
    ConnectSearchResultHandlers(window);
}

}  // namespace player
