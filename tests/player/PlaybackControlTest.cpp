// Playing entries, pause, resume and stop, the play modes at both ends of the
// list, the end-of-song advance and entries whose files are missing.
#include <QAction>
#include <QCoreApplication>

#include <thread>
#include <QFile>

#include "../net/ScriptedServer.h"
#include "PlaybackFixture.h"
#include "state/Globals.h"
#include "audio/AudioEngine.h"
#include "audio/lib/AudioLibrary.h"
#include "base/Random.h"
#include "player/Playback.h"
#include "player/PlaybackView.h"
#include "player/Progress.h"
#include "runtime/ListView.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"
#include "windows/PromptWindow.h"
#include "LyricPageReader.h"

namespace playertest {
namespace {

using namespace player;

runtime::ListView* List(MainWindow& window) { return window.List(QStringLiteral("播放列表框")); }

TEST_F(PlaybackTest, DoubleClickPlaysTheEntryAndShowsIt) {
    AddSines(3);
    QDir().mkpath(home_.path() + "/Lyrics");
    QFile lyric(home_.path() + "/Lyrics/歌手2 - 歌曲2.lrc");
    ASSERT_TRUE(lyric.open(QIODevice::WriteOnly));
    lyric.write("[ar:歌手2]\r\n[00:01.00]第一行\r\n[00:02.00][00:03.00]第二行\r\n");
    lyric.close();

    List(*window_)->SetCurrentRow(1);
    window_->Raise(QStringLiteral("播放列表框"), runtime::UnitEvent::DoubleClick);

    EXPECT_EQ(gPlayback.currentTrackIndex, 2);
    EXPECT_EQ(State(), 1);
    EXPECT_FALSE(gPlayback.stopped);
    EXPECT_EQ(Caption("歌曲名标签"), QStringLiteral("歌手2 - 歌曲2"));
    EXPECT_EQ(Caption("歌曲名标签1"), QStringLiteral("歌手2"));
    EXPECT_EQ(Caption("歌手名标签"), QStringLiteral("歌曲2"));
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("歌手2 - 歌曲2"));
    EXPECT_EQ(Caption("标签总时间"), QStringLiteral("00:03"));
    EXPECT_EQ(Caption("播放暂停按钮"), QStringLiteral("暂停"));
    EXPECT_TRUE(Running("播放时钟"));
    EXPECT_FALSE(Running("频谱时钟"));  // the spectrum switch is off
    EXPECT_EQ(Left("进度钮"), -2);
    EXPECT_EQ(Setting("Orther", "NextPlay"), "2");
    EXPECT_EQ(Caption("歌词读入"), QStringLiteral("[ar:歌手2]\n[00:01.00]第一行\n[00:02.00][00:03.00]第二行\n"));
    EXPECT_EQ(ReadLyricPage(*window_).Text(), QStringLiteral("第一行\n第二行"));
    // The engine plays at the knob's volume (the knob starts at 24).
    EXPECT_FLOAT_EQ(gObjects.audio->GetVolume(gPlayback.stream), 0.24f);
}

TEST_F(PlaybackTest, PauseResumeAndStopStates) {
    AddSines(2);
    ASSERT_TRUE(PlaySongAtIndex(1));
    gSpectrum.on = true;

    TogglePlayPause();
    EXPECT_EQ(State(), 3);
    EXPECT_EQ(Caption("播放暂停按钮"), QStringLiteral("继续"));
    EXPECT_FALSE(Running("播放时钟"));
    EXPECT_FALSE(Running("频谱时钟"));

    TogglePlayPause();
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(Caption("播放暂停按钮"), QStringLiteral("暂停"));
    EXPECT_TRUE(Running("播放时钟"));
    EXPECT_TRUE(Running("频谱时钟"));

    // The image button stores NextPlay first.
    OnPlayPauseClick();
    EXPECT_EQ(State(), 3);
    EXPECT_EQ(Setting("Orther", "NextPlay"), "1");

    StopPlayback();
    EXPECT_TRUE(gPlayback.stopped);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Caption("播放暂停按钮"), QStringLiteral("播放"));
    EXPECT_EQ(Caption("歌曲名标签"), QStringLiteral("等待播放"));
    EXPECT_EQ(Caption("时间标签"), QStringLiteral("00:00"));
    EXPECT_EQ(Caption("标签总时间"), QStringLiteral("00:00"));
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Zarvo音乐 7"));
    EXPECT_FALSE(Running("播放时钟"));
    EXPECT_FALSE(Running("频谱时钟"));
    EXPECT_EQ(gPlayback.playPosition, 0);

