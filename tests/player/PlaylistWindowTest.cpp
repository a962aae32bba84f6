// The play list on the main window: loading and saving its file, the
// conversion worker, the removal commands and adding files.
#include "PlaylistWindowFixture.h"

#include "state/Globals.h"
#include "base/Files.h"
#include "base/Threads.h"
#include "player/AddFiles.h"
#include "player/ConversionWorker.h"
#include "player/Playlist.h"
#include "runtime/ListView.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <thread>
#include <sys/inotify.h>
#include <unistd.h>

namespace player::test {
namespace {

using runtime::MessageAnswer;
using runtime::UnitEvent;

// A file holding only this header is an empty list, and the expected file contents are built by
// appending rows to it.
const std::string kHeader(kPlaylistFileHeader);

class PlaylistTest : public PlaylistWindowTest {
protected:
    // Starts with a play list of already converted rows for these files.
    void StartWith(const std::vector<std::string>& paths) {
        std::vector<PlaylistEntry> rows;
        // Each row gets a name "n-" plus the file name (".../s1.wav" gives "n-s1.wav"), the
        // duration "00:01" and the flag "真", so the worker has nothing to convert.
        for (const std::string& p : paths) rows.push_back({p, "n-" + base::NameOfPath(p), "00:01", "真"});
        ASSERT_TRUE(WritePlaylistFile(PlaylistFilePath(), rows));
        Start();
    }
    std::vector<std::string> Paths() const { return gPlaylist.songPaths; }
};

TEST_F(PlaylistTest, LoadShowsRowsAndConvertsTheNewOnes) {
    const std::string tagged = Song("tagged.mp3", "周杰伦", "晴天");
    const std::string title = Song("titleonly.mp3", "", "晴天");
    const std::string artist = Song("artistonly.mp3", "周杰伦", "");
    const std::string plain = Song("plain");
    WriteBytes(home_ / "corrupt.mp3", std::string(4000, 'z'));
    // Fields are split by '|' and rows by CRLF. The rows cover a complete row with a padded second
    // field, rows with blank or too few fields, a bare path, a stale name with an empty flag, and
    // a file that cannot be decoded.
    WriteBytes(PlaylistFilePath(), kHeader + "\r\n/gone/kept.mp3| 42|Kept-Name|03:21|真\r\n" + tagged + "|x|||\r\n" +
                                       title + "|||\r\n" + artist + "\r\n" + plain + "|9|old|00:00|\r\n" +
                                       home_ / "corrupt.mp3" + "||||");
    Start();
    // All six rows show before conversion. Numbers come from positions, padded to three places ("
    // 1"), not from the file's second field.
    ASSERT_EQ(Rows(), 6);
    EXPECT_EQ(Cell(0, 1), "  1") << "numbers come from positions";
    EXPECT_EQ(Cell(0, 2), "Kept-Name");
    EXPECT_EQ(Cell(4, 2), "plain") << "an unconverted row shows its file name";
    WaitForConversion();
    // Artist and title join with '-', and a missing part becomes 未知歌手 or 未知歌名. An untagged file
    // keeps its file name, and row 0, already flagged, keeps its stored name.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Kept-Name", "周杰伦-晴天", "未知歌手-晴天", "周杰伦-未知歌名",
                                                 "plain", "corrupt"}));
    EXPECT_EQ(Cell(1, 3), "00:01");
    EXPECT_EQ(Cell(5, 3), "") << "a file that cannot be decoded has no duration";
    for (int row = 0; row < 6; ++row) EXPECT_EQ(Cell(row, 4), "真") << row;
    const auto saved = SavedEntries();
    ASSERT_EQ(saved.size(), 6u);
    EXPECT_EQ(saved[1], (PlaylistEntry{tagged, "周杰伦-晴天", "00:01", "真"}));
    // The title still names the last row the worker handled, the corrupt file.
    EXPECT_EQ(window_->windowTitle().toStdString(), "正在转换列表： corrupt");
}

