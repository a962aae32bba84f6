// The play list's right-click menu acts on the row it was opened on. A song
// that starts while the menu is open moves the selection to the playing
// row; each command still takes the row the user right-clicked.
#include "PlaybackFixture.h"

#include "state/Globals.h"
#include "audio/AudioEngine.h"
#include "base/Files.h"
#include "base/IniItems.h"
#include "player/PageHandlers.h"
#include "player/Playback.h"
#include "player/PlaylistHandlers.h"
#include "player/Progress.h"
#include "player/SearchPage.h"
#include "runtime/ListView.h"
#include "runtime/Units.h"
#include "windows/TagEditorWindow.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QUrl>

#include <functional>

namespace playertest {
namespace {

const QString kPlaylist = QStringLiteral("播放列表框");

class PlaylistMenuTest : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        // The menu's commands come from four groups of handlers.
        player::ConnectPlaylistHandlers(*window_);
        player::ConnectPageHandlers(*window_);
        player::ConnectSearchHandlers(*window_);
        ConnectTagEditorHandlers(*window_);
    }

    runtime::ListView* List() const { return window_->List(kPlaylist); }

    // The press selects the row, the release opens the menu.
    void RightClickRow(int row) {
        QWidget* viewport = List()->viewport();
        const QPoint at = List()->visualRect(List()->model()->index(row, 2)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
    }

    // A click on the item of the open menu: the menu closes, then the
    // command runs, as with the user's mouse.
    void Choose(const QString& item) {
        QMenu* menu = window_->Menu(QStringLiteral("右键菜单"));
        ASSERT_TRUE(menu->isVisible()) << "the menu is not open";
        const QPoint at = menu->actionGeometry(window_->MenuItem(item)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, at, menu->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(menu, &click);
        }
        EXPECT_FALSE(menu->isVisible());
        QCoreApplication::processEvents();
    }

    std::string Home() const { return home_.path().toStdString(); }
};

TEST_F(PlaylistMenuTest, EveryCommandActsOnTheRowRightClickedThoughASongStartMovedTheSelection) {
    ASSERT_TRUE(base::WriteIniItem(Home() + "/Setting.ini", "Online", "MvBase", "http://127.0.0.1:9"));
    struct Case {
        const char* item;
        // Checks the command's effect on the clicked song (path, name),
        // with the song after it playing.
        std::function<void(const std::string& path, const QString& name)> check;
    };
    const std::vector<Case> cases = {
        {"播放此音乐",
         [&](const std::string&, const QString&) {
             EXPECT_EQ(gPlayback.currentTrackIndex, 3);
             EXPECT_EQ(State(), 1);
         }},
        {"移除选中",
         [&](const std::string& path, const QString&) {
             ASSERT_EQ(gPlaylist.songPaths.size(), 2u);
             EXPECT_EQ(std::count(gPlaylist.songPaths.begin(), gPlaylist.songPaths.end(), path), 0);
             EXPECT_EQ(gPlayback.currentTrackIndex, 2) << "the playing song stays";
             EXPECT_EQ(State(), 1);
         }},
        {"物理删除",
         [&](const std::string& path, const QString&) {
             EXPECT_TRUE(desktop_.fake.calls.contains(QStringLiteral("MoveToTrash|") + QString::fromStdString(path)))
                 << desktop_.fake.calls.join(QLatin1Char('\n')).toStdString();
             EXPECT_FALSE(base::FileExists(path));
             EXPECT_TRUE(base::FileExists(gPlaylist.songPaths[1])) << "the playing song is kept";
             EXPECT_EQ(State(), 1);
         }},
        {"复制歌名", [&](const std::string&, const QString& name) { EXPECT_EQ(desktop_.fake.clipboard, name); }},
        {"文件定位",
         [&](const std::string& path, const QString&) {
             EXPECT_EQ(desktop_.fake.calls.back(), QStringLiteral("ShowInFileManager|") + QString::fromStdString(path));
         }},
        {"下载此音乐",
         [&](const std::string&, const QString& name) {
             EXPECT_TRUE(base::FileExists(Home() + "/ZarvoMusicDownload/" + name.toStdString() + ".mp3"));
         }},
        {"歌曲信息",
         [&](const std::string& path, const QString&) {
             runtime::UnitWindow* editor = runtime::FindWindow(QStringLiteral("TagEditorWindow"));
             ASSERT_NE(editor, nullptr);
             EXPECT_EQ(editor->Caption(QStringLiteral("文件名编辑框")), QString::fromStdString(path));
             delete editor;
         }},
        {"查找此歌曲MV",
         [&](const std::string&, const QString& name) {
             const QString address = window_->Get<runtime::HtmlView>(QStringLiteral("MV"))->Address();
             EXPECT_TRUE(QUrl::fromPercentEncoding(address.toUtf8()).contains(name.section(QLatin1Char(' '), -1)))
                 << address.toStdString();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        if (gPlayback.stream != 0) gObjects.audio->StopAndFree(gPlayback.stream);
        gPlaylist.songPaths.clear();
        List()->Clear();
        desktop_.fake.calls.clear();
        desktop_.fake.messageAnswers = {runtime::MessageAnswer::Yes};
        player::OnMenuListLoop();
        AddSines(3);
        const std::string clicked = gPlaylist.songPaths[2];
        const QString clickedName = List()->Cell(2, 2);

        ASSERT_TRUE(player::PlaySongAtIndex(1));
        RightClickRow(2);
        ASSERT_EQ(List()->CurrentRow(), 2);
        // The first song ends while the menu is open; the next one starts
        // and the selection follows it.
        PullToEnd();
        player::OnPlayClockTick();
        ASSERT_EQ(gPlayback.currentTrackIndex, 2);
        ASSERT_EQ(List()->CurrentRow(), 1);

        Choose(QString::fromUtf8(c.item));
        c.check(clicked, clickedName);
    }
}

TEST_F(PlaylistMenuTest, AfterTheMenuClosedTheCommandsTakeTheSelectionAgain) {
    AddSines(3);
    RightClickRow(2);
    window_->Menu(QStringLiteral("右键菜单"))->hide();  // closed without a choice
    QCoreApplication::processEvents();
    List()->SetCurrentRow(0);
    // A command given while no menu is open takes the selected row.
    window_->Raise(QStringLiteral("复制歌名"), runtime::UnitEvent::Click);
    EXPECT_EQ(desktop_.fake.clipboard, List()->Cell(0, 2));

    // Closed and opened again on another row at once: the new row holds.
    RightClickRow(2);
    window_->Menu(QStringLiteral("右键菜单"))->hide();
    RightClickRow(1);
    QCoreApplication::processEvents();
    List()->SetCurrentRow(0);
    Choose(QStringLiteral("复制歌名"));
    EXPECT_EQ(desktop_.fake.clipboard, List()->Cell(1, 2));
}

}  // namespace
}  // namespace playertest
