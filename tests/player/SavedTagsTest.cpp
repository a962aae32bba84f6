// A tag save in the music-file information window renames every play-list
// row of that file as adding the file would name it, saves the list file,
// and the playing song's labels follow.
#include <QFile>

#include <filesystem>

#include "PlaybackFixture.h"
#include "base/Files.h"
#include "player/Playback.h"
#include "player/Playlist.h"
#include "player/PlaylistFile.h"
#include "runtime/ListView.h"
#include "runtime/UnitWindow.h"
#include "windows/TagEditorWindow.h"

namespace playertest {
namespace {

class SavedTagsTest : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        player::SetPlaylistWindow(window_.get());
    }
    void TearDown() override {
        player::SetPlaylistWindow(nullptr);
        PlaybackTest::TearDown();
    }
    std::string CopyOfTagged(const char* name) {
        const std::string path = home_.path().toStdString() + "/" + name;
        std::filesystem::copy_file(Fixture("tagged"), path);
        return path;
    }
    // Opens the editor on `path`, types the title and artist and saves.
    void SaveTitle(const std::string& path, const char* title, const char* artist) {
        runtime::UnitWindow* editor = ShowTagEditor(path);
        editor->setAttribute(Qt::WA_DeleteOnClose, false);
        editor->SetCaption(QStringLiteral("歌名编辑框"), QString::fromUtf8(title));
        editor->SetCaption(QStringLiteral("歌手编辑框"), QString::fromUtf8(artist));
        desktop_.fake.calls.clear();
        editor->Raise(QStringLiteral("按钮2"), runtime::UnitEvent::Click);
        EXPECT_EQ(desktop_.fake.calls, QStringList{QStringLiteral("MessageBox|保存成功||Ok|None")});
        delete editor;
    }
    QStringList Names() const {
        QStringList names;
        runtime::ListView* list = window_->List(QStringLiteral("播放列表框"));
        for (int row = 0; row < list->RowCount(); ++row) names << list->Cell(row, 2);
        return names;
    }
    QStringList NamesInListFile() const {
        QStringList names;
        const auto entries = player::ParsePlaylistFile(base::ReadWholeFile(player::PlaylistFilePath()));
        EXPECT_TRUE(entries.has_value());
        for (const player::PlaylistEntry& e : entries.value_or(std::vector<player::PlaylistEntry>{}))
            names << QString::fromStdString(e.name);
        return names;
    }
};

TEST_F(SavedTagsTest, EveryRowOfTheFileTakesTheNameOfItsNewTags) {
    const std::string path = CopyOfTagged("旧 .版.mp3");
    AddSong(path, QStringLiteral("歌手-旧歌名"));
    AddSines(1);
    AddSong(path, QStringLiteral("歌手-旧歌名"));
    ASSERT_TRUE(player::PlaySongAtIndex(3));
    ASSERT_EQ(Caption("歌曲名标签1"), QStringLiteral("旧歌名"));

    SaveTitle(path, "新歌名", "歌手");
    const QStringList renamed = {QStringLiteral("歌手-新歌名"), QStringLiteral("歌手1 - 歌曲1"),
                                 QStringLiteral("歌手-新歌名")};
    EXPECT_EQ(Names(), renamed);
    EXPECT_EQ(NamesInListFile(), renamed);
    // The playing row's name shows wherever the window shows it.
    EXPECT_EQ(Caption("歌曲名标签"), QStringLiteral("歌手-新歌名"));
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("歌手-新歌名"));
    EXPECT_EQ(Caption("歌曲名标签1"), QStringLiteral("新歌名"));
    EXPECT_EQ(Caption("歌手名标签"), QStringLiteral("歌手"));
    EXPECT_EQ(State(), 1) << "the song plays on";

    // Missing halves are named as adding the file names them; with neither,
    // the file's name without " .".
    SaveTitle(path, "", "新歌手");
    EXPECT_EQ(Names().front(), QStringLiteral("新歌手-未知歌名"));
    SaveTitle(path, "", "");
    EXPECT_EQ(Names().front(), QStringLiteral("旧版"));
    EXPECT_EQ(NamesInListFile().back(), QStringLiteral("旧版"));
}

// A conversion that read the file's tags before a save and hands its result
// on after it: the row keeps the saved name (in the list file too) and takes
// the duration and the flag. A conversion taken after the save names it.
TEST_F(SavedTagsTest, AConversionReadBeforeASaveDoesNotUndoIt) {
    const std::string path = CopyOfTagged("歌.mp3");
    AddSong(path, QStringLiteral("歌"));
    AddSines(1);
    const std::vector<player::ConversionJob> before = player::SnapshotUnconverted(2);
    ASSERT_EQ(before.size(), 2u);
    std::vector<player::ConversionResult> late;
    for (const player::ConversionJob& job : before) late.push_back(player::ConvertEntry(job));
    ASSERT_EQ(late[0].name, "歌手-旧歌名");

    SaveTitle(path, "新歌名", "歌手");
    EXPECT_EQ(player::ApplyConversionResults(late), 2u);
    player::SavePlaylistFile();
    const QStringList names = {QStringLiteral("歌手-新歌名"), QStringLiteral("歌手1 - 歌曲1")};
    EXPECT_EQ(Names(), names);
    EXPECT_EQ(NamesInListFile(), names);
    EXPECT_FALSE(player::PlaylistEntryDuration(1).empty());
    EXPECT_TRUE(player::PlaylistEntryConverted(1));

    runtime::ListView* list = window_->List(QStringLiteral("播放列表框"));
    list->SetCell(0, 2, QStringLiteral("歌"));
    list->SetCell(0, 4, QString());
    const std::vector<player::ConversionJob> after = player::SnapshotUnconverted(2);
    ASSERT_EQ(after.size(), 1u);
    player::ApplyConversionResults({player::ConvertEntry(after[0])});
    EXPECT_EQ(Names().front(), QStringLiteral("歌手-新歌名")) << "a job taken after the save names the row";
}

TEST_F(SavedTagsTest, FileOutsideTheListChangesNoRow) {
    AddSines(1);
    const std::string path = CopyOfTagged("别的.mp3");
    SaveTitle(path, "新歌名", "歌手");
    EXPECT_EQ(Names(), QStringList{QStringLiteral("歌手1 - 歌曲1")});
    EXPECT_FALSE(base::FileExists(player::PlaylistFilePath()));
}

}  // namespace
}  // namespace playertest