TEST_F(PlaylistTest, EmptyListFileIsTheHeaderAlone) {
    WriteBytes(PlaylistFilePath(), kHeader);
    Start();
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(PromptText(), "");
    SavePlaylistFile();
    // Saving an empty list writes exactly the header, with no line break after it.
    EXPECT_EQ(ReadBytes(PlaylistFilePath()), kHeader);
}

TEST_F(PlaylistTest, FileThatFailsToLoadIsMovedAsideAndNotOverwritten) {
    WriteBytes(PlaylistFilePath(), "not a play list");
    Start();
    EXPECT_EQ(PromptText(), "Zarvo提示您：|列表载入失败！");
    EXPECT_EQ(Rows(), 0);
    AddFilesToPlaylist({Song("plain")});
    WaitForConversion();
    // The unreadable file survives under a ".bad" name, and the first save writes a new file
    // holding the one added song.
    EXPECT_EQ(ReadBytes(PlaylistFilePath() + ".bad"), "not a play list");
    EXPECT_EQ(SavedEntries().size(), 1u);
}

TEST_F(PlaylistTest, RemoveSelectedKeepsThePlayingSongOrPlaysTheNextOne) {
    const std::vector<std::string> songs = {Song("s1"), Song("s2"), Song("s3"), Song("s4")};
    // The playing entry counts from 1, the selected row from 0. For example, in {3, 0, 2},
    // removing row 0 (entry 1) moves playing entry 3 down to entry 2.
    const struct {
        int playing;   // entry playing before
        int selected;  // row removed
        int playingAfter;
        bool plays;  // a song plays afterwards
    } cases[] = {
        {3, 0, 2, true},   // a row above: same song, one lower
        {2, 1, 2, true},   // the playing row: the next song takes its place
        {4, 3, 4, false},  // the playing row is the last: nothing plays
        {1, 2, 1, true},   // a row below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        Stop();
        StartWith(songs);
        // Set after Start, so the remove handler takes this entry as the one playing.
        gPlayback.currentTrackIndex = c.playing;
        const std::string playingPath = songs[static_cast<size_t>(c.playing - 1)];
        Select(c.selected);
        Raise("移除选中", UnitEvent::Click);
        EXPECT_EQ(Rows(), 3);
        EXPECT_EQ(Paths().size(), 3u);
        EXPECT_EQ(gPlayback.currentTrackIndex, c.playingAfter);
        // The rows are renumbered, so the last of the three shows "  3".
        EXPECT_EQ(Cell(2, 1), "  3");
        EXPECT_EQ(SavedEntries().size(), 3u);
        // When another row went, the same path must sit at the shifted index; when the playing row
        // went, only whether a stream now plays is checked.
        if (c.selected + 1 != c.playing) {
            EXPECT_EQ(Paths()[static_cast<size_t>(c.playingAfter - 1)], playingPath);
        } else {
            EXPECT_EQ(gPlayback.stream != 0, c.plays);
        }
    }
}

TEST_F(PlaylistTest, RemoveDuplicatesTakesEveryLaterCopyInOnePass) {
    const std::string a = Song("s1"), b = Song("s2"), c = Song("s3");
    const std::string upper = base::FolderOfPath(a) + "/S1.wav";
    // Entries 3, 5 and 6 are later copies and go. The upper-case path differs by letter case and
    // stays, so c moves from entry 4 to entry 3.
    StartWith({a, b, a, c, a, b, upper});
    gPlayback.currentTrackIndex = 4;  // c
    Raise("去除重复", UnitEvent::Click);
    EXPECT_EQ(Paths(), (std::vector<std::string>{a, b, c, upper})) << "letter case makes another path";
    EXPECT_EQ(gPlayback.currentTrackIndex, 3);
    EXPECT_EQ(Cell(3, 1), "  4");
    EXPECT_EQ(SavedEntries().size(), 4u);
    EXPECT_EQ(window_->windowTitle().toStdString(), "Zarvo音乐 7");
    EXPECT_EQ(PromptText(), "Zarvo提示您：|列表去除重复已完成啦，如果还发现有重复曲目可以重试下！ QAQ");

    // The playing row is a later copy: playback stops and the selection goes.
    Stop();
    // Entry 3 is a later copy of a and is the one playing.
    StartWith({a, b, a});
    gPlayback.currentTrackIndex = 3;
    Select(2);
    Raise("去除重复", UnitEvent::Click);
    EXPECT_EQ(Paths(), (std::vector<std::string>{a, b}));
    // A current row of -1 means no row is selected.
    EXPECT_EQ(window_->List(QStringLiteral("播放列表框"))->CurrentRow(), -1);
    EXPECT_EQ(gPlayback.stream, 0);
}

