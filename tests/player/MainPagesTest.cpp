// The page bar, the busy spinner and the play-list menu commands, driven
// through the handlers and timer ticks of a main window.
#include "state/Globals.h"
#include "app/MainWindow.h"
#include "desktop/DesktopLyricWindow.h"
#include "player/BusySpinner.h"
#include "player/MainMenus.h"
#include "player/MainPages.h"
#include "player/PageHandlers.h"
#include "player/Playlist.h"
#include "player/Settings.h"
#include "runtime/Colours.h"
#include "runtime/ListView.h"
#include "runtime/RecordingDesktopServices.h"
#include "runtime/Units.h"
#include "windows/DownloadDialog.h"
#include "windows/PromptWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

static void InitArtwork() { Q_INIT_RESOURCE(assets); }

namespace {

using runtime::UnitEvent;

// Reads the whole file as raw bytes. A missing file gives an empty string, because the stream
// fails and the iterator range is empty.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the bytes to a temporary stream, which closes and flushes the file before the line ends.
// The tests rely on that when they read the file back or hand its path to the code under test.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Each test gets a fresh main window on a temporary home directory, with the page handlers
// connected and a fake desktop installed. The helpers name window units by their captions as they
// stand.
class MainPagesTest : public ::testing::Test {
protected:
    // The globals are built only once per test process, guarded by GlobalsBuilt. ResetAllState in
    // SetUp then clears them for each test.
    static void SetUpTestSuite() {
        InitArtwork();
        if (!GlobalsBuilt()) ConstructAllGlobals();
    }

    // The temporary directory must exist, because ZARVO_HOME points there. Settings, downloads and
    // the updater path then all fall inside it.
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        qputenv("ZARVO_HOME", home_.path().toUtf8());
        // State is reset before the theme and spinner fields are set, so that reset does not undo
        // them.
        ResetAllState();
        // The label and highlight colours are set to two distinct values, so the colour checks can
        // tell a highlighted page label from the others.
        gTheme.labelColour = 0x112233;
        gTheme.highlightColour = 0x4080FF;
        // The spinner starts from its first glyph, so the first 时钟1 tick shows 0xE052.
        gOnline.spinnerGlyph = player::kFirstSpinnerGlyph;
        window_ = std::make_unique<MainWindow>();
        player::ConnectPageHandlers(*window_);
        // The menu commands act on the play list of this window.
        player::SetPlaylistWindow(window_.get());
        window_->show();
    }

    // Any prompt window a test left open is deleted first. Deleting a null pointer does nothing.
    // State is then reset again and the home variable is removed, so nothing leaks into the next
    // test.
    void TearDown() override {
        delete CurrentPromptWindow();
        window_.reset();
        ResetAllState();
        qunsetenv("ZARVO_HOME");
    }

    std::string Home() const { return home_.path().toStdString(); }

    // Fails the test at once when Raise returns false for the unit. Page-label clicks default to
    // LeftDown; menu items and image buttons pass Click explicitly.
    void Click(const char* unit, UnitEvent event = UnitEvent::LeftDown) {
        ASSERT_TRUE(window_->Raise(QString::fromUtf8(unit), event)) << unit;
    }
    // A timer tick is raised on the timer unit like any other event.
    void Tick(const char* timer) { Click(timer, UnitEvent::Tick); }
    // An interval of 0 is how these tests read a timer as stopped.
    int Interval(const char* timer) const { return window_->Timer(QString::fromUtf8(timer))->Interval(); }
    int Page() const { return window_->Get<runtime::TabControl>(QStringLiteral("选择夹1"))->currentIndex(); }
    int UnderlineX() const { return window_->Widget(QStringLiteral("图片框10"))->x(); }
    // Moves the underline picture to the given x. The y stays fixed at 63, so only the horizontal
    // slide changes.
    void PlaceUnderline(int x) { window_->Widget(QStringLiteral("图片框10"))->move(x, 63); }
    QString Caption(const char* unit) const { return window_->Caption(QString::fromUtf8(unit)); }
    // This checks the widget's own hidden flag rather than isVisible, so a unit counts as shown
    // even if its parent is not.
    bool Shown(const char* unit) const { return !window_->Widget(QString::fromUtf8(unit))->isHidden(); }
    runtime::ListView* List(const char* unit) const { return window_->List(QString::fromUtf8(unit)); }
    QColor TextColour(const char* unit) const {
        return window_->Widget(QString::fromUtf8(unit))->palette().color(QPalette::WindowText);
    }

