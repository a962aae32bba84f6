// The search page on a main window: dispatch on the search source, the
// keyword boxes, and whole searches against a fake service on 127.0.0.1
// whose rows come back into the result lists.
#include "state/Globals.h"
#include "app/MainWindow.h"
#include "audio/AudioEngine.h"
#include "base/Threads.h"
#include "player/ConversionWorker.h"
#include "player/PageHandlers.h"
#include "player/PlaybackHandlers.h"
#include "player/PlaylistHandlers.h"
#include "player/PlaylistFile.h"
#include "player/SearchPage.h"
#include "player/SearchResultAdd.h"
#include "player/Settings.h"
#include "runtime/ListView.h"
#include "runtime/Process.h"
#include "runtime/RecordingDesktopServices.h"
#include "runtime/Units.h"
#include "windows/PromptWindow.h"

#include "../net/ScriptedServer.h"
#include "../net/TlsRelay.h"
#include "net/HttpRequest.h"
#include "PlayerTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

// Q_INIT_RESOURCE sits in a free function at global scope because the macro declares the
// resource's init function and cannot be used inside a namespace. The suite setup calls it once so
// the window's resource images load.
static void InitArtwork() { Q_INIT_RESOURCE(assets); }

namespace {

using runtime::EventArgs;
using runtime::UnitEvent;
using testing_net::Reply;
using testing_net::Request;
using testing_net::ScriptedServer;
using testing_net::SimpleReply;

// Reads the whole fixture file from the online fixture folder. A missing file inserts nothing, so
// it comes back as an empty reply body rather than an error.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(ZARVO_FIXTURE_DIR) + "/online/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
// of throwing. For example, "/mu" against "/music/" compares "/mu" with "/music/" and gives false.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Picks a fixture by the start of the request target; the first matching prefix in table order
// wins. For example, "/api/search/pc?s=x" is answered with netease_search.json. Any other target
// gets a 404 with the body "none".
Reply ServeFixtures(const Request& request) {
    const std::pair<const char*, const char*> pages[] = {
        {"/soso/fcgi-bin/client_search_cp?", "qq_search.jsonp"},
        {"/v8/playsong.html?", "qq_playsong.html"},
        {"/api/search/pc?", "netease_search.json"},
        {"/api/song/enhance/player/url?", "netease_player_url.json"},
        {"/music/", "proxy_search.json"},
    };
    for (const auto& [prefix, file] : pages) {
        if (StartsWith(request.target, prefix)) return SimpleReply("HTTP/1.1 200 OK", {}, Fixture(file));
    }
    return SimpleReply("HTTP/1.1 404 Not Found", {}, "none");
}

// Each test gets a fresh temporary home and a new main window with every handler group connected.
// The online base addresses are written to the settings and point at one scripted local server, so
// no search leaves the machine.
class SearchPageTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. The globals are built only if no earlier suite built them,
    // and the song bytes are made once and shared by every test.
    static void SetUpTestSuite() {
        InitArtwork();
        if (!GlobalsBuilt()) ConstructAllGlobals();
        SongBytes();  // made before the tests set their own program folder
    }

    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        // The program folder is set before anything is written, so the cache files under
        // ZarvoMusicCache land in this test's temporary directory.
        qputenv("ZARVO_HOME", home_.path().toUtf8());
        // All four online base keys point at server_, so every search and add in a test goes to
        // Serve unless a test overrides one key.
        for (const char* key : {"NetEaseBase", "QqSearchBase", "QqPlayBase", "ProxyBase"})
            player::WriteSetting(player::SettingKey{"Online", key}, server_.Url(""));
        ResetAllState();
        gOnline.searchSource = "网易";
        // Inline searches run on the calling thread, so a Start... call returns with its list
        // already filled. The threaded test turns this off.
        player::SetSearchInline(true);
        window_ = std::make_unique<MainWindow>();
        gPlaylist.songPaths.clear();
        player::ConnectPlaybackHandlers(*window_);
        player::ConnectPlaylistHandlers(*window_);
        player::ConnectPageHandlers(*window_);
        player::ConnectSearchHandlers(*window_);
        window_->show();
    }

    void TearDown() override {
        // Order matters here. The search and conversion threads stop first, then queued hand-overs
        // drain, then the stream is freed and state reset, and only then is the window destroyed.
        // Some tests have already reset window_; resetting a null unique_ptr does nothing.
        player::SetSearchInline(false);
        player::StopConversionWorkers();
        QCoreApplication::processEvents();
        if (gObjects.audio) gObjects.audio->StopAndFree(gPlayback.stream);
        ResetAllState();
        window_.reset();
        gPlaylist.songPaths.clear();
        qunsetenv("ZARVO_HOME");
    }

    // Sends a key-down with the given key code. The assertion fails if the window did not take the
    // event for that unit.
    void Key(const char* unit, int key) {
        EventArgs args;
        args.key = key;
        ASSERT_TRUE(window_->Raise(QString::fromUtf8(unit), UnitEvent::KeyDown, args));
    }
    void Raise(const char* unit, UnitEvent event) {
        // Streams the unit's name into the failure message, so a misspelled unit shows which one.
        ASSERT_TRUE(window_->Raise(QString::fromUtf8(unit), event)) << unit;
    }
    QString Caption(const char* unit) const { return window_->Caption(QString::fromUtf8(unit)); }
    void SetCaption(const char* unit, const char* text) {
        window_->SetCaption(QString::fromUtf8(unit), QString::fromUtf8(text));
    }
    runtime::ListView* List(const char* unit) const { return window_->List(QString::fromUtf8(unit)); }
    int Page(const char* tabs) const {
        return window_->Get<runtime::TabControl>(QString::fromUtf8(tabs))->currentIndex();
    }
    // The tests read an interval of 30 as the spinner timer running and 0 as stopped.
    int Interval(const char* timer) const { return window_->Timer(QString::fromUtf8(timer))->Interval(); }
    bool Shown(const char* unit) const { return !window_->Widget(QString::fromUtf8(unit))->isHidden(); }

    // Lets queued hand-overs run until `done` holds (at most ten seconds).
    template <class Done>
    bool WaitFor(Done done) {
        // Polls in 20 ms slices. done() is checked once more after the ten seconds, so the
        // caller's assertion sees the final state.
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    // A double-click on the list's current row; the add runs on a worker,
    // whose result the UI thread takes here.
    void AddCurrentRow(const char* list) {
        // The double-click only queues the add. The wait lets the worker's result reach the UI
        // thread before the caller checks the play list.
        Raise(list, UnitEvent::DoubleClick);
        ASSERT_TRUE(WaitFor([] { return !player::SearchResultAddBusy(); })) << list;
    }

    // The fixtures, plus a song at /song.mp3 that the NetEase player-URL
    // reply points at.
    Reply Serve(const Request& request) {
        // The fixed song paths are checked before the player-URL prefix. That prefix is checked
        // before ServeFixtures, which has a fixture for the same prefix, so the reply names this
        // server's own /song.mp3 address.
        if (request.target == "/song.mp3")
            return SimpleReply("HTTP/1.1 200 OK", {"Content-Type: audio/mpeg"}, SongBytes());
        // An HTML body under an .mp3 name, used to check that a page is never stored as a song.
        if (request.target == "/page.mp3")
            return SimpleReply("HTTP/1.1 200 OK", {"Content-Type: text/html"}, "<html><body>登录后收听</body></html>");
        if (request.target == "/busy.mp3") return SimpleReply("HTTP/1.1 503 Service Unavailable", {}, "busy");
        if (StartsWith(request.target, "/api/song/enhance/player/url?"))
            return SimpleReply(
                "HTTP/1.1 200 OK", {},
                R"({"data":[{"id":1,"url":")" + server_.Url("/song.mp3") + R"(","br":128000,"size":1}]})");
        return ServeFixtures(request);
    }
    static const std::string& SongBytes() {
        // Built once per process in a temporary folder that is removed afterwards. It is empty if
        // making the song failed, which the proxy test checks before comparing downloads.
        static const std::string bytes = [] {
            player::test::TempHome folder;
            const std::string path = folder / "song.mp3";
            return player::test::MakeSong(path, 0.5) ? player::test::ReadBytes(path) : std::string();
        }();
        return bytes;
    }
    runtime::ListView* FillList(const char* list, std::vector<QStringList> rows) {
        runtime::ListView* view = List(list);
        view->Clear();
        view->AddRows(rows);
        // Row 0 becomes current so that the next double-click acts on the first row.
        view->SetCurrentRow(0);
        return view;
    }
    // Cached("") gives the cache folder with a trailing slash. Tests use it to list leftovers and
    // to measure name lengths.
    std::string Cached(const char* name) const { return home_.path().toStdString() + "/ZarvoMusicCache/" + name; }
    int PlaylistRows() const { return List("播放列表框")->RowCount(); }

    // Members are destroyed in reverse order, so window_ goes first and the server outlives it,
    // still answering while the window shuts down. Serve captures this and reads server_ for its
    // own address.
    ScriptedServer server_{[this](const Request& request) { return Serve(request); }};
    QTemporaryDir home_;
    runtime::ScopedFakeDesktop desktop_;
    std::unique_ptr<MainWindow> window_;
};