TEST_F(PlaylistTest, RemoveAllAsksFirst) {
    StartWith({Song("s1"), Song("s2")});
    gPlayback.currentTrackIndex = 2;
    // The fake answers message boxes from this list; No leaves the list as it was.
    desktop_.fake.messageAnswers = {MessageAnswer::No};
    Raise("移除所有", UnitEvent::Click);
    EXPECT_EQ(Rows(), 2);
    ASSERT_FALSE(desktop_.fake.calls.isEmpty());
    EXPECT_TRUE(desktop_.fake.calls.last().contains(QStringLiteral("是否要全部移除！")));
    desktop_.fake.messageAnswers = {MessageAnswer::Yes};
    Raise("移除所有", UnitEvent::Click);
    EXPECT_EQ(Rows(), 0);
    EXPECT_TRUE(Paths().empty());
    EXPECT_EQ(gPlayback.currentTrackIndex, 0);
    // After Yes, the saved file is the header alone and no track is current.
    EXPECT_EQ(ReadBytes(PlaylistFilePath()), kHeader);
    // An empty list: it asks, then nothing changes.
    desktop_.fake.messageAnswers = {MessageAnswer::Yes};
    Raise("移除所有", UnitEvent::Click);
    EXPECT_EQ(Rows(), 0);
}

TEST_F(PlaylistTest, DeleteFileMovesSongAndLyricsToTheTrash) {
    const std::string doomed = home_ / "doomed.wav";
    // The copy lives in the test's home, so trashing it never touches the shared song folder.
    ASSERT_TRUE(base::CopyFile(Song("s1"), doomed));
    const std::string other = Song("s2");
    StartWith({other, doomed});
    base::CreateFolder(home_ / "Lyrics");
    // Lyrics are looked up as the row name plus ".lrc" ("n-doomed.wav" gives "n-doomed.wav.lrc");
    // the other song's lyrics must survive.
    WriteBytes(home_ / "Lyrics/n-doomed.wav.lrc", "[00:01]x");
    WriteBytes(home_ / "Lyrics/n-s2.wav.lrc", "[00:01]y");
    gPlayback.currentTrackIndex = 1;

    desktop_.fake.messageAnswers = {MessageAnswer::No};
    Select(1);
    Raise("物理删除", UnitEvent::Click);
    EXPECT_TRUE(base::FileExists(doomed));
    EXPECT_TRUE(desktop_.fake.calls.last().contains(QStringLiteral("你确定要删除到回收站吗？")));

    // A refused move to the trash keeps both the row and its lyrics.
    desktop_.fake.trashSucceeds = false;
    desktop_.fake.messageAnswers = {MessageAnswer::Yes};
    Raise("物理删除", UnitEvent::Click);
    EXPECT_EQ(Rows(), 2) << "a failed move leaves the row";
    EXPECT_TRUE(base::FileExists(home_ / "Lyrics/n-doomed.wav.lrc"));

    desktop_.fake.trashSucceeds = true;
    desktop_.fake.messageAnswers = {MessageAnswer::Yes};
    Raise("物理删除", UnitEvent::Click);
    EXPECT_EQ(Paths(), std::vector<std::string>{other});
    EXPECT_FALSE(base::FileExists(doomed));
    EXPECT_FALSE(base::FileExists(home_ / "Lyrics/n-doomed.wav.lrc"));
    EXPECT_TRUE(base::FileExists(home_ / "Lyrics/n-s2.wav.lrc"));
    // The playing entry 1 lies above the removed row, so its index does not change.
    EXPECT_EQ(gPlayback.currentTrackIndex, 1);

    // A missing file is told, not asked about.
    WriteBytes(home_ / "gone.wav", "x");
    // The row is added while the file exists and the file is then deleted, so the handler finds it
    // missing and only tells.
    AddPlaylistRow(home_ / "gone.wav");
    base::DeleteFile(home_ / "gone.wav");
    Select(1);
    Raise("物理删除", UnitEvent::Click);
    EXPECT_EQ(PromptText(), "这就很尴尬了~~|歌曲文件不存在！QAQ");
}