    // Ticks the underline clock until it stops; the number of ticks.
    int SlideToRest() {
        // The cap of 1000 ticks ends the loop if the clock never stops. A return of 1000 then
        // means the underline never came to rest.
        int ticks = 0;
        while (Interval("时钟3") != 0 && ticks < 1000) {
            Tick("时钟3");
            ++ticks;
        }
        return ticks;
    }

    void AddSong(const std::string& path, const QString& name) {
        // The path goes into gPlaylist.songPaths and the row into the list in the same order. This
        // keeps row index i and songPaths[i] naming the same song. The menu tests select by row
        // and expect the matching file.
        gPlaylist.songPaths.push_back(path);
        List("播放列表框")
            ->AddRow({QString::fromStdString(path), QStringLiteral("  1"), name, QStringLiteral("03:00"), {}});
    }

    QTemporaryDir home_;
    runtime::ScopedFakeDesktop desktop_;
    std::unique_ptr<MainWindow> window_;
};

// ---- the underline ----

TEST(UnderlineStepTest, StepsTenPixelsAndSnapsToTheRestingPlace) {
    struct Case {
        int page, x;
        player::UnderlineStep expected;
    };
    const Case cases[] = {
        {0, 100, {90, false}},
        {0, 10, {0, true}},
        {0, 5, {0, true}},
        {0, 0, {0, true}},
        {2, 0, {10, false}},
        {2, 450, {460, true}},
        {2, 455, {460, true}},
        {2, 460, {460, true}},
        // Coming from the right: the step that passes the target snaps back.
        {3, 460, {450, false}},
        {3, 100, {96, true}},
        {3, 108, {98, false}},
        // Coming from the left, and sitting at rest just left of the target.
        {1, 0, {10, false}},
        {1, 180, {190, false}},
        {1, 190, {190, true}},
        {4, 369, {369, true}},
        {5, 277, {277, true}},
        {5, 460, {450, false}},
    };
    for (const Case& c : cases) {
        const player::UnderlineStep step = player::NextUnderlineStep(c.page, c.x);
        EXPECT_EQ(step.x, c.expected.x) << "page " << c.page << " from " << c.x;
        EXPECT_EQ(step.rests, c.expected.rests) << "page " << c.page << " from " << c.x;
    }
}

// The slide starts from the settings rest at 460. The first tick steps to 450. From there 35 more
// ten-pixel steps reach 100, and one snap step lands on 96. That makes 36 ticks counted by
// SlideToRest, 37 in all.
TEST_F(MainPagesTest, LibraryFromTheSettingsRestRestsAt96After37Ticks) {
    window_->Get<runtime::TabControl>(QStringLiteral("选择夹1"))->setCurrentIndex(player::kPageSettings);
    PlaceUnderline(460);
    Click("曲库");
    EXPECT_EQ(Page(), player::kPageLibrary);
    EXPECT_EQ(Interval("时钟3"), 10);
    Tick("时钟3");
    EXPECT_EQ(UnderlineX(), 450);
    EXPECT_EQ(SlideToRest(), 36);
    EXPECT_EQ(UnderlineX(), 96);
}

// The cases run in turn from wherever the last one left the underline. So each rest is checked
// after sliding in from a different starting place.
TEST_F(MainPagesTest, EachLabelShowsItsPageAndTheUnderlineRestsUnderIt) {
    struct Case {
        const char* label;
        int page, rest;
    };
    const Case cases[] = {{"歌词1", 1, 190}, {"电台", 4, 369}, {"设置", 2, 460},
                          {"MV1", 5, 277},   {"曲库", 3, 96},  {"我的", 0, 0}};
    for (const Case& c : cases) {
        Click(c.label);
        EXPECT_EQ(Page(), c.page) << c.label;
        SlideToRest();
        EXPECT_EQ(UnderlineX(), c.rest) << c.label;
        EXPECT_EQ(TextColour(c.label), runtime::FromColorRef(gTheme.highlightColour)) << c.label;
        // Only the label of the shown page takes the highlight colour. Every other label goes back
        // to the plain label colour.
        for (const char* other : {"我的", "歌词1", "设置", "曲库", "电台", "MV1"}) {
            if (std::string(other) != c.label) {
                EXPECT_EQ(TextColour(other), runtime::FromColorRef(gTheme.labelColour)) << other << " on " << c.label;
            }
        }
    }
    EXPECT_EQ(Caption("MV1"), QStringLiteral("MV"));
    EXPECT_EQ(Caption("歌词1"), QStringLiteral("歌词"));
}