// Which engine each trigger starts for each search source: the 选择夹2 page
// it shows (-1: nothing started).
TEST_F(SearchPageTest, TriggersDispatchOnTheSearchSource) {
    struct Trigger {
        const char* name;
        std::function<void()> fire;
    };
    // Key code 13 is the Enter key, as the trigger names say. 'A' stands for any other key, which
    // starts nothing for any source.
    const Trigger triggers[] = {
        {"Enter in 搜索框", [this] { Key("搜索框", 13); }},
        {"Enter in 搜索框1", [this] { Key("搜索框1", 13); }},
        {"another key", [this] { Key("搜索框", 'A'); }},
        {"图形按钮4", [this] { Raise("图形按钮4", UnitEvent::Click); }},
        {"图形按钮3", [this] { Raise("图形按钮3", UnitEvent::Click); }},
    };
    struct Case {
        const char* source;
        int pages[5];  // per trigger, in the order above
    };
    // Only exact source names dispatch, so the empty source and the lower-case variant start
    // nothing. For AI引擎, 图形按钮3 starts nothing while the other search triggers show page 3.
    const Case cases[] = {
        {"网易", {0, 0, -1, 0, 0}},    {"QQ音乐", {1, 1, -1, 1, 1}}, {"酷狗音乐", {2, 2, -1, 2, 2}},
        {"AI引擎", {3, 3, -1, 3, -1}}, {"", {-1, -1, -1, -1, -1}},   {"qq音乐", {-1, -1, -1, -1, -1}},
    };
    // Indexed by the expected 选择夹2 page. For example, the QQ音乐 case expects page 1 and the caption
    // captions[1].
    const char* captions[] = {"网易云", "QQ音乐", "酷狗音乐", "ZarvoAI"};
    for (const Case& c : cases) {
        for (size_t i = 0; i < std::size(triggers); ++i) {
            // Each trigger starts from the same state: the source set, 标签2 blank and 选择夹1 on page
            // 0. A trigger that starts nothing therefore leaves exactly these values.
            gOnline.searchSource = c.source;
            SetCaption("标签2", "");
            window_->Get<runtime::TabControl>(QStringLiteral("选择夹1"))->setCurrentIndex(0);
            triggers[i].fire();
            const int want = c.pages[i];
            SCOPED_TRACE(std::string(c.source) + " / " + triggers[i].name);
            if (want < 0) {
                EXPECT_EQ(Caption("标签2"), QString());
                EXPECT_EQ(Page("选择夹1"), 0);
            } else {
                EXPECT_EQ(Caption("标签2"), QString::fromUtf8(captions[want]));
                // Page 3 of 选择夹1 holds the result lists. Which list is shown is checked through
                // 选择夹2.
                EXPECT_EQ(Page("选择夹1"), 3);
                EXPECT_EQ(Page("选择夹2"), want);
            }
        }
    }
}