    // Stopped, with row 2 selected: play starts the selection.
    List(*window_)->SetCurrentRow(1);
    TogglePlayPause();
    EXPECT_EQ(gPlayback.currentTrackIndex, 2);
    EXPECT_EQ(State(), 1);
}

TEST_F(PlaybackTest, ToggleWithoutSelection) {
    AddSines(2);
    // Nothing loaded and nothing selected: nothing happens.
    TogglePlayPause();
    EXPECT_EQ(gPlayback.currentTrackIndex, 0);
    EXPECT_EQ(State(), 0);
    // Playing with no selection: the playing row is selected and paused.
    ASSERT_TRUE(PlaySongAtIndex(2));
    List(*window_)->SetCurrentRow(-1);
    TogglePlayPause();
    EXPECT_EQ(List(*window_)->CurrentRow(), 1);
    EXPECT_EQ(State(), 3);
}

// The play keys show 暂停 while a song stalls waiting for data, so a press
// then pauses it, as while it plays; resumed, it waits for the data again.
TEST_F(PlaybackTest, APressWhileTheSongStallsPausesIt) {
    QFile file(QString::fromStdString(Fixture("sine")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string wav = file.readAll().toStdString();
    // The download halts after its first 160 KiB (a whole number of the
    // downloader's 16 KiB blocks, so all of it arrives).
    constexpr size_t kSent = 160 * 1024;
    testing_net::ScriptedServer server([&](const testing_net::Request&) {
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(wav.size()) + "\r\n\r\n";
        return testing_net::Reply{{testing_net::Step{head + wav.substr(0, kSent)},
                                   testing_net::Step{wav.substr(kSent), std::chrono::minutes(1)}},
                                  true};
    });
    gPlayback.stream = gObjects.audio->Open("", {}, server.Url("/song.wav"));
    ASSERT_NE(gPlayback.stream, 0);
    ASSERT_TRUE(gObjects.audio->Play(gPlayback.stream, true));
    gPlayback.stopped = false;
    for (int i = 0; i < 500 && gObjects.audio->StreamGetFilePosition(gPlayback.stream, audio::lib::kFilePosDownload) <
                                   static_cast<int64_t>(kSent);
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A jump to the last of what came: the decoder reads up to the end of the
    // bytes, and the stream waits for more.
    ASSERT_TRUE(gObjects.audio->SetPosition(gPlayback.stream, 128 * 1024));
    Pull(4410);
    ASSERT_EQ(State(), 2);
    ASSERT_TRUE(SongPlays());

    TogglePlayPause();
    EXPECT_EQ(State(), 3);
    EXPECT_EQ(Caption("播放暂停按钮"), QStringLiteral("继续"));
    EXPECT_FALSE(SongPlays());

    TogglePlayPause();
    Pull(4410);
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(Caption("播放暂停按钮"), QStringLiteral("暂停"));
}

TEST_F(PlaybackTest, PlayAfterRemovingThePlayingLastRowPausesInsteadOfLooping) {
    AddSines(2);
    ASSERT_TRUE(PlaySongAtIndex(2));
    // The playing last row goes away (as the remove command does it).
    gPlaylist.songPaths.pop_back();
    List(*window_)->RemoveRow(1);
    List(*window_)->SetCurrentRow(-1);
    PlaySongAtIndex(gPlayback.currentTrackIndex);  // past the end: plays nothing
    EXPECT_EQ(State(), 1);

    OnPlayPauseClick();  // returns: no endless selecting of a row that is gone
    EXPECT_EQ(State(), 3);
    TogglePlayPause();
    EXPECT_EQ(State(), 1);
}

TEST_F(PlaybackTest, CallsFromOtherThreadsRunOnTheUiThread) {
    AddSines(3);
    OnMenuListLoop();
    ASSERT_TRUE(PlaySongAtIndex(2));
    std::thread([] {
        SkipToNext();
        TogglePlayPause();
    }).join();
    EXPECT_EQ(gPlayback.currentTrackIndex, 2);  // nothing ran on the worker
    QCoreApplication::processEvents();
    EXPECT_EQ(gPlayback.currentTrackIndex, 3);
    EXPECT_EQ(State(), 3);
    std::thread(&PlayPrevious).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(gPlayback.currentTrackIndex, 2);
}

struct ModeCase {
    const char* name;
    void (*chooseMode)();
    void (*move)();
    int from;
    int expected;  // entry playing afterwards
};

TEST_F(PlaybackTest, PlayModesAtBothEndsOfTheList) {
    const ModeCase cases[] = {
        {"next in list loop", &OnMenuListLoop, &PlayNext, 2, 3},
        {"next at the end does not wrap", &OnMenuListLoop, &PlayNext, 3, 3},
        {"previous at the start", &OnMenuListLoop, &PlayPrevious, 1, 1},
        {"previous", &OnMenuSingleRepeat, &PlayPrevious, 3, 2},
        {"skip", &OnMenuSingleRepeat, &SkipToNext, 1, 2},
        {"advance single repeat", &OnMenuSingleRepeat, &AdvanceByPlayMode, 2, 2},
        {"advance list loop", &OnMenuListLoop, &AdvanceByPlayMode, 1, 2},
        {"advance list loop at the end", &OnMenuListLoop, &AdvanceByPlayMode, 3, 1},
    };
    AddSines(3);
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.chooseMode();
        ASSERT_TRUE(PlaySongAtIndex(c.from));
        c.move();
        EXPECT_EQ(gPlayback.currentTrackIndex, c.expected);
        EXPECT_EQ(State(), 1);
    }
    // Each mode item checks itself alone and stores its digit.
    OnMenuRandomPlay();
    EXPECT_EQ(Setting("Orther", "Mode"), "3");
    EXPECT_EQ(CurrentPlayMode(), PlayMode::kShuffle);
    EXPECT_FALSE(window_->MenuItem(QStringLiteral("列表循环"))->isChecked());
    OnMenuSingleRepeat();
    EXPECT_EQ(Setting("Orther", "Mode"), "1");
}

TEST_F(PlaybackTest, NextStoresNextPlayAndTheSkipDoesNot) {
    AddSines(3);
    OnMenuListLoop();
    ASSERT_TRUE(PlaySongAtIndex(1));
    SaveNextPlay();
    SkipToNext();
    EXPECT_EQ(gPlayback.currentTrackIndex, 2);
    EXPECT_EQ(Setting("Orther", "NextPlay"), "1");
    OnNextButtonClick();
    EXPECT_EQ(Setting("Orther", "NextPlay"), "3");
}

TEST_F(PlaybackTest, ShufflePicksEveryEntryFromOneSeed) {
    AddSines(4);
    OnMenuRandomPlay();
    base::SeedRandom(7);
    std::set<int> seen;
    for (int i = 0; i < 40; ++i) {
        PlayNext();
        ASSERT_GE(gPlayback.currentTrackIndex, 1);
        ASSERT_LE(gPlayback.currentTrackIndex, 4);
        seen.insert(gPlayback.currentTrackIndex);
    }
    EXPECT_EQ(seen.size(), 4u);  // a clock-seeded pick repeats itself within one second
}

TEST_F(PlaybackTest, EndOfSongAdvancesByMode) {
    AddSines(2);
    EXPECT_EQ(CurrentPlayMode(), PlayMode::kListLoop) << "as the mode button shows";
    // No mode checked: nothing advances, and the window shows the song
    // stopped: the play picture, the clock off, the knob at the start.
    for (const char* item : {"单曲循环", "列表循环", "随机播放"})
        window_->MenuItem(QString::fromUtf8(item))->setChecked(false);
    ASSERT_TRUE(PlaySongAtIndex(2));
    PullToEnd();
    OnPlayClockTick();
    EXPECT_EQ(gPlayback.currentTrackIndex, 2);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(window_->Image(QStringLiteral("播放暂停"))->toolTip(), QStringLiteral("播放"));
    EXPECT_EQ(Caption("播放暂停按钮"), QStringLiteral("播放"));
    EXPECT_FALSE(Running("播放时钟"));
    EXPECT_EQ(Left("进度钮"), -2);
    EXPECT_EQ(Caption("时间标签"), QStringLiteral("00:00"));
    // Play then starts the selected entry again.
    List(*window_)->SetCurrentRow(0);
    OnPlayPauseClick();
    EXPECT_EQ(gPlayback.currentTrackIndex, 1);
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(window_->Image(QStringLiteral("播放暂停"))->toolTip(), QStringLiteral("暂停"));

    OnMenuListLoop();
    PullToEnd();
    OnPlayClockTick();
    EXPECT_EQ(gPlayback.currentTrackIndex, 2);
    EXPECT_EQ(State(), 1);
    EXPECT_TRUE(FadeRunning());
    PullToEnd();
    OnPlayClockTick();
    EXPECT_EQ(gPlayback.currentTrackIndex, 1);  // after the last entry the first
    PullToEnd();
    OnPlayClockTick();
    EXPECT_EQ(gPlayback.currentTrackIndex, 2);

    OnMenuSingleRepeat();
    PullToEnd();
    OnPlayClockTick();
    EXPECT_EQ(gPlayback.currentTrackIndex, 2);
    EXPECT_EQ(State(), 1);
}

TEST_F(PlaybackTest, PlayWithNothingLoadedStartsTheFirstEntryAtTheNextTick) {
    AddSines(2);
    OnMenuListLoop();
    OnPlayPauseClick();
    EXPECT_TRUE(Running("播放时钟"));
    OnPlayClockTick();
    EXPECT_EQ(gPlayback.currentTrackIndex, 1);
    EXPECT_EQ(State(), 1);
}

TEST_F(PlaybackTest, MissingOrUndecodableEntriesAreMarkedAndSkippedNotRemoved) {
    const std::string junk = home_.path().toStdString() + "/junk.mp3";
    QFile file(QString::fromStdString(junk));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    for (bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "undecodable");
        gPlaylist.songPaths.clear();
        List(*window_)->Clear();
        AddSines(1);
        if (missing)
            AddMissing(QStringLiteral("不在了"));
        else
            AddSong(junk, QStringLiteral("坏文件"));
        AddSines(1);
        OnMenuListLoop();
        ASSERT_TRUE(PlaySongAtIndex(1));

        PlayNext();
        EXPECT_EQ(gPlayback.currentTrackIndex, 3);
        EXPECT_TRUE(IsEntryMarkedUnavailable(2));
        EXPECT_EQ(gPlaylist.songPaths.size(), 3u);
        EXPECT_EQ(List(*window_)->RowCount(), 3);
        PlayPrevious();
        EXPECT_EQ(gPlayback.currentTrackIndex, 1);

        // A double-click on the bad row leaves the playing song alone.
        List(*window_)->SetCurrentRow(1);
        OnPlaylistDoubleClick();
        EXPECT_EQ(gPlayback.currentTrackIndex, 1);
        EXPECT_EQ(State(), 1);
    }
    EXPECT_EQ(CurrentPromptWindow(), nullptr);
}

TEST_F(PlaybackTest, AWholePassWithNothingPlayableStopsWithAMessage) {
    AddSines(1);
    AddMissing(QStringLiteral("甲"));
    AddMissing(QStringLiteral("乙"));
    OnMenuListLoop();
    ASSERT_TRUE(PlaySongAtIndex(1));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(gPlaylist.songPaths[0])));  // the music folder went away

    PullToEnd();
    OnPlayClockTick();
    EXPECT_TRUE(gPlayback.stopped);
    EXPECT_FALSE(Running("播放时钟"));
    EXPECT_EQ(Caption("歌曲名标签"), QStringLiteral("等待播放"));
    ASSERT_NE(CurrentPromptWindow(), nullptr);
    EXPECT_EQ(gPrompt.title, "Zarvo提示您：");
    EXPECT_NE(gPrompt.text.find("已停止播放"), std::string::npos) << gPrompt.text;
    CurrentPromptWindow()->close();
    EXPECT_EQ(gPlaylist.songPaths.size(), 3u);
    for (int entry = 1; entry <= 3; ++entry) EXPECT_TRUE(IsEntryMarkedUnavailable(entry)) << entry;

    // The file comes back: it plays and loses its mark.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Fixture("sine")), QString::fromStdString(gPlaylist.songPaths[0])));
    EXPECT_TRUE(PlaySongAtIndex(1));
    EXPECT_FALSE(IsEntryMarkedUnavailable(1));
}

}  // namespace
}  // namespace playertest