// Clicking the page already shown starts the clock again at 10 ms. Because the underline already
// sits at its rest, the single tick leaves it in place and stops the clock.
TEST_F(MainPagesTest, ClickingTheShownPageRestartsTheClockForOneTick) {
    for (const char* label : {"我的", "设置", "曲库", "歌词1"}) {
        Click(label);
        SlideToRest();
        const int rest = UnderlineX();
        Click(label);
        EXPECT_EQ(Interval("时钟3"), 10) << label;
        Tick("时钟3");
        EXPECT_EQ(UnderlineX(), rest) << label;
        EXPECT_EQ(Interval("时钟3"), 0) << label;
    }
}

// ---- the page handlers ----

TEST_F(MainPagesTest, ResultFrameShowsOnlyWhenBothResultListsHoldRows) {
    // On the library page, 蓝框 stays hidden until both 超级列表框1 and 超级列表框2 hold at least one row.
    // Each click re-runs the check.
    Click("曲库");
    EXPECT_FALSE(Shown("蓝框"));
    List("超级列表框1")->AddRow({QStringLiteral("歌"), QStringLiteral("手"), {}, {}});
    Click("曲库");
    EXPECT_FALSE(Shown("蓝框"));
    List("超级列表框2")->AddRow({QStringLiteral("歌"), QStringLiteral("手"), {}, {}});
    Click("曲库");
    EXPECT_TRUE(Shown("蓝框"));
    Click("我的");
    EXPECT_FALSE(Shown("蓝框"));
    // A page change from elsewhere (the search) copies the search text over.
    window_->SetCaption(QStringLiteral("搜索框"), QStringLiteral("晴天"));
    // The tab index is set directly, not through the label. The library page's own change handler
    // must still show the frame, copy 搜索框 into 搜索框1 and highlight 曲库.
    window_->Get<runtime::TabControl>(QStringLiteral("选择夹1"))->setCurrentIndex(player::kPageLibrary);
    EXPECT_TRUE(Shown("蓝框"));
    EXPECT_EQ(Caption("搜索框1"), QStringLiteral("晴天"));
    EXPECT_EQ(TextColour("曲库"), runtime::FromColorRef(gTheme.highlightColour));
}

TEST_F(MainPagesTest, PagesStopTheMemoryClockBlankTheViewsAndCarryTheSong) {
    auto* mv = window_->Get<runtime::HtmlView>(QStringLiteral("MV"));
    // The memory clock and the MV view are set running and the MV frame is hidden first. Leaving
    // for the settings page must then undo all three.
    window_->Timer(QStringLiteral("内存优化"))->SetInterval(1000);
    mv->Navigate(QStringLiteral("http://127.0.0.1/mv"));
    window_->SetUnitVisible(QStringLiteral("MV框"), false);
    Click("设置");
    EXPECT_EQ(Interval("内存优化"), 0);
    EXPECT_EQ(mv->Address(), QStringLiteral("about:blank"));
    EXPECT_TRUE(Shown("MV框"));

    // The song caption and cover set on the main page must be carried to the lyrics page's 透明标签3
    // and 图片框3 when that page opens. The cover is compared pixel by pixel.
    window_->SetCaption(QStringLiteral("歌曲名标签"), QStringLiteral("歌手 - 歌名"));
    QPixmap cover(8, 8);
    cover.fill(Qt::red);
    window_->Get<runtime::PictureBox>(QStringLiteral("图片框2"))->SetPicture(cover);
    Click("歌词1");
    EXPECT_EQ(Caption("透明标签3"), QStringLiteral("歌手 - 歌名"));
    EXPECT_EQ(window_->Get<runtime::PictureBox>(QStringLiteral("图片框3"))->Picture().toImage(), cover.toImage());
}