// Clicking the QQ音乐 menu unit runs one search on page 1 and fills ten rows from the fixture. The
// source is left as it was, so the next Enter goes back to page 0.
TEST_F(SearchPageTest, EngineMenuSearchesOnceWithoutChangingTheSource) {
    gOnline.searchSource = "网易";
    Raise("QQ音乐", UnitEvent::Click);
    EXPECT_EQ(Page("选择夹2"), 1);
    EXPECT_EQ(List("超级列表框2")->RowCount(), 10);
    EXPECT_EQ(gOnline.searchSource, "网易");
    Key("搜索框", 13);
    EXPECT_EQ(Page("选择夹2"), 0);
}

TEST_F(SearchPageTest, KeywordBoxesPlaceholderAndMirroring) {
    EXPECT_EQ(Caption("搜索框"), QStringLiteral("   搜索"));
    // Only the exact placeholder, with its three leading spaces, is cleared on focus. The same
    // word without the spaces, or any other text, is kept.
    for (auto [text, kept] : {std::pair{"   搜索", ""}, {"搜索", "搜索"}, {"晴天", "晴天"}}) {
        SetCaption("搜索框", text);
        Raise("搜索框", UnitEvent::GotFocus);
        EXPECT_EQ(Caption("搜索框"), QString::fromUtf8(kept)) << text;
    }
    // A change in 搜索框1 is copied into 搜索框. An Enter in 搜索框 copies the other way, overwriting the
    // "x" set here.
    SetCaption("搜索框1", "后来");
    Raise("搜索框1", UnitEvent::Changed);
    EXPECT_EQ(Caption("搜索框"), QStringLiteral("后来"));
    SetCaption("搜索框1", "x");
    SetCaption("搜索框", "晴天");
    gOnline.searchSource = "酷狗音乐";
    Key("搜索框", 13);
    EXPECT_EQ(Caption("搜索框1"), QStringLiteral("晴天"));
}

TEST_F(SearchPageTest, SearchesFillTheirListsAndEndWithTheDoneStatus) {
    SetCaption("搜索框", "晴天");
    player::StartNetEaseSearch();
    runtime::ListView* netEase = List("超级列表框1");
    // The fixture's first row gives its number, title, artist and id in cells 0 to 3. The id is
    // what a later add asks the player-URL service about.
    ASSERT_EQ(netEase->RowCount(), 3);
    EXPECT_EQ(netEase->Cell(0, 0), QStringLiteral("1"));
    EXPECT_EQ(netEase->Cell(0, 1), QStringLiteral("晴天"));
    EXPECT_EQ(netEase->Cell(0, 2), QStringLiteral("周杰伦"));
    EXPECT_EQ(netEase->Cell(0, 3), QStringLiteral("186016"));

    player::StartKugouSearch();
    runtime::ListView* proxy = List("歌曲列表");
    ASSERT_EQ(proxy->RowCount(), 2);
    // A row for which no address was found carries this text in the address cell. The add then
    // treats the row as having no address.
    EXPECT_EQ(proxy->Cell(1, 3), QStringLiteral("未获取到下载链接"));

    player::StartAiSearch();
    player::StartAiSearch();  // emptied by its start routine: no doubled rows
    runtime::ListView* all = List("歌曲列表1");
    ASSERT_EQ(all->RowCount(), 8);
    EXPECT_EQ(all->Cell(0, 3), QStringLiteral("网易音乐"));
    EXPECT_EQ(all->Cell(7, 3), QStringLiteral("酷狗音乐"));

    // After the last search, every busy sign is undone: both timers are stopped, 圆圈 is hidden, 蓝框
    // is shown, the memory timer is stopped and the MV view is blank.
    EXPECT_EQ(Caption("状态"), QStringLiteral("搜索完成！"));
    EXPECT_EQ(Interval("时钟1"), 0);
    EXPECT_EQ(Interval("时钟2"), 0);
    EXPECT_FALSE(Shown("圆圈"));
    EXPECT_TRUE(Shown("蓝框"));
    EXPECT_EQ(Interval("内存优化"), 0);
    EXPECT_EQ(window_->Get<runtime::HtmlView>(QStringLiteral("MV"))->Address(), QStringLiteral("about:blank"));
}