TEST_F(PlaylistTest, DeletingThePlayingFileMovesToTheNextSong) {
    const std::string doomed = home_ / "doomed.wav";
    ASSERT_TRUE(base::CopyFile(Song("s1"), doomed));
    StartWith({doomed, Song("s2")});
    gPlayback.currentTrackIndex = 1;
    Select(0);
    desktop_.fake.messageAnswers = {MessageAnswer::Yes};
    Raise("物理删除", UnitEvent::Click);
    EXPECT_TRUE(desktop_.fake.calls.join('\n').contains(QStringLiteral("正在播放，删除后会自动跳转到下一曲")));
    EXPECT_EQ(Paths(), std::vector<std::string>{Song("s2")});
    // The playing entry 1 is deleted; s2 moves up into entry 1 and starts playing.
    EXPECT_EQ(gPlayback.currentTrackIndex, 1);
    EXPECT_NE(gPlayback.stream, 0) << "the song that took its place plays";
}

// The row asked about is found again after the question: a row removed
// above it while the question was open moves it up, and a row that went
// itself takes no file with it.
TEST_F(PlaylistTest, DeleteFileFindsItsRowAgainAfterTheQuestion) {
    std::vector<std::string> files;
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        files.push_back(home_ / name);
        ASSERT_TRUE(base::CopyFile(Song("s1"), files.back()));
    }
    StartWith(files);
    gPlayback.currentTrackIndex = 0;
    Select(2);
    desktop_.fake.messageAnswers = {MessageAnswer::Yes};
    // Runs while the question is open: entry 1 (a.wav) goes, so c.wav moves from row 2 to row 1,
    // yet c.wav must still be the file trashed.
    desktop_.fake.whileMessageBoxOpen = [] { RemovePlaylistEntry(1); };
    Raise("物理删除", UnitEvent::Click);
    EXPECT_FALSE(base::FileExists(files[2])) << "the row asked about goes to the trash";
    EXPECT_TRUE(base::FileExists(files[1]));
    EXPECT_EQ(Paths(), std::vector<std::string>{files[1]});
    EXPECT_EQ(SavedEntries().size(), 1u);

    // Second round: b.wav, now the only row, is itself removed while its question is open.
    desktop_.fake.calls.clear();
    Select(0);
    desktop_.fake.messageAnswers = {MessageAnswer::Yes};
    Raise("物理删除", UnitEvent::Click);  // the row goes while asked about
    // Cleared so later boxes in this test run no hook.
    desktop_.fake.whileMessageBoxOpen = nullptr;
    EXPECT_TRUE(base::FileExists(files[1]));
    EXPECT_FALSE(desktop_.fake.calls.join('\n').contains(QStringLiteral("MoveToTrash"))) << "nothing to the trash";
    EXPECT_TRUE(Paths().empty());
}