TEST_F(MainPagesTest, RadioPageOpensTheConfiguredAddressOrSaysNoneIsSet) {
    auto* radio = window_->Get<runtime::HtmlView>(QStringLiteral("超文本浏览框1"));
    // With no RadioUrl setting, the radio view stays blank. A child label named 电台地址提示 is shown,
    // naming the key to set.
    Click("电台");
    EXPECT_EQ(radio->Address(), QStringLiteral("about:blank"));
    auto* notice = radio->findChild<QLabel*>(QStringLiteral("电台地址提示"));
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isHidden());
    EXPECT_TRUE(notice->text().contains(QStringLiteral("RadioUrl")));

    // The setting is written between clicks. It must therefore be read on each visit to the radio
    // page, not cached. Leaving the page blanks the view again.
    ASSERT_TRUE(player::WriteSetting({"Online", "RadioUrl"}, "http://127.0.0.1:8080/radio"));
    Click("电台");
    EXPECT_EQ(radio->Address(), QStringLiteral("http://127.0.0.1:8080/radio"));
    EXPECT_TRUE(notice->isHidden());
    Click("我的");
    EXPECT_EQ(radio->Address(), QStringLiteral("about:blank"));
}

// ---- the spinner ----

TEST_F(MainPagesTest, SpinnerShowsEachFrameThenPausesAndStartsOver) {
    // A tick of the pause clock 时钟2 starts the frame clock 时钟1 at kSpinnerFrameMs and stops
    // itself.
    Tick("时钟2");
    EXPECT_EQ(Interval("时钟1"), player::kSpinnerFrameMs);
    EXPECT_EQ(Interval("时钟2"), 0);
    // Each frame tick shows the current glyph and moves spinnerGlyph on by one.
    Tick("时钟1");
    EXPECT_EQ(Caption("圆圈"), QString(QChar(0xE052)));
    EXPECT_EQ(gOnline.spinnerGlyph, 0xE053);
    // After 121 frame ticks the caption shows 0xE0CA, and the frame clock is still running.
    for (int frame = 2; frame <= 121; ++frame) Tick("时钟1");
    EXPECT_EQ(Caption("圆圈"), QString(QChar(0xE0CA)));
    EXPECT_EQ(Interval("时钟1"), player::kSpinnerFrameMs);
    // The 122nd tick ends the round: blank label, a pause, then the first frame again.
    Tick("时钟1");
    EXPECT_EQ(Caption("圆圈"), QStringLiteral(" "));
    EXPECT_EQ(gOnline.spinnerGlyph, 0xE052);
    EXPECT_EQ(Interval("时钟1"), 0);
    EXPECT_EQ(Interval("时钟2"), player::kSpinnerPauseMs);
    // After the pause clock fires, the next frame tick shows the first glyph again.
    Tick("时钟2");
    Tick("时钟1");
    EXPECT_EQ(Caption("圆圈"), QString(QChar(0xE052)));
}

TEST_F(MainPagesTest, SpinnerStoppedDuringThePauseStaysStopped) {
    // 122 frame ticks end a round and leave only the pause clock running. StopBusySpinner must
    // stop that one too, so the spinner cannot restart by itself.
    player::StartBusySpinner();
    for (int frame = 1; frame <= 122; ++frame) Tick("时钟1");
    ASSERT_EQ(Interval("时钟2"), player::kSpinnerPauseMs);
    player::StopBusySpinner();
    EXPECT_EQ(Interval("时钟1"), 0);
    EXPECT_EQ(Interval("时钟2"), 0);

    // Stopping in the middle of a round blanks the caption to a single space and stops the frame
    // clock.
    player::StartBusySpinner();
    Tick("时钟1");
    player::StopBusySpinner();
    EXPECT_EQ(Caption("圆圈"), QStringLiteral(" "));
    EXPECT_EQ(Interval("时钟1"), 0);
}

// The glyphs are checked by grabbing the label's pixels. The first frame must differ from the
// blank label, and a frame ten ticks later must differ from the first.
TEST_F(MainPagesTest, SpinnerFramesArePaintedAsATurningArc) {
    QLabel* label = window_->Get<QLabel>(QStringLiteral("圆圈"));
    auto paint = [label] {
        QImage image = label->grab().toImage();
        return image;
    };
    const QImage blank = paint();
    Tick("时钟1");
    const QImage first = paint();
    for (int i = 0; i < 10; ++i) Tick("时钟1");
    const QImage later = paint();
    EXPECT_NE(first, blank);
    EXPECT_NE(later, first);
}