TEST_F(SearchPageTest, SearchesOnTheirOwnThreadsRunSideBySide) {
    player::SetSearchInline(false);
    SetCaption("搜索框", "晴天");
    player::StartKugouSearch();
    // On its own thread, a search shows its busy status and starts 时钟1 before any result arrives.
    EXPECT_EQ(Caption("状态"), QStringLiteral("正在搜索..."));
    EXPECT_EQ(Interval("时钟1"), 30);
    player::StartNetEaseSearch();
    player::StartQqSearch();
    // The three searches run at once, and each fills its own list. The done status is awaited
    // separately, after all the rows are in.
    ASSERT_TRUE(WaitFor([&] {
        return List("超级列表框1")->RowCount() == 3 && List("超级列表框2")->RowCount() == 10 &&
               List("歌曲列表")->RowCount() == 2;
    }));
    ASSERT_TRUE(WaitFor([&] { return Caption("状态") == QStringLiteral("搜索完成！"); }));
    EXPECT_EQ(List("超级列表框2")->Cell(0, 0), QStringLiteral("晴天"));
}

// A search belongs to the window: closing it stops a search that waits on
// a silent server, at once, and nothing of it comes back.
TEST_F(SearchPageTest, ClosingTheWindowStopsARunningSearch) {
    player::SetSearchInline(false);
    // Atomic because the scripted server runs its handler on its own thread.
    std::atomic<int> asked{0};
    ScriptedServer silent([&](const Request&) {
        ++asked;
        // Only a status line is sent, followed by a 20 s pause, so the search blocks in its read
        // until the window closes.
        return Reply{{testing_net::Step{"HTTP/1.1 200 OK\r\n", std::chrono::seconds(20)}}, true};
    });
    player::WriteSetting(player::SettingKey{"Online", "NetEaseBase"}, silent.Url(""));
    SetCaption("搜索框", "晴天");
    player::StartNetEaseSearch();
    ASSERT_TRUE(WaitFor([&] { return asked > 0; }));
    QElapsedTimer took;
    took.start();
    window_.reset();
    // Closing must not wait out the 20 s pause. With the 2.5 s bound, a join on a thread still in
    // its read would fail the test.
    EXPECT_LT(took.elapsed(), 2500);
    // StopAllThreads(0) must succeed, which the message says means the search's thread has ended
    // and was joined.
    EXPECT_TRUE(base::StopAllThreads(0)) << "the search's thread has ended and was joined";
    // Drains anything queued for the destroyed window; no result may arrive there.
    QCoreApplication::processEvents();
}

// ---- adding a result to the play list ----

TEST_F(SearchPageTest, ProxyResultIsDownloadedOnceThenTakenFromTheCache) {
    // Without song bytes, the byte comparisons below would compare empty strings and prove
    // nothing.
    ASSERT_FALSE(SongBytes().empty());
    FillList("歌曲列表", {{"0", "晴天", "周杰伦", QString::fromStdString(server_.Url("/song.mp3"))}});
    AddCurrentRow("歌曲列表");
    // The cache file is named title-artist.mp3 from the row's cells. The download goes through a
    // .tmp file, which must be gone afterwards.
    const std::string file = Cached("晴天-周杰伦.mp3");
    EXPECT_TRUE(player::test::ReadBytes(file) == SongBytes())
        << Caption("状态").toStdString() << desktop_.fake.calls.join(";").toStdString();
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
    EXPECT_EQ(PlaylistRows(), 1);
    EXPECT_EQ(gOnline.songUrl, server_.Url("/song.mp3"));
    EXPECT_EQ(Caption("状态"), QStringLiteral("添加成功！"));
    EXPECT_EQ(Interval("时钟1"), 0);
    // The play-list file on disk must already name the cached path, not the download address.
    EXPECT_NE(player::test::ReadBytes(player::PlaylistFilePath()).find(file), std::string::npos);

    // The second add of the same row is served from the cache: no new request reaches the server,
    // yet a second play-list row is added.
    const size_t downloads = server_.requests().size();
    AddCurrentRow("歌曲列表");
    EXPECT_EQ(server_.requests().size(), downloads);
    EXPECT_EQ(PlaylistRows(), 2);
    EXPECT_EQ(gPlaylist.songPaths.back(), file);
}

