// Media controls on a private session bus against the real player: a main
// window with the playback handlers and the taskbar buttons connected, songs
// on the pull output (they move only as the test pulls frames).
#include "MprisClient.h"
#include "PlaybackFixture.h"
#include "state/Globals.h"
#include "audio/AudioEngine.h"
#include "player/CoverCache.h"
#include "player/Playback.h"
#include "player/Playlist.h"
#include "player/Progress.h"
#include "player/ProgressMath.h"
#include "player/SearchPage.h"
#include "PlayerTestSupport.h"
#include "player/Startup.h"
#include "windows/TrayPanel.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QImage>
#include <QUrl>

namespace {

using mpristest::Client;
using mpristest::kPlayer;
using mpristest::kRoot;
using mpristest::WaitFor;

class MediaControlsTest : public playertest::PlaybackTest {
protected:
    void SetUp() override {
        if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
        PlaybackTest::SetUp();
        gObjects.taskbar = std::make_unique<TaskbarButtonList>();
        gObjects.taskbar->Construct();
        player::ConnectTaskbarButtons(*window_);
        client_ = std::make_unique<Client>();
        sine_ = Fixture("sine");  // 3 seconds
        const std::string& sine = sine_;
        AddSong(sine, QStringLiteral("晴天 - 周杰伦"));
        AddSong(sine, QStringLiteral("稻香-周杰伦"));
        AddSong(sine, QStringLiteral("纯音乐"));
    }
    void TearDown() override {
        client_.reset();
        gObjects.taskbar.reset();
        gWindows.subclassedWindow = {};
        player::SetPlaylistWindow(nullptr);
        PlaybackTest::TearDown();
    }

    QString Title() { return client_->Metadata().value(QStringLiteral("xesam:title")).toString(); }
    qlonglong Position() { return client_->Property(QStringLiteral("Position")).toLongLong(); }