TEST_F(PlaylistTest, RemovalsAreRefusedWhileAConversionRuns) {
    Start();
    // An MP3 with bytes before its first frame is measured by a pass over
    // all its frames, which keeps the worker busy for a while.
    const std::string mp3 = Song("long.mp3");
    const std::string slow = mp3 + ".junk-first.mp3";
    // Prepends 1000 zero bytes to the MP3 data; 400 copies of that file make the worker busy for a
    // while.
    ASSERT_TRUE(base::WriteWholeFile(slow, std::string(1000, '\0') + base::ReadWholeFile(mp3)));
    std::vector<std::string> many(400, slow);
    AddFilesToPlaylist(many);
    ASSERT_TRUE(PlaylistWorkerBusy());
    // The add-folder slot stays busy until the commands are through, however
    // quickly the conversion of the 400 rows finishes.
    std::atomic<bool> release{false};
    // A thread that spins until release holds the add-folder slot, so every command sees the list
    // busy; the slot's old value is restored after the join.
    const int saved = gPlaylist.workerThread2;
    gPlaylist.workerThread2 = base::StartThread([&release] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    Select(0);
    for (const char* command : {"移除选中", "去除重复", "移除所有", "物理删除"}) {
        // Closing the previous prompt first makes PromptText show this command's refusal.
        ClosePrompt();
        Raise(command, UnitEvent::Click);
        EXPECT_EQ(PromptText(), "Zarvo提示您：|播放列表工作人员正在火速工作中，请稍后重试！") << command;
        EXPECT_EQ(Rows(), 400) << command;
    }
    release = true;
    base::JoinThread(gPlaylist.workerThread2);
    gPlaylist.workerThread2 = saved;
    WaitForConversion();
}

TEST_F(PlaylistTest, LateResultsOfRemovedRowsAreIgnored) {
    Start();
    std::vector<std::string> paths;
    // Even indexes are plain songs and odd ones tagged, 150 of each.
    for (int i = 0; i < 300; ++i) paths.push_back(i % 2 ? Song("tagged.mp3", "周杰伦", "晴天") : Song("plain"));
    AddFilesToPlaylist(paths);
    // Rows go while the worker runs (as the playback's missing-file rule
    // may do): every result must land in its own row or nowhere.
    for (int entry = 1; entry <= 100; ++entry) RemovePlaylistEntry(entry);
    WaitForConversion();
    ASSERT_EQ(Rows(), 200);
    for (int row = 0; row < Rows(); ++row) {
        // Each row's own path decides which name its result must show.
        const bool tagged = gPlaylist.songPaths[static_cast<size_t>(row)].ends_with("tagged.mp3");
        EXPECT_EQ(Cell(row, 2), tagged ? "周杰伦-晴天" : "plain") << row;
        EXPECT_EQ(Cell(row, 4), "真") << row;
    }
}

TEST_F(PlaylistTest, SavesDuringConversionAreBatched) {
    Start();
    // Non-blocking, so the read loop below ends when no events are left; each save is counted as a
    // file with the play-list name moved into the home folder.
    const int watch = ::inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, home_.Path().c_str(), IN_MOVED_TO), 0);
    const auto started = std::chrono::steady_clock::now();
    AddFilesToPlaylist(std::vector<std::string>(300, Song("plain")));
    WaitForConversion();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    int saves = 0;
    alignas(inotify_event) char buffer[65536];
    // Each record is an inotify_event header followed by len bytes of name, so the pointer
    // advances by both.
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            auto* event = reinterpret_cast<inotify_event*>(p);
            if (event->len > 0 && std::string(event->name) == kPlaylistFileName) ++saves;
            p += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_GE(saves, 1);
    // At most about one save per second of the run, plus two.
    EXPECT_LE(saves, static_cast<int>(seconds) + 2) << "in " << seconds << " s";
    EXPECT_EQ(SavedEntries().size(), 300u);
    EXPECT_EQ(SavedEntries().back().flag, "真");
}