TEST_F(SearchPageTest, EachListNamesItsCacheFileAndFindsItsUrl) {
    const QString song = QString::fromStdString(server_.Url("/song.mp3"));
    // Each list keeps title, artist and address in different columns. In 超级列表框1, cell 3 is an id,
    // so the address is fetched from the player-URL service. 超级列表框2 names its file "title -
    // artist". 歌曲列表1 takes cells 0 and 1 as the name.
    struct Case {
        const char* list;
        QStringList row;
        const char* file;
    } cases[] = {
        {"超级列表框1", {"1", "晴天", "周杰伦", "186016"}, "晴天-周杰伦.mp3"},
        {"超级列表框2", {"晴天", "周杰伦", "叶惠美", song}, "晴天 - 周杰伦.mp3"},
        {"歌曲列表1", {"a_b", "..", song, "酷狗音乐"}, "a_b-...mp3"},
    };
    for (const Case& c : cases) {
        FillList(c.list, {c.row});
        AddCurrentRow(c.list);
        EXPECT_TRUE(player::test::ReadBytes(Cached(c.file)) == SongBytes()) << c.list;
    }
    EXPECT_EQ(PlaylistRows(), 3);

    // A name that had to be changed or cut gets a short hash of the song's
    // address, so that it never meets another song's file.
    const std::string longName(300, 'n');
    // The names depend only on their arguments: the same name and address give the same file every
    // time.
    const std::string names[] = {player::MusicCacheFile("a/b-..", "http://h/1.mp3"),
                                 player::MusicCacheFile("a/b-..", "http://h/2.mp3"),
                                 player::MusicCacheFile(longName + "1", "http://h/1.mp3"),
                                 player::MusicCacheFile(longName + "2", "http://h/2.mp3")};
    EXPECT_EQ(names[0], player::MusicCacheFile("a/b-..", "http://h/1.mp3"));
    // "a/b-.." has its slash replaced, so the file gets "~" and a hash of the address after
    // "a_b-..". It therefore differs both per address and from the plain "a_b-...mp3" made by the
    // list add above.
    EXPECT_EQ(names[0].rfind(Cached("a_b-..~"), 0), 0u);
    EXPECT_NE(names[0], names[1]);
    EXPECT_NE(names[0], Cached("a_b-...mp3"));
    EXPECT_NE(names[2], names[3]);
    for (const std::string& name : names)
        EXPECT_LE(name.size() - Cached("").size(), 244u) << name;  // with ".tmp", within a file name's 255 bytes
    // The QQ row was probed in its mp3 form before the download.
    EXPECT_EQ(server_.requests()[0].target, "/api/song/enhance/player/url?id=186016&ids=[186016]&br=3200000");
}

TEST_F(SearchPageTest, FailedDownloadsAreReportedAndLeaveNothingBehind) {
    struct Case {
        const char* list;
        QStringList row;
        const char* message;
    } cases[] = {
        {"歌曲列表", {"0", "a", "b", QString::fromStdString(server_.Url("/gone.mp3"))}, "a-b添加失败!!"},
        {"超级列表框2", {"a", "b", "", QString::fromStdString(server_.Url("/gone.mp3"))}, "ab添加失败，此音乐无版权!!"},
        // Not a refusal: what happened is said instead.
        {"超级列表框2",
         {"a", "b", "", QString::fromStdString(server_.Url("/busy.mp3"))},
         "ab添加失败!!\n服务器出错（HTTP 503）"},
        {"歌曲列表",
         {"0", "c", "d", QString::fromStdString(server_.Url("/busy.mp3"))},
         "c-d添加失败!!\n服务器出错（HTTP 503）"},
        // A web page where the song should be is never stored as the song.
        {"歌曲列表",
         {"0", "e", "f", QString::fromStdString(server_.Url("/page.mp3"))},
         "e-f添加失败!!\n下载的内容不是音频"},
    };
    for (const Case& c : cases) {
        desktop_.fake.calls.clear();
        FillList(c.list, {c.row});
        AddCurrentRow(c.list);
        // Clearing the calls before each case makes the expected list exactly that case's one box.
        EXPECT_EQ(desktop_.fake.calls, QStringList{QStringLiteral("MessageBox|") + QString::fromUtf8(c.message) +
                                                   QStringLiteral("|Zarvo提醒您：|Ok|Error")});
        EXPECT_EQ(Caption("状态"), QStringLiteral("添加失败！"));
        EXPECT_EQ(Interval("时钟1"), 0);
    }
    EXPECT_EQ(PlaylistRows(), 0);
    // Any file left in the cache folder, including a .tmp, fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(Cached(""))) ADD_FAILURE() << entry.path();
}