    std::unique_ptr<Client> client_;
    std::string sine_;  // the file of the three rows
};

TEST_F(MediaControlsTest, MetadataAndPositionFollowThePlayingSong) {
    ASSERT_TRUE(player::PlaySongAtIndex(1));
    QVariantMap first = client_->Metadata();
    EXPECT_EQ(first.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("晴天"));
    EXPECT_EQ(first.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{QStringLiteral("周杰伦")});
    EXPECT_EQ(first.value(QStringLiteral("mpris:length")).toLongLong(), 3'000'000);
    EXPECT_EQ(client_->Property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    EXPECT_EQ(client_->Property(QStringLiteral("CanSeek")).toBool(), false);

    const qlonglong start = Position();
    Pull(44100);
    const qlonglong later = Position();
    EXPECT_GE(later - start, 900'000) << start << " -> " << later;
    EXPECT_LE(later, 1'100'000);
    EXPECT_TRUE(client_->seeks.empty()) << "playing on is no jump";

    // A click on the progress bar moves the song: media controls hear of it.
    player::OnPlayClockTick();
    player::OnProgressBarClick(600);
    ASSERT_TRUE(WaitFor([&] { return !client_->seeks.empty(); }));
    EXPECT_GT(client_->seeks.back(), later + 200'000);
    EXPECT_EQ(client_->seeks.back(), Position());

    // Next from the media control: the song change is announced with the
    // new song's metadata and a track id of its own.
    client_->changes.clear();
    client_->Call(kPlayer, QStringLiteral("Next"));
    ASSERT_TRUE(WaitFor([&] { return gPlayback.currentTrackIndex == 2 && !client_->changes.empty(); }));
    const QVariantMap second = client_->Metadata();
    EXPECT_EQ(second.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("稻香"));
    EXPECT_EQ(second.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{QStringLiteral("周杰伦")});
    EXPECT_NE(Client::TrackId(second), Client::TrackId(first));
    EXPECT_EQ(client_->changes.back().value(QStringLiteral("Metadata")).toMap(), second);
    EXPECT_LT(Position(), later);

    // A name without "-": the whole name and the singer label's text.
    ASSERT_TRUE(player::PlaySongAtIndex(3));
    const QVariantMap third = client_->Metadata();
    EXPECT_EQ(third.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("纯音乐"));
    EXPECT_EQ(third.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{QStringLiteral("未和艺术家")});

    player::StopPlayback();
    EXPECT_EQ(client_->Property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    EXPECT_EQ(Position(), 0);
}

TEST_F(MediaControlsTest, TaggedSongsShowTheirOwnTitleAndArtist) {
    // Converted rows are named artist-title; the labels and the media
    // controls take title and artist from the file's tags, the row keeps
    // its name (the lyric and cover files are named after it).
    const std::string dir = home_.path().toStdString();
    ASSERT_TRUE(player::test::MakeSong(dir + "/tagged.mp3", 1, "歌手甲", "第一首"));
    ASSERT_TRUE(player::test::MakeSong(dir + "/title-only.ogg", 1, "", "只有歌名"));
    AddSong(dir + "/tagged.mp3", QStringLiteral("歌手甲-第一首"));          // row 4
    AddSong(dir + "/title-only.ogg", QStringLiteral("未知歌手-只有歌名"));  // row 5
    struct Case {
        int entry;
        const char* name;
        const char* title;
        const char* artist;
    } const cases[] = {
        {4, "歌手甲-第一首", "第一首", "歌手甲"},
        {5, "未知歌手-只有歌名", "只有歌名", "未和艺术家"},
        {1, "晴天 - 周杰伦", "晴天", "周杰伦"},  // untagged, named title-artist as online results are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(player::PlaySongAtIndex(c.entry));
        EXPECT_EQ(Caption("歌曲名标签"), QString::fromUtf8(c.name));
        EXPECT_EQ(Caption("歌曲名标签1"), QString::fromUtf8(c.title));
        EXPECT_EQ(Caption("歌手名标签"), QString::fromUtf8(c.artist));
        EXPECT_EQ(window_->windowTitle(), QString::fromUtf8(c.name));
        EXPECT_EQ(Caption("透明标签3"), QString::fromUtf8(c.name));  // the lyrics page follows each start
        const QVariantMap metadata = client_->Metadata();
        EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(), QString::fromUtf8(c.title));
        EXPECT_EQ(metadata.value(QStringLiteral("xesam:artist")).toStringList(),
                  QStringList{QString::fromUtf8(c.artist)});
    }
}

// A tag save renames the playing song's rows: the media controls show the
// new title and artist for the same track (its id and length stay) and hear
// of it; a rename that changes nothing announces nothing.
TEST_F(MediaControlsTest, RenamedPlayingRowRenamesTheTrack) {
    player::SetPlaylistWindow(window_.get());
    ASSERT_TRUE(player::PlaySongAtIndex(1));
    const QVariantMap started = client_->Metadata();
    ASSERT_TRUE(WaitFor([&] { return !client_->changes.empty(); }));
    client_->changes.clear();

    ASSERT_EQ(player::RenameEntriesOfFile(sine_, "七里香 - 周杰伦"), (std::vector<int>{1, 2, 3}));
    player::ShowPlayingEntryName();
    QVariantMap renamed = started;
    renamed[QStringLiteral("xesam:title")] = QStringLiteral("七里香");
    EXPECT_EQ(client_->Metadata(), renamed);
    ASSERT_TRUE(WaitFor([&] { return !client_->changes.empty(); }));
    EXPECT_EQ(client_->changes.back().value(QStringLiteral("Metadata")).toMap(), renamed);

    // Shown again unchanged: the next announcement (of a volume change)
    // carries no metadata.
    client_->changes.clear();
    player::ShowPlayingEntryName();
    OnTrayPanelVolume(37);
    ASSERT_TRUE(WaitFor([&] { return !client_->changes.empty(); }));
    EXPECT_FALSE(client_->changes.front().contains(QStringLiteral("Metadata")));
}

TEST_F(MediaControlsTest, VolumeIsThePlayersAndItsChangesAreAnnounced) {
    OnTrayPanelVolume(100);
    EXPECT_DOUBLE_EQ(client_->Property(QStringLiteral("Volume")).toDouble(), 1.0);
    client_->changes.clear();
    // The tray panel's strip moves the knob and the bar as a knob drag does.
    OnTrayPanelVolume(37);
    EXPECT_DOUBLE_EQ(client_->Property(QStringLiteral("Volume")).toDouble(), 0.37);
    ASSERT_TRUE(WaitFor([&] { return !client_->changes.empty(); }));
    EXPECT_DOUBLE_EQ(client_->changes.back().value(QStringLiteral("Volume")).toDouble(), 0.37);
    // A song's fade-in does not move the published volume.
    ASSERT_TRUE(player::PlaySongAtIndex(1, true));
    player::FadeVolume(1);
    EXPECT_DOUBLE_EQ(client_->Property(QStringLiteral("Volume")).toDouble(), 0.37);
}

// A desktop volume control sets Volume: the player's volume follows as it
// does the volume track (knob, fill, bar and the playing stream), clamped
// to 0..1, and the control hears the volume the player then has.
TEST_F(MediaControlsTest, SettingVolumeSetsThePlayersVolume) {
    ASSERT_TRUE(player::PlaySongAtIndex(1));
    struct Case {
        double wanted;
        int volume;
    } const cases[] = {{0.3, 30}, {1.7, 100}, {-0.5, 0}, {0.004, 0}, {0.996, 100}, {0.556, 56}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        client_->changes.clear();
        const QDBusMessage reply = client_->SetProperty(QStringLiteral("Volume"), c.wanted);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_EQ(player::BarVolume(), c.volume);
        EXPECT_EQ(window_->Widget(QStringLiteral("音量钮"))->x(), player::kVolumeKnobMin + c.volume);
        EXPECT_EQ(window_->Widget(QStringLiteral("音量白条"))->width(), c.volume);
        EXPECT_FLOAT_EQ(gObjects.audio->GetVolume(gPlayback.stream), float(c.volume) / 100);
        EXPECT_DOUBLE_EQ(client_->Property(QStringLiteral("Volume")).toDouble(), c.volume / 100.0);
    }
    // The last change is announced with the player's volume.
    client_->changes.clear();
    client_->SetProperty(QStringLiteral("Volume"), 0.3);
    ASSERT_TRUE(WaitFor([&] { return !client_->changes.empty(); }));
    EXPECT_DOUBLE_EQ(client_->changes.back().value(QStringLiteral("Volume")).toDouble(), 0.3);
    // The next song starts at that volume.
    ASSERT_TRUE(player::PlaySongAtIndex(2));
    EXPECT_EQ(player::BarVolume(), 30);
}

TEST_F(MediaControlsTest, FindMvPublishesThePause) {
    ASSERT_TRUE(player::PlaySongAtIndex(1));
    ASSERT_EQ(client_->Property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    client_->changes.clear();
    player::OnMenuFindMv();
    EXPECT_EQ(State(), 3);
    EXPECT_EQ(Caption("播放暂停按钮"), QStringLiteral("继续"));
    EXPECT_FALSE(Running("播放时钟"));
    EXPECT_EQ(client_->Property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
    EXPECT_EQ(gObjects.taskbar->Button(2).Tip, QStringLiteral("继续"));
    // The song start's own "Playing" may still be on its way on a busy
    // bus: wait for the pause to be announced after it.
    auto lastStatus = [&] {
        for (auto change = client_->changes.rbegin(); change != client_->changes.rend(); ++change) {
            if (change->contains(QStringLiteral("PlaybackStatus")))
                return change->value(QStringLiteral("PlaybackStatus")).toString();
        }
        return QString();
    };
    EXPECT_TRUE(WaitFor([&] { return lastStatus() == QStringLiteral("Paused"); }, 20000)) << lastStatus().toStdString();

    // The media control's play resumes the song from there.
    client_->Call(kPlayer, QStringLiteral("PlayPause"));
    EXPECT_TRUE(WaitFor([&] { return State() == 1; }));
    EXPECT_EQ(client_->Property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    EXPECT_EQ(Caption("播放暂停按钮"), QStringLiteral("暂停"));

    // With nothing playing the search pauses nothing and shows no pause.
    player::StopPlayback();
    player::OnMenuFindMv();
    EXPECT_EQ(Caption("播放暂停按钮"), QStringLiteral("播放"));
    EXPECT_EQ(client_->Property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
}

TEST_F(MediaControlsTest, ArtUrlIsTheCoverTheWindowShows) {
    const QString cover = QString::fromStdString(player::CoverDisplayPath("晴天 - 周杰伦"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(cover).path()));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(cover, "JPG"));

    ASSERT_TRUE(player::PlaySongAtIndex(1));
    const QUrl art(client_->Metadata().value(QStringLiteral("mpris:artUrl")).toString());
    EXPECT_EQ(art.scheme(), QStringLiteral("file"));
    EXPECT_EQ(art.toLocalFile(), cover);
    // The next song has no cover of its own: the window's built-in picture
    // is no file, so there is no address.
    ASSERT_TRUE(player::PlaySongAtIndex(2));
    EXPECT_FALSE(client_->Metadata().contains(QStringLiteral("mpris:artUrl")));
}

TEST_F(MediaControlsTest, BurstOfPressesIsHandledInOrder) {
    ASSERT_TRUE(player::PlaySongAtIndex(1));
    // Next, next, pause: only this order ends on the third song paused.
    for (const char* method : {"Next", "Next", "PlayPause"}) client_->Send(kPlayer, QString::fromLatin1(method));
    // Two song starts under a sanitizer on a busy machine can take longer
    // than the usual wait; the wait ends as soon as the state is reached.
    EXPECT_TRUE(WaitFor([&] { return gPlayback.currentTrackIndex == 3 && State() == 3; }, 20000));
    EXPECT_EQ(gPlayback.currentTrackIndex, 3);
    EXPECT_EQ(State(), 3);
    EXPECT_EQ(client_->Property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
    EXPECT_EQ(Title(), QStringLiteral("纯音乐"));
}

TEST_F(MediaControlsTest, RaiseShowsAMinimisedOrHiddenWindow) {
    EXPECT_TRUE(client_->Property(QStringLiteral("CanRaise"), kRoot).toBool());
    window_->showMinimized();
    ASSERT_TRUE(WaitFor([&] { return window_->isMinimized(); }));
    client_->Call(kRoot, QStringLiteral("Raise"));
    EXPECT_TRUE(WaitFor([&] { return !window_->isMinimized() && window_->isVisible(); }));
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == window_.get(); }));

    window_->hide();  // hidden to the tray
    client_->Call(kRoot, QStringLiteral("Raise"));
    EXPECT_TRUE(WaitFor([&] { return window_->isVisible() && !window_->isMinimized(); }));
}

}  // namespace