// ---- desktop lyrics switch ----

TEST_F(MainPagesTest, LyricsButtonTogglesTheSwitchCheckBoxAndSetting) {
    // The 歌词 button and the 选择框1 box both switch desktop lyrics. Each click flips
    // gLyrics.desktopOn and the box, stores "T" or "F" under kOrtherLyricOn, and swaps the button
    // picture.
    auto* box = window_->Get<QCheckBox>(QStringLiteral("选择框1"));
    auto* button = window_->Image(QStringLiteral("歌词"));
    const QImage offPicture = button->NormalPicture().toImage();
    Click("歌词", UnitEvent::Click);
    EXPECT_TRUE(gLyrics.desktopOn);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(player::ReadSetting(player::kOrtherLyricOn), "T");
    EXPECT_NE(button->NormalPicture().toImage(), offPicture);
    Click("歌词", UnitEvent::Click);
    EXPECT_FALSE(gLyrics.desktopOn);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(player::ReadSetting(player::kOrtherLyricOn), "F");
    EXPECT_EQ(button->NormalPicture().toImage(), offPicture);
}

TEST_F(MainPagesTest, SettingsCheckBoxSwitchesLyricsAsTheButtonDoes) {
    auto* box = window_->Get<QCheckBox>(QStringLiteral("选择框1"));
    auto* button = window_->Image(QStringLiteral("歌词"));
    const QImage offPicture = button->NormalPicture().toImage();
    // The lyrics window counts as shown only when the object exists and reports it is created. A
    // window object that lingers uncreated after a switch-off therefore counts as off.
    auto lyricsShown = [] { return gObjects.lyricWindow && gObjects.lyricWindow->IsCreated(); };
    // Each step leaves the flag, the button's picture, the box, the stored
    // key and the lyrics window agreeing, whichever of the two was used.
    struct Step {
        const char* unit;
        bool on;
    } const steps[] = {{"选择框1", true},  {"选择框1", false}, {"歌词", true},
                       {"选择框1", false}, {"歌词", true},     {"歌词", false}};
    // The steps mix the two controls in turn. This checks that neither leaves the other out of
    // step.
    for (const Step& step : steps) {
        if (std::string(step.unit) == "选择框1")
            box->click();
        else
            Click("歌词", UnitEvent::Click);
        SCOPED_TRACE(std::string(step.unit) + (step.on ? " on" : " off"));
        EXPECT_EQ(gLyrics.desktopOn, step.on);
        EXPECT_EQ(box->isChecked(), step.on);
        EXPECT_EQ(lyricsShown(), step.on);
        EXPECT_EQ(player::ReadSetting(player::kOrtherLyricOn), step.on ? "T" : "F");
        EXPECT_EQ(button->NormalPicture().toImage() == offPicture, !step.on);
    }
}

// ---- the play-list menu ----

TEST_F(MainPagesTest, CopyNameTakesTheSelectedRowsDisplayName) {
    // With no row selected, copying the name empties the clipboard rather than leaving the old
    // text there.
    desktop_.fake.clipboard = QStringLiteral("old");
    Click("复制歌名", UnitEvent::Click);
    EXPECT_EQ(desktop_.fake.clipboard, QString());
    AddSong("/m/a.mp3", QStringLiteral("歌手 - 甲"));
    AddSong("/m/b.mp3", QStringLiteral("歌手 - 乙"));
    List("播放列表框")->SetCurrentRow(1);
    // The clipboard takes the display name column of the selected row, not its path.
    Click("复制歌名", UnitEvent::Click);
    EXPECT_EQ(desktop_.fake.clipboard, QStringLiteral("歌手 - 乙"));
}