// A cached file that does not decode (a page saved by an older version) is
// fetched again instead of being added.
TEST_F(SearchPageTest, CachedFileThatIsNotAudioIsFetchedAgain) {
    std::filesystem::create_directories(Cached(""));
    // A non-audio file is planted under the name the row will use. The add must check it, fetch
    // the song again and overwrite it.
    std::ofstream(Cached("晴天-周杰伦.mp3"), std::ios::binary) << "<html>not a song</html>";
    FillList("歌曲列表", {{"0", "晴天", "周杰伦", QString::fromStdString(server_.Url("/song.mp3"))}});
    AddCurrentRow("歌曲列表");
    EXPECT_TRUE(player::test::ReadBytes(Cached("晴天-周杰伦.mp3")) == SongBytes());
    EXPECT_EQ(Caption("状态"), QStringLiteral("添加成功！"));
    EXPECT_EQ(PlaylistRows(), 1);

    // With the page still at the address, nothing is added at all.
    std::ofstream(Cached("c-d.mp3"), std::ios::binary) << "<html>not a song</html>";
    FillList("歌曲列表", {{"0", "c", "d", QString::fromStdString(server_.Url("/page.mp3"))}});
    AddCurrentRow("歌曲列表");
    EXPECT_EQ(Caption("状态"), QStringLiteral("添加失败！"));
    EXPECT_EQ(PlaylistRows(), 1);
    EXPECT_FALSE(std::filesystem::exists(Cached("c-d.mp3")));
}

// A search whose service fails says so, instead of looking like one that
// found nothing.
TEST_F(SearchPageTest, FailedSearchSaysSo) {
    ScriptedServer failing(
        [](const Request&) { return SimpleReply("HTTP/1.1 500 Internal Server Error", {}, "oops"); });
    player::WriteSetting(player::SettingKey{"Online", "NetEaseBase"}, failing.Url(""));
    SetCaption("搜索框", "晴天");
    player::StartNetEaseSearch();
    // A 500 from the service gives no rows and a failure status instead of the done status, and
    // the spinner is stopped.
    EXPECT_EQ(List("超级列表框1")->RowCount(), 0);
    EXPECT_EQ(Caption("状态"), QStringLiteral("搜索失败！"));
    EXPECT_FALSE(Shown("圆圈"));
    EXPECT_EQ(Interval("时钟1"), 0);
}

TEST_F(SearchPageTest, RowWithoutAddressAddsNothingAndStopsTheSpinner) {
    // The address cell holds the not-found text, not an address, so no message box appears; only
    // the status and the stopped timer show the failure.
    FillList("歌曲列表", {{"0", "a", "b", "未获取到下载链接"}});
    AddCurrentRow("歌曲列表");
    EXPECT_EQ(PlaylistRows(), 0);
    EXPECT_TRUE(desktop_.fake.calls.isEmpty());
    EXPECT_EQ(Interval("时钟1"), 0);
    EXPECT_EQ(Caption("状态"), QStringLiteral("添加失败！"));
}

// Short limits for the hostile servers below, instead of 15 s without data.
class SearchAddLimits {
public:
    // Saves the current download options and installs short ones: 1 s of wait, a minimum average
    // rate of 2000 and a 1 s grace. The destructor puts the saved options back, even when an
    // assertion returns from the test early.
    SearchAddLimits() : saved_(player::SearchResultDownloadOptions()) {
        player::SetSearchResultDownloadOptions({.waitSeconds = 1, .minAverageRate = 2000, .rateGraceSeconds = 1});
    }
    ~SearchAddLimits() { player::SetSearchResultDownloadOptions(saved_); }

private:
    net::DownloadOptions saved_;
};