TEST_F(PlaylistTest, DropAddsSupportedFilesAndExplainsOthers) {
    Start();
    const std::string song = Song("plain");
    const std::string upper = home_ / "LOUD.FLAC";
    WriteBytes(upper, "x");
    // Each drop carries one path in the last field of the event arguments.
    window_->Raise(QStringLiteral("拖放对象1"), UnitEvent::FileDropped, {0, 0, 0, -1, QString::fromStdString(song)});
    window_->Raise(QStringLiteral("拖放对象1"), UnitEvent::FileDropped, {0, 0, 0, -1, QString::fromStdString(upper)});
    window_->Raise(QStringLiteral("拖放对象1"), UnitEvent::FileDropped,
                   {0, 0, 0, -1, QString::fromStdString(home_ / "notes.txt")});
    window_->Raise(QStringLiteral("拖放对象1"), UnitEvent::FileDropped,
                   {0, 0, 0, -1, QString::fromStdString(home_.Path())});
    EXPECT_EQ(Paths(), (std::vector<std::string>{song, upper}));
    const QString calls = desktop_.fake.calls.join('\n');
    EXPECT_TRUE(calls.contains(QString::fromStdString(song) + QStringLiteral(" 添加成功！"))) << calls.toStdString();
    EXPECT_TRUE(calls.contains(QStringLiteral(".txt 为Zarvo音乐不支持的文件格式！请拖入支持的文件！")));
    // An upper-case ".FLAC" is accepted and ".txt" is refused with a message; the folder adds
    // nothing and raises no message, which leaves three calls in all.
    EXPECT_EQ(desktop_.fake.calls.size(), 3) << "a dropped folder is ignored silently";
    WaitForConversion();
}

TEST_F(PlaylistTest, AddFilesAndFoldersFromTheDialogs) {
    Start();
    // With no files or folder set, the fake dialogs count as cancelled.
    Raise("添加文件", UnitEvent::Click);  // cancelled
    Raise("添加目录", UnitEvent::Click);  // cancelled
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(gPlaylist.workerThread2, 0) << "a cancelled folder dialog starts no worker";

    // Play-list rows are separated by line breaks, and the path that contains one is refused while
    // the other two are added.
    desktop_.fake.filesToOpen = {Song("s1"), Song("s2"), home_ / "bad\nname.wav"};
    Raise("添加文件", UnitEvent::Click);
    EXPECT_EQ(Paths(), (std::vector<std::string>{Song("s1"), Song("s2")})) << "a path with a line break is refused";

    base::CreateFolder(home_ / "scan/sub");
    WriteBytes(home_ / "scan/b.MP3", "x");
    WriteBytes(home_ / "scan/a.txt", "x");
    WriteBytes(home_ / "scan/sub/c.ogg", "x");
    desktop_.fake.folderToBrowse = home_ / "scan";
    // The scan goes into sub-folders, accepts extensions in any case and skips a.txt, adding b.MP3
    // and then sub/c.ogg after the two earlier rows.
    Raise("添加目录", UnitEvent::Click);
    EXPECT_EQ(Rows(), 4);
    EXPECT_EQ(gPlaylist.songPaths[2], home_ / "scan/b.MP3");
    EXPECT_EQ(gPlaylist.songPaths[3], home_ / "scan/sub/c.ogg");
    EXPECT_NE(gPlaylist.workerThread2, 0);
    WaitForConversion();
    // The one-byte file cannot be decoded, so it keeps its file name without extension and is
    // still flagged.
    EXPECT_EQ(Cell(2, 2), "b") << "an unreadable file keeps its file name";
    EXPECT_EQ(Cell(2, 4), "真");

    // An empty folder adds nothing and has nothing to convert.
    base::CreateFolder(home_ / "empty");
    // An empty folder adds no rows and starts no conversion.
    desktop_.fake.folderToBrowse = home_ / "empty";
    Raise("添加目录", UnitEvent::Click);
    EXPECT_EQ(Rows(), 4);
    EXPECT_FALSE(PlaylistWorkerBusy());
    WaitForConversion();
}

}  // namespace
}  // namespace player::test
