// Start-up and shutdown of the main window, the settings page and the
// prompt window.
#include "PlaylistWindowFixture.h"

#include "state/Globals.h"
#include "audio/lib/AudioLibrary.h"
#include "base/Files.h"
#include "base/Text.h"
#include "desktop/DesktopLyricWindow.h"
#include "player/AddFiles.h"
#include "player/ConversionWorker.h"
#include "player/Playback.h"
#include "player/Playlist.h"
#include "player/Settings.h"
#include "player/SingleInstance.h"
#include "player/SongMedia.h"
#include "player/SongNames.h"
#include "player/Startup.h"
#include "runtime/ListView.h"
#include "runtime/Pictures.h"
#include "runtime/Process.h"
#include "runtime/Units.h"
#include "windows/PromptWindow.h"
#include "LyricPageReader.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

namespace player::test {
namespace {

using runtime::UnitEvent;

// The helpers read main-window units by name: captions, a picture unit's normal image, the source
// combo's index and menu check marks. Art renders a bundled SVG at a unit's size, so pictures can
// be compared pixel for pixel.
class StartupTest : public PlaylistWindowTest {
protected:
    QString Caption(const char* unit) const { return window_->Caption(QString::fromUtf8(unit)); }
    QImage Picture(const char* unit) const {
        return window_->Image(QString::fromUtf8(unit))->NormalPicture().toImage();
    }
    QImage Art(const char* name, const char* unit) const {
        return runtime::LoadPicture(QStringLiteral(":/zarvo/%1.svg").arg(QLatin1String(name)),
                                    window_->Widget(QString::fromUtf8(unit))->size())
            .toImage();
    }
    int ComboIndex() const { return window_->Get<QComboBox>(QStringLiteral("组合框1"))->currentIndex(); }
    bool Checked(const char* item) const { return window_->MenuItem(QString::fromUtf8(item))->isChecked(); }
};

TEST_F(StartupTest, FirstStartWithNoFiles) {
    Start();
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(PromptText(), "");
    EXPECT_EQ(gTheme.labelColour, 0);
    EXPECT_EQ(gTheme.highlightColour, 0);
    // Colours are stored with red in the low byte. The default bar colour 0xC080FF therefore shows
    // as red 0xFF, green 0x80 and blue 0xC0.
    EXPECT_EQ(gTheme.barColour, 0xC080FF);
    EXPECT_EQ(window_->Get<runtime::PictureBox>(QStringLiteral("进度白条"))->Background(), QColor(0xff, 0x80, 0xc0));
    // The search uses the source the settings page shows; the mode menu
    // agrees with the mode button's list-loop picture.
    EXPECT_EQ(gOnline.searchSource, "QQ音乐");
    // Index 0 of the settings page combo is the QQ source that the search uses.
    EXPECT_EQ(ComboIndex(), 0) << "as designed";
    EXPECT_TRUE(Checked("列表循环"));
    EXPECT_FALSE(Checked("单曲循环"));
    EXPECT_FALSE(Checked("随机播放"));
    EXPECT_EQ(CurrentPlayMode(), PlayMode::kListLoop);
    EXPECT_EQ(Picture("循环"), Art("mode-list", "循环"));
    EXPECT_TRUE(gDownload.remind);
    EXPECT_FALSE(gTheme.pageEffectsOn);
    EXPECT_TRUE(gSpectrum.on);
    EXPECT_FALSE(gLyrics.desktopOn);
    EXPECT_EQ(Picture("总是提醒"), Art("switch-on", "总是提醒"));
    EXPECT_EQ(Picture("页面效果"), Art("switch-off", "页面效果"));
    EXPECT_EQ(Picture("可视开"), Art("switch-on", "可视开"));
    EXPECT_EQ(gLyrics.fontName, "微软雅黑");
    EXPECT_EQ(Caption("字体"), QStringLiteral("微软雅黑"));
    // With no location set, the caption shows the default download folder under home while the
    // stored location stays empty.
    EXPECT_EQ(Caption("下载路径").toStdString(), home_ / "ZarvoMusicDownload/");
    EXPECT_TRUE(gDownload.location.empty());
    for (const char* folder : {"ZarvoMusicDownload", "Lyrics", "Pic"})
        EXPECT_TRUE(base::FolderExists(home_ / folder)) << folder;
    EXPECT_EQ(window_->List(QStringLiteral("播放列表框"))->CurrentRow(), -1);
    EXPECT_FALSE(base::FileExists(SettingsFilePath())) << "start-up writes no settings";
    // Activated, the window keeps the search box's placeholder.
    window_->activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(Caption("搜索框"), QStringLiteral("   搜索"));
    EXPECT_FALSE(window_->Widget(QStringLiteral("搜索框"))->hasFocus());
}

// A save killed mid-way (a crash, a power cut) left its temporary file in
// the program folder: start-up removes it and nothing else.
TEST_F(StartupTest, StartUpRemovesTempFilesOfKilledSaves) {
    // .keep also starts with a dot. It checks that only the temporary names of saves are swept,
    // not every dot file.
    ASSERT_TRUE(base::WriteWholeFile(home_ / ".keep", "mine"));
    // Written directly: a save would sweep it away at once.
    std::ofstream(home_ / ".ZarvoMusic.lst.zarvo-Ab12Cd") << "half a play list";
    ASSERT_TRUE(base::FileExists(home_ / ".ZarvoMusic.lst.zarvo-Ab12Cd"));
    Start();
    EXPECT_FALSE(base::FileExists(home_ / ".ZarvoMusic.lst.zarvo-Ab12Cd"));
    EXPECT_TRUE(base::FileExists(home_ / ".keep"));
}

TEST_F(StartupTest, RestoresEverySetting) {
    // The colours read with red in the low byte, so 255 shows as pure red on labels and 65280 as
    // pure green on the highlight.
    WriteBytes(SettingsFilePath(),
               "[Theme]\r\nDefault Color=255\r\nIgnite Colors=65280\r\nBar Color=16711680\r\n"
               "[Download]\r\nLocation=/srv/歌/\r\n[Lyric]\r\nFont=文泉驿微米黑\r\n"
               "[Vision]\r\nSpectrum=F\r\nEffects=T\r\n"
               "[Other]\r\nSearch=酷狗音乐\r\nLocationReminder=F\r\n"
               "[Orther]\r\nLyricOn=T\r\nMode=1\r\nNextPlay=2\r\n");
    // With two rows and NextPlay=2, row index 1 ends up current, so NextPlay counts rows from 1.
    ASSERT_TRUE(
        WritePlaylistFile(PlaylistFilePath(), {{"/m/a.mp3", "a", "01:00", "真"}, {"/m/b.mp3", "b", "01:00", "真"}}));
    Start();
    EXPECT_EQ(gTheme.labelColour, 255);
    EXPECT_EQ(window_->Widget(QStringLiteral("设置"))->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(gTheme.highlightColour, 65280);
    EXPECT_EQ(window_->Get<runtime::PictureBox>(QStringLiteral("图片框10"))->Background(), QColor(0, 255, 0));
    EXPECT_EQ(window_->Widget(QStringLiteral("我的"))->palette().color(QPalette::WindowText), QColor(0, 255, 0))
        << "the label of the page shown is highlighted";
    EXPECT_EQ(gTheme.barColour, 16711680);
    EXPECT_EQ(gDownload.location, "/srv/歌/");
    EXPECT_EQ(Caption("下载路径"), QStringLiteral("/srv/歌/"));
    // A stored download location means the default download folder is never created.
    EXPECT_FALSE(base::FolderExists(home_ / "ZarvoMusicDownload"));
    EXPECT_EQ(gLyrics.fontName, "文泉驿微米黑");
    EXPECT_FALSE(gSpectrum.on);
    EXPECT_EQ(Picture("可视开"), Art("switch-off", "可视开"));
    EXPECT_TRUE(gTheme.pageEffectsOn);
    EXPECT_EQ(Picture("页面效果"), Art("switch-on", "页面效果"));
    EXPECT_EQ(gOnline.searchSource, "酷狗音乐");
    // Search=酷狗音乐 selects combo index 2.
    EXPECT_EQ(ComboIndex(), 2);
    EXPECT_FALSE(gDownload.remind);
    EXPECT_EQ(Picture("总是提醒"), Art("switch-off", "总是提醒"));
    EXPECT_TRUE(gLyrics.desktopOn);
    EXPECT_TRUE(window_->Get<QCheckBox>(QStringLiteral("选择框1"))->isChecked());
    // Mode=1 under [Orther] checks the single-loop menu item and unchecks list loop.
    EXPECT_TRUE(Checked("单曲循环"));
    EXPECT_FALSE(Checked("列表循环"));
    EXPECT_EQ(window_->List(QStringLiteral("播放列表框"))->CurrentRow(), 1);
    // Restoring the current row selects it without starting playback.
    EXPECT_EQ(gPlayback.stream, 0) << "nothing plays at start";
}

// The Windows program's files, all in GBK, with texts whose GBK bytes are
// valid UTF-8 too (小说, 薛之谦) and one whose second byte is "|" (東): the
// first start shows every text right; after the program saves a setting and
// the list, the next start shows them right again.
TEST_F(StartupTest, WindowsProgramFilesInGbkReadRightAcrossSaves) {
    // The settings file, play list and lyric are all written as GBK bytes, and the settings file
    // opens with a comment line.
    WriteBytes(SettingsFilePath(), base::Utf8ToGbk("; 薛之谦\r\n[Lyric]\r\nFont=小说\r\n[Other]\r\nSearch=网易\r\n"
                                                   "[Download]\r\nLocation=/srv/東風破/\r\n"));
    // After the header, each play list row is path, number, name, length and a flag, separated by
    // pipes.
    WriteBytes(PlaylistFilePath(),
               base::Utf8ToGbk(std::string(kPlaylistFileHeader) + "\r\n/m/a.mp3|  1|周杰伦-東風破|04:29|真"
                                                                  "\r\n/m/b.mp3|  2|薛之谦-小说|04:21|真"));
    ASSERT_TRUE(base::CreateFolder(home_ / "Lyrics"));
    WriteBytes(LyricFilePath("薛之谦-小说"), base::Utf8ToGbk("[ar:薛之谦]\r\n[ti:小说]\r\n[00:01.00]東風破\r\n"));
    // The second round reads the files the first round saved, after the font 薛之谦 was chosen, so
    // the expected font changes between rounds.
    for (const char* font : {"小说", "薛之谦"}) {
        SCOPED_TRACE(font);
        Start();
        EXPECT_EQ(gLyrics.fontName, font);
        EXPECT_EQ(Caption("字体"), QString::fromUtf8(font));
        EXPECT_EQ(gOnline.searchSource, "网易");
        EXPECT_EQ(ComboIndex(), 1);
        EXPECT_EQ(Caption("下载路径"), QStringLiteral("/srv/東風破/"));
        EXPECT_EQ(Names(), (std::vector<std::string>{"周杰伦-東風破", "薛之谦-小说"}));
        EXPECT_EQ(Cell(0, 0), "/m/a.mp3");
        ShowSongLyrics("薛之谦-小说");
        EXPECT_EQ(Caption("歌词读入").remove(QLatin1Char('\r')),
                  QStringLiteral("[ar:薛之谦]\n[ti:小说]\n[00:01.00]東風破\n"));
        EXPECT_EQ(playertest::ReadLyricPage(*window_).Text(), QStringLiteral("東風破"));

        // Choosing a font through the fake dialog writes the settings. SavePlaylistFile then
        // rewrites the list, and Stop ends this round's window.
        desktop_.fake.fontToChoose = QFont(QStringLiteral("薛之谦"));
        Raise("透明标签15", UnitEvent::LeftDown);
        SavePlaylistFile();
        Stop();
        const std::string settings = ReadBytes(SettingsFilePath());
        // After saving, the settings are UTF-8 and the play list still starts with its header
        // bytes.
        EXPECT_TRUE(base::IsValidUtf8(settings));
        EXPECT_NE(settings.find("; 薛之谦\r\n"), std::string::npos) << "the comment is kept, now in UTF-8";
        EXPECT_EQ(ReadBytes(PlaylistFilePath()).substr(0, kPlaylistFileHeader.size()), kPlaylistFileHeader);
    }
}

TEST_F(StartupTest, OddSettingsRestoreNothing) {
    // Lower-case flags, the play mode in the wrong section, a row past the end.
    WriteBytes(SettingsFilePath(),
               "[Vision]\nEffects=t\nSpectrum=f\n[Other]\nMode=3\nSearch=网易\n"
               "[Orther]\nNextPlay=99\nLyricOn=x\n");
    ASSERT_TRUE(WritePlaylistFile(PlaylistFilePath(), {{"/m/a.mp3", "a", "01:00", "真"}}));
    Start();
    EXPECT_FALSE(gTheme.pageEffectsOn);
    EXPECT_TRUE(gSpectrum.on);
    EXPECT_FALSE(gLyrics.desktopOn);
    // Mode=3 under [Other] is not the play mode key, which is read from [Orther]. The combo index
    // 1 comes from Search=网易.
    EXPECT_EQ(ComboIndex(), 1);
    EXPECT_FALSE(Checked("随机播放"));
    // NextPlay=99 is past the single row, so no row is selected.
    EXPECT_EQ(window_->List(QStringLiteral("播放列表框"))->CurrentRow(), -1);
    EXPECT_EQ(gPlayback.stream, 0);
}

TEST_F(StartupTest, ShutdownKeepsTheEntryToSelectNextTime) {
    // Each case writes its rows, starts with NextPlay 1, sets the playing index and destroys the
    // window. A playing index of 2 is stored as "2". With nothing playing, the value is "1" for
    // two rows and "0" for an empty list.
    const struct {
        int rows;
        int playing;
        const char* stored;
    } cases[] = {{2, 2, "2"}, {2, 0, "1"}, {0, 0, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Stop ends the previous round's window, so each Start reads the files just written.
        Stop();
        std::vector<PlaylistEntry> rows(static_cast<size_t>(c.rows), PlaylistEntry{"/m/a.mp3", "a", "", "真"});
        ASSERT_TRUE(WritePlaylistFile(PlaylistFilePath(), rows));
        ASSERT_TRUE(WriteSetting(kOrtherNextPlay, "1"));
        Start();
        gPlayback.currentTrackIndex = c.playing;
        OnMainWindowDestroy();
        EXPECT_EQ(ReadSetting(kOrtherNextPlay), c.stored);
    }
}

TEST_F(StartupTest, SecondInstanceOnlyShowsItsPromptAndEndsOnOk) {
    // Holding an exclusive non-blocking flock on the single-instance lock file makes Start see
    // another instance running.
    const int other = ::open(SingleInstanceLockPath().c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    // The running program's files.
    ASSERT_TRUE(WriteSetting(kOrtherNextPlay, "5"));
    ASSERT_TRUE(WritePlaylistFile(PlaylistFilePath(), {{"/m/a.mp3", "a", "00:01", "真"}}));
    // Both files are read before Start, so the later checks show that neither was rewritten.
    const std::string settings = ReadBytes(SettingsFilePath()), list = ReadBytes(PlaylistFilePath());
    Start();
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(PromptText(), "Zarvo提醒您：|Zarvo音乐已经在运行了！ QAQ");
    EXPECT_EQ(gPrompt.picture, kPromptErrorPicture);
    EXPECT_TRUE(gPrompt.exitOnClose);
    EXPECT_TRUE(gPlaylist.songPaths.empty()) << "nothing after the lock check runs";
    // Ended another way (SIGTERM closes the window), it writes nothing.
    OnMainWindowDestroy();
    EXPECT_EQ(runtime::RunMessageLoop(), 0);
    EXPECT_EQ(ReadBytes(SettingsFilePath()), settings);
    EXPECT_EQ(ReadBytes(PlaylistFilePath()), list);
    // With exitOnClose set, OK on the prompt ends the message loop.
    OnPromptOk();
    EXPECT_EQ(runtime::RunMessageLoop(), 0) << "OK ended the program";
    // exitOnClose is shared state. It is cleared so prompts in later tests do not end the program.
    gPrompt.exitOnClose = false;
    ::close(other);
}

TEST_F(StartupTest, FailedAudioStartIsToldAndStartUpGoesOn) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    audio::lib::SetDefaultOutput(audio::lib::OutputKind::kSdl);
    ASSERT_TRUE(WritePlaylistFile(PlaylistFilePath(), {{"/m/a.mp3", "a", "01:00", "真"}}));
    Start();
    EXPECT_EQ(PromptText(),
              "出错啦~~~~ QAQ|Zarvo音乐无法初始化，可能是您的的电脑声卡故障导致无法播放声音，"
              "也有可能是声卡驱动问题，重启电脑试试！");
    EXPECT_EQ(gPrompt.picture, kPromptNoticePicture);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(Rows(), 1) << "the play list still loads";
    EXPECT_TRUE(base::FolderExists(home_ / "Lyrics"));
    audio::lib::SetDefaultOutput(audio::lib::OutputKind::kPull);
}

TEST_F(StartupTest, StaleLockFileDoesNotBlock) {
    // A lock file that holds one zero byte but is locked by no process does not count as a running
    // instance.
    WriteBytes(SingleInstanceLockPath(), std::string(1, '\0'));
    Start();
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(PromptText(), "");
}

TEST_F(StartupTest, QuittingMidConversionLeavesALoadableList) {
    Start();
    // 500 copies of one song keep the conversion worker busy while the window is destroyed.
    AddFilesToPlaylist(std::vector<std::string>(500, Song("plain")));
    ASSERT_TRUE(PlaylistWorkerBusy());
    gPlayback.currentTrackIndex = 7;
    OnMainWindowDestroy();
    // The next-play index and all 500 rows are written, though conversion has not finished.
    EXPECT_EQ(ReadSetting(kOrtherNextPlay), "7");
    EXPECT_EQ(SavedEntries().size(), 500u) << "the rows added are kept";
    EXPECT_EQ(runtime::RunMessageLoop(), 0);
    // The worker was asked to stop and ends soon after (the program waits
    // for all its workers once the loop has ended).
    StopConversionWorkers(5000);
    EXPECT_FALSE(PlaylistWorkerBusy());
}

TEST_F(StartupTest, SettingsPageHandlersWriteTheirKeys) {
    Start();
    auto* sources = window_->Get<QComboBox>(QStringLiteral("组合框1"));
    // The four combo items are stored as their texts, for indexes 0 to 3.
    const char* stored[] = {"QQ音乐", "网易", "酷狗音乐", "AI引擎"};
    for (int i = 0; i < 4; ++i) {
        sources->setCurrentIndex(i);
        Raise("组合框1", UnitEvent::Changed);
        EXPECT_EQ(ReadSetting(kOtherSearch), stored[i]);
        EXPECT_EQ(gOnline.searchSource, stored[i]);
    }

    Raise("页面效果", UnitEvent::Click);
    EXPECT_EQ(ReadSetting(kVisionEffects), "T");
    EXPECT_EQ(Picture("页面效果"), Art("switch-on", "页面效果"));
    Raise("页面效果", UnitEvent::Click);
    EXPECT_EQ(ReadSetting(kVisionEffects), "F");
    Raise("总是提醒", UnitEvent::Click);
    EXPECT_EQ(ReadSetting(kOtherLocationReminder), "F");
    EXPECT_FALSE(gDownload.remind);
    EXPECT_EQ(Picture("总是提醒"), Art("switch-off", "总是提醒"));

    Raise("透明标签15", UnitEvent::LeftDown);  // font dialog cancelled
    EXPECT_EQ(ReadSetting(kLyricFont), "");
    desktop_.fake.fontToChoose = QFont(QStringLiteral("WenQuanYi Micro Hei"));
    Raise("透明标签15", UnitEvent::LeftDown);
    EXPECT_EQ(ReadSetting(kLyricFont), "WenQuanYi Micro Hei");
    EXPECT_EQ(Caption("字体"), QStringLiteral("WenQuanYi Micro Hei"));
    // The desktop lyrics are off: a new font does not bring them up.
    EXPECT_FALSE(gLyrics.desktopOn);
    EXPECT_FALSE(gObjects.lyricWindow->IsCreated());
    // With desktop lyrics on, choosing a font creates the desktop lyric window. It is then
    // destroyed and the flag reset, so the folder steps below start with lyrics off.
    gLyrics.desktopOn = true;
    desktop_.fake.fontToChoose = QFont(QStringLiteral("WenQuanYi Micro Hei"));
    Raise("透明标签15", UnitEvent::LeftDown);
    EXPECT_TRUE(gObjects.lyricWindow->IsCreated());
    gObjects.lyricWindow->Destroy();
    gLyrics.desktopOn = false;

    // A chosen folder gets a trailing slash unless it already has one. "/" stays as it is, and an
    // empty choice stores empty.
    const struct {
        std::string chosen;
        std::string stored;
    } folders[] = {{"/srv/music", "/srv/music/"}, {"/srv/music/", "/srv/music/"}, {"/", "/"}, {"", ""}};
    for (const auto& f : folders) {
        desktop_.fake.folderToBrowse = f.chosen;
        Raise("更改目录", UnitEvent::Click);
        EXPECT_EQ(ReadSetting(kDownloadLocation), f.stored) << f.chosen;
        EXPECT_EQ(Caption("下载路径").toStdString(), f.stored);
        EXPECT_EQ(gDownload.folder, f.stored);
    }
}

TEST_F(StartupTest, PromptLayoutAndUpdates) {
    Start();
    ShowPrompt("标题一", "内容一", true, kPromptNoticePicture);
    runtime::UnitWindow* prompt = CurrentPromptWindow();
    ASSERT_NE(prompt, nullptr);
    // The prompt is 365 by 174. With cancel hidden, OK sits at x 284 over it. With cancel shown,
    // OK moves to x 197.
    EXPECT_EQ(prompt->size(), QSize(365, 174));
    EXPECT_EQ(prompt->Widget(QStringLiteral("确定"))->pos(), QPoint(284, 138)) << "OK only covers the cancel face";
    EXPECT_FALSE(prompt->Widget(QStringLiteral("取消"))->isVisible());
    ShowPrompt("标题二", "内容二", false, kPromptErrorPicture);
    EXPECT_EQ(CurrentPromptWindow(), prompt) << "a second request updates the open prompt";
    EXPECT_EQ(PromptText(), "标题二|内容二");
    EXPECT_EQ(prompt->Widget(QStringLiteral("确定"))->pos(), QPoint(197, 138));
    EXPECT_TRUE(prompt->Widget(QStringLiteral("取消"))->isVisible());
    EXPECT_FALSE(prompt->Get<runtime::PictureBox>(QStringLiteral("提示背景"))->Picture().isNull());
    // Clicking 图形按钮8 closes the prompt, after which no prompt window is current.
    prompt->Raise(QStringLiteral("图形按钮8"), UnitEvent::Click);
    EXPECT_EQ(CurrentPromptWindow(), nullptr);
    EXPECT_TRUE(window_->isVisible()) << "an ordinary prompt leaves the program running";
}

}  // namespace
}  // namespace player::test