// Runs start, then the UI thread's events until no add is busy; gives the
// longest gap between the ticks of a 10 ms timer on the UI thread.
qint64 LongestTickGap(const std::function<void()>& start, const std::function<bool()>& done) {
    // last starts at 0, so the first gap counts from the start. The final max also counts the time
    // since the last tick, so a stall at the very end is measured as well.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    // The probe starts before start() runs, so a block inside the double-click handler itself
    // shows up as a gap.
    probe.start();
    start();
    while (!done() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return std::max(longest, clock.elapsed() - last);
}

TEST_F(SearchPageTest, HostileSongServersNeverHoldTheWindow) {
    SearchAddLimits limits;
    // All three servers declare or send a 50000-byte body. None of them lets a download finish
    // before the short limits end it.
    const std::string body(50000, 'x');
    ScriptedServer hostile([&](const Request& r) {
        if (r.target == "/trickle") {
            Reply reply{{testing_net::Step{"HTTP/1.1 200 OK\r\nContent-Length: 50000\r\n\r\n"}}, true};
            // 300 bytes at one per 20 ms take 6 s and never reach the declared 50000. The rate
            // stays below the minimum, so the add must end on the rate rule.
            for (int i = 0; i < 300; ++i) reply.steps.push_back(testing_net::Step{"x", std::chrono::milliseconds(20)});
            return reply;
        }
        if (r.target == "/stall")
            return Reply{{testing_net::Step{"HTTP/1.1 200 OK\r\nContent-Length: 50000\r\n\r\n" + body.substr(0, 1000)},
                          testing_net::Step{body, std::chrono::seconds(20)}},
                         true};
        // All of a body without a length, and the connection never closes.
        return Reply{
            {testing_net::Step{"HTTP/1.0 200 OK\r\n\r\n" + body}, testing_net::Step{"", std::chrono::seconds(20)}},
            false};
    });
    for (const char* path : {"/trickle", "/stall", "/open"}) {
        SCOPED_TRACE(path);
        desktop_.fake.calls.clear();
        // path + 1 drops the leading slash. The row's title becomes "trickle", "stall" or "open",
        // and that title starts the expected message.
        FillList("歌曲列表", {{"0", path + 1, "x", QString::fromStdString(hostile.Url(path))}});
        QElapsedTimer took;
        took.start();
        const qint64 gap = LongestTickGap(
            [&] {
                Raise("歌曲列表", UnitEvent::DoubleClick);
                // The busy state shows before the UI thread returns.
                EXPECT_EQ(Caption("状态"), QStringLiteral("正在添加此音乐..."));
                EXPECT_TRUE(Shown("圆圈"));
                EXPECT_EQ(Interval("时钟1"), 30);
            },
            [] { return !player::SearchResultAddBusy(); });
        // The window answers as a click must, within 0.3 s, while the
        // server holds the add for 20 s (a window it held would stall for
        // that long); a tighter bound would measure the machine's load.
        EXPECT_LT(gap, 300);
        // With 1 s limits, each failure must end well within 4 s, not after the server's 20 s.
        EXPECT_LT(took.elapsed(), 4000);
        EXPECT_EQ(Caption("状态"), QStringLiteral("添加失败！"));
        ASSERT_EQ(desktop_.fake.calls.size(), 1);
        // Only the message's start is fixed. The reason after the line break depends on which
        // limit ended the download.
        EXPECT_TRUE(desktop_.fake.calls[0].startsWith(QStringLiteral("MessageBox|") + QString::fromUtf8(path + 1) +
                                                      QStringLiteral("-x添加失败!!\n")))
            << desktop_.fake.calls[0].toStdString();
    }
    EXPECT_EQ(PlaylistRows(), 0);
    for (const auto& entry : std::filesystem::directory_iterator(Cached(""))) ADD_FAILURE() << entry.path();
}

TEST_F(SearchPageTest, AddsWaitTheirTurnInTheOrderOfTheDoubleClicks) {
    ScriptedServer songs([&](const Request& r) {
        // The first song is the slower one: side by side it would come last.
        Reply reply = SimpleReply("HTTP/1.1 200 OK", {}, SongBytes());
        // The first song waits 400 ms before its reply. If the adds ran side by side, the quick
        // song would be added first and the order checks below would fail.
        if (r.target == "/slow.mp3") reply.steps.front().pauseBefore = std::chrono::milliseconds(400);
        return reply;
    });
    runtime::ListView* view =
        FillList("歌曲列表", {{"0", "slow", "a", QString::fromStdString(songs.Url("/slow.mp3"))},
                              {"1", "quick", "b", QString::fromStdString(songs.Url("/quick.mp3"))}});
    Raise("歌曲列表", UnitEvent::DoubleClick);
    view->SetCurrentRow(1);
    Raise("歌曲列表", UnitEvent::DoubleClick);
    // Right after the second double-click, both adds are still pending.
    EXPECT_TRUE(player::SearchResultAddBusy());
    ASSERT_TRUE(WaitFor([] { return !player::SearchResultAddBusy(); }));
    ASSERT_EQ(gPlaylist.songPaths.size(), 2u);
    // The play list follows the order of the double-clicks, not the order in which downloads could
    // finish.
    EXPECT_EQ(gPlaylist.songPaths[0], Cached("slow-a.mp3"));
    EXPECT_EQ(gPlaylist.songPaths[1], Cached("quick-b.mp3"));
    EXPECT_EQ(Caption("状态"), QStringLiteral("添加成功！"));
}

TEST_F(SearchPageTest, ClosingTheWindowCancelsARunningAddAndKeepsItsPartialFile) {
    const std::string body(30000, 'y');
    ScriptedServer stalled([&](const Request&) {
        // 12000 of the declared 30000 bytes come at once, and the rest only after 20 s. The add is
        // therefore mid-download when the window closes.
        return Reply{{testing_net::Step{"HTTP/1.1 200 OK\r\nContent-Length: 30000\r\n\r\n" + body.substr(0, 12000)},
                      testing_net::Step{body.substr(12000), std::chrono::seconds(20)}},
                     true};
    });
    FillList("歌曲列表", {{"0", "s", "t", QString::fromStdString(stalled.Url("/s.mp3"))}});
    Raise("歌曲列表", UnitEvent::DoubleClick);
    const std::string partial = Cached("s-t.mp3.tmp");
    // Waits until the first part is on disk in the .tmp file before closing the window.
    ASSERT_TRUE(WaitFor([&] { return player::test::ReadBytes(partial).size() >= 12000; }));
    QElapsedTimer took;
    took.start();
    window_.reset();
    // Closing must cancel the download within a second, not wait for the server.
    EXPECT_LT(took.elapsed(), 1000);
    // The downloader's own rule for a cancel: what came stays for a resume.
    EXPECT_EQ(player::test::ReadBytes(partial), body.substr(0, 12000));
    EXPECT_FALSE(std::filesystem::exists(Cached("s-t.mp3")));
}

// An https song behind a TLS relay with a certificate made for the test:
// trusted through the CA file, resumed after a dropped connection; refused
// cleanly while untrusted.
TEST_F(SearchPageTest, HttpsSongsNeedATrustedCertificateAndResume) {
    std::atomic<int> calls{0};
    ScriptedServer songs([&](const Request& r) {
        const std::string& song = SongBytes();
        // The first request gets the full length but only half the body. The next request is
        // answered from its Range header.
        if (calls++ == 0) {
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(song.size()) + "\r\n\r\n";
            return Reply{{testing_net::Step{head + song.substr(0, song.size() / 2)}}, true};
        }
        const std::string range = r.Header("Range");
        // The header's form is "bytes=N-", and stoul stops at the '-'. For example, with a song of
        // 1000 bytes, "bytes=500-" gives start 500 and the reply "Content-Range: bytes
        // 500-999/1000".
        const size_t start = range.empty() ? 0 : std::stoul(range.substr(range.find('=') + 1));
        return SimpleReply("HTTP/1.1 206 Partial Content",
                           {"Content-Range: bytes " + std::to_string(start) + "-" + std::to_string(song.size() - 1) +
                            "/" + std::to_string(song.size())},
                           song.substr(start));
    });
    testing_net::TlsRelay relay(songs.port(), home_.path().toStdString());
    // The relay needs the openssl program to make its certificate; without it the test is skipped.
    if (!relay.ok()) GTEST_SKIP() << "no openssl program to make a certificate";

    // The certificate is trusted only for the first add. It is cleared right after, so the second
    // add runs without it.
    net::SetHttpCaFile(relay.certificate());
    FillList("歌曲列表", {{"0", "tls", "ok", QString::fromStdString(relay.Url("/s.mp3"))}});
    AddCurrentRow("歌曲列表");
    net::SetHttpCaFile("");
    EXPECT_TRUE(player::test::ReadBytes(Cached("tls-ok.mp3")) == SongBytes());
    EXPECT_EQ(PlaylistRows(), 1);
    const std::vector<Request> requests = songs.requests();
    ASSERT_EQ(requests.size(), 2u);
    // Exactly two requests: the cut-off one and a resume asking for the bytes from the half
    // onwards.
    EXPECT_EQ(requests[1].Header("Range"), "bytes=" + std::to_string(SongBytes().size() / 2) + "-");

    FillList("歌曲列表", {{"0", "tls", "untrusted", QString::fromStdString(relay.Url("/s.mp3"))}});
    AddCurrentRow("歌曲列表");
    EXPECT_EQ(Caption("状态"), QStringLiteral("添加失败！"));
    ASSERT_EQ(desktop_.fake.calls.size(), 1);
    EXPECT_TRUE(desktop_.fake.calls[0].contains(QStringLiteral("tls-untrusted添加失败!!\n服务器证书不受信任")))
        << desktop_.fake.calls[0].toStdString();
    EXPECT_FALSE(std::filesystem::exists(Cached("tls-untrusted.mp3")));
    EXPECT_FALSE(std::filesystem::exists(Cached("tls-untrusted.mp3.tmp")));
    // The untrusted add fails during the TLS handshake, so no request reaches the song server, and
    // neither a song nor a .tmp file is left.
    EXPECT_EQ(songs.requests().size(), 2u);
}

// ---- the music-video lookup ----

TEST_F(SearchPageTest, FindMvShowsTheVideoSearchForTheCurrentRowAndPauses) {
    // The lookup only builds an address for the MV view, and the test only reads that address
    // back. No request to this port is awaited.
    player::WriteSetting(player::SettingKey{"Online", "MvBase"}, "http://127.0.0.1:9");
    runtime::ListView* songs = List("播放列表框");
    songs->AddRow({"/m/a.mp3", "  1", QStringLiteral("周杰伦-晴天"), "04:29", {}});
    // Row 0 is the added song, whose name cell gives the keyword. With no current row (-1), the
    // keyword is empty.
    for (auto [row, keyword] : {std::pair{0, "%E5%91%A8%E6%9D%B0%E4%BC%A6-%E6%99%B4%E5%A4%A9"}, {-1, ""}}) {
        songs->SetCurrentRow(row);
        Raise("查找此歌曲MV", UnitEvent::Click);
        EXPECT_EQ(window_->Get<runtime::HtmlView>(QStringLiteral("MV"))->Address(),
                  QStringLiteral("http://127.0.0.1:9/?keyword=") + QString::fromUtf8(keyword));
        EXPECT_EQ(Page("选择夹1"), 5);
        EXPECT_FALSE(Shown("MV框"));
        // Nothing plays here, so no pause is shown (the pause of a playing
        // song is a media-controls test).
        EXPECT_EQ(Caption("播放暂停按钮"), QStringLiteral("播放"));
        EXPECT_EQ(window_->Get<runtime::HtmlView>(QStringLiteral("超文本浏览框1"))->Address(),
                  QStringLiteral("about:blank"));
    }
    // With a site set, the lookup opens no prompt window.
    EXPECT_EQ(CurrentPromptWindow(), nullptr);
}

TEST_F(SearchPageTest, FindMvWithoutConfiguredSiteSaysSo) {
    // Without a configured site, page 5 shows 选择夹1's MV框 and a prompt with the unset-site text.
    Raise("查找此歌曲MV", UnitEvent::Click);
    EXPECT_EQ(Page("选择夹1"), 5);
    EXPECT_TRUE(Shown("MV框"));
    EXPECT_EQ(gPrompt.text, player::kMvHostUnsetText);
    // The prompt window is deleted here, so it does not reach the next test.
    delete CurrentPromptWindow();
}

}  // namespace