TEST_F(MainPagesTest, LocateShowsAnExistingFileAndPromptsForAMissingOne) {
    // Row 0 names a file that is never written and row 1 an existing one. With no row selected,
    // locating does nothing at all: no desktop call and no prompt.
    const std::string song = Home() + "/song.mp3";
    WriteFile(song, "ID3");
    AddSong(Home() + "/gone.mp3", QStringLiteral("不在了"));
    AddSong(song, QStringLiteral("在"));
    Click("文件定位", UnitEvent::Click);
    EXPECT_TRUE(desktop_.fake.calls.isEmpty());
    EXPECT_TRUE(gPrompt.text.empty());

    List("播放列表框")->SetCurrentRow(1);
    Click("文件定位", UnitEvent::Click);
    ASSERT_EQ(desktop_.fake.calls.size(), 1);
    EXPECT_TRUE(desktop_.fake.calls[0].startsWith(QStringLiteral("ShowInFileManager|")));
    EXPECT_TRUE(desktop_.fake.calls[0].endsWith(QString::fromStdString(song)));

    // For a missing file no desktop call is made. A notice prompt with an OK button only is opened
    // instead, and its 万能内容 unit carries the prompt text.
    List("播放列表框")->SetCurrentRow(0);
    Click("文件定位", UnitEvent::Click);
    EXPECT_EQ(desktop_.fake.calls.size(), 1);
    EXPECT_EQ(gPrompt.title, "这就很尴尬了~~");
    EXPECT_EQ(gPrompt.text, "歌曲文件不存在！QAQ");
    EXPECT_TRUE(gPrompt.okOnly);
    EXPECT_EQ(gPrompt.picture, kPromptNoticePicture);
    ASSERT_NE(CurrentPromptWindow(), nullptr);
    EXPECT_EQ(CurrentPromptWindow()->Caption(QStringLiteral("万能内容")), QStringLiteral("歌曲文件不存在！QAQ"));
}

// With no download location set, the file goes to ZarvoMusicDownload in the home directory. It is
// named after the display name with .mp3, even when the source is a .flac. Its bytes are copied
// unchanged.
TEST_F(MainPagesTest, DownloadCopiesIntoTheDefaultFolderWhenNoLocationIsSet) {
    const std::string song = Home() + "/song.flac";
    WriteFile(song, "fLaC bytes kept as they are");
    AddSong(song, QStringLiteral("歌手 - 歌名"));
    List("播放列表框")->SetCurrentRow(0);
    Click("下载此音乐", UnitEvent::Click);
    EXPECT_EQ(ReadFile(Home() + "/ZarvoMusicDownload/歌手 - 歌名.mp3"), "fLaC bytes kept as they are");
    EXPECT_EQ(gPrompt.title, "Zarvo提醒您：");
    EXPECT_EQ(gPrompt.text, "歌手 - 歌名  下载成功!!");
    EXPECT_TRUE(gPrompt.okOnly);
    EXPECT_EQ(gPrompt.picture, kPromptNoticePicture);
}

// The location is written just before the click, so it must be read at download time. The name
// holds separators and a pipe, yet exactly one file is made inside the folder, with neither
// character in its name. The prompt still shows the name as written.
TEST_F(MainPagesTest, DownloadUsesTheLocationReadAtThatMomentAndKeepsTheNameInsideIt) {
    const std::string song = Home() + "/song.mp3";
    WriteFile(song, "mp3");
    AddSong(song, QStringLiteral("../AC/DC|x"));
    List("播放列表框")->SetCurrentRow(0);
    const std::string folder = Home() + "/chosen";
    std::filesystem::create_directory(folder);
    // Written without its trailing separator: the song still goes inside.
    ASSERT_TRUE(player::WriteSetting(player::kDownloadLocation, folder));
    Click("图形按钮6", UnitEvent::Click);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].find('/'), std::string::npos);
    EXPECT_EQ(names[0].find('|'), std::string::npos);
    EXPECT_EQ(gPrompt.text, "../AC/DC|x  下载成功!!");
}

// Two rows of the same name (a good and a broken copy of a song): the
// second download never replaces the first file unseen. It goes to the
// user's trash first; where it cannot, the download fails and it stays.
TEST_F(MainPagesTest, DownloadOfASecondSongOfTheSameNameTrashesTheFirstFileBeforeReplacingIt) {
    const std::string good = Home() + "/good.mp3", broken = Home() + "/broken.mp3";
    WriteFile(good, "the good song");
    WriteFile(broken, "a broken copy");
    AddSong(good, QStringLiteral("歌手 - 歌名"));
    AddSong(broken, QStringLiteral("歌手 - 歌名"));
    const std::string target = Home() + "/ZarvoMusicDownload/歌手 - 歌名.mp3";
    const std::string trashed = Home() + "/Trash/files/歌手 - 歌名.mp3";
    auto download = [&](int row) {
        gPrompt.text.clear();
        List("播放列表框")->SetCurrentRow(row);
        Click("下载此音乐", UnitEvent::Click);
    };
    {
        // The real trash, in this test's home.
        qputenv("XDG_DATA_HOME", home_.path().toUtf8());
        runtime::SetDesktopServices(nullptr);
        download(0);
        EXPECT_EQ(gPrompt.text, "歌手 - 歌名  下载成功!!");
        // The second row has the same name, so it targets the same file. The good copy must turn
        // up in the trash before the broken one takes its place.
        download(1);
        EXPECT_EQ(gPrompt.text, "歌手 - 歌名  下载成功!!");
        EXPECT_EQ(ReadFile(target), "a broken copy");
        EXPECT_EQ(ReadFile(trashed), "the good song") << "the first file was lost";
        // The same file again replaces the copy; nothing more goes to the trash.
        download(1);
        EXPECT_EQ(gPrompt.text, "歌手 - 歌名  下载成功!!");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Home() + "/Trash/files"), {}), 1);
        runtime::SetDesktopServices(&desktop_.fake);
        qunsetenv("XDG_DATA_HOME");
    }
    // With the fake's trash set to fail, the download reports failure after exactly one
    // MoveToTrash attempt on the target. The broken copy stays, and it is the only file in the
    // folder.
    desktop_.fake.trashSucceeds = false;
    download(0);
    EXPECT_EQ(gPrompt.text, "歌手 - 歌名  下载失败!!");
    EXPECT_EQ(desktop_.fake.calls, QStringList{QStringLiteral("MoveToTrash|") + QString::fromStdString(target)});
    EXPECT_EQ(ReadFile(target), "a broken copy");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Home() + "/ZarvoMusicDownload"), {}), 1)
        << "no temporary file stays behind";
}

TEST_F(MainPagesTest, DownloadFailureAndTheDialogCaseAreToldApart) {
    AddSong(Home() + "/missing.mp3", QStringLiteral("没有文件"));
    List("播放列表框")->SetCurrentRow(0);
    Click("下载此音乐", UnitEvent::Click);
    EXPECT_EQ(gPrompt.text, "没有文件  下载失败!!");

    // With the reminder on, the download dialog takes over: nothing is copied yet.
    gPrompt.text.clear();
    // With the reminder on, the download dialog opens instead of copying. No prompt text is set
    // and no file is made. The test deletes the dialog itself.
    gDownload.remind = true;
    const std::string song = Home() + "/song.mp3";
    WriteFile(song, "mp3");
    AddSong(song, QStringLiteral("有"));
    List("播放列表框")->SetCurrentRow(1);
    Click("下载此音乐", UnitEvent::Click);
    EXPECT_TRUE(gPrompt.text.empty());
    EXPECT_FALSE(std::filesystem::exists(Home() + "/ZarvoMusicDownload/有.mp3"));
    ASSERT_NE(CurrentDownloadDialog(), nullptr);
    delete CurrentDownloadDialog();
}

TEST_F(MainPagesTest, UpdateLinkRunsTheUpdaterOnlyWhenItIsThere) {
    // Clicking 透明标签16 asks the desktop to run a command only when a file exists at UpdaterPath.
    // The file's contents are not checked.
    Click("透明标签16");
    EXPECT_TRUE(desktop_.fake.calls.isEmpty());
    WriteFile(player::UpdaterPath(), "#!/bin/sh\n");
    Click("透明标签16");
    ASSERT_EQ(desktop_.fake.calls.size(), 1);
    EXPECT_TRUE(desktop_.fake.calls[0].startsWith(QStringLiteral("RunCommand|")));
}

// ---- the window frame ----

TEST_F(MainPagesTest, MinimiseMinimises) {
    Click("最小化1", UnitEvent::Click);
    EXPECT_TRUE(window_->windowState() & Qt::WindowMinimized);
    // The window is brought back to normal before teardown.
    window_->showNormal();

    // 关闭1 asks through the exit dialog: the dialog tests answer it.
}

}  // namespace
