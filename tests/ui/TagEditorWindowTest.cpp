// The music-file information window on real songs of every type: filling,
// editing and saving through the readers and writers, the cover, the folder
// command and the failure messages. Songs are made once per run by
// make_tag_editor_fixtures.py; each test edits private copies.
#include "windows/TagEditorWindow.h"

#include "state/Globals.h"
#include "audio/AudioEngine.h"
#include "base/Files.h"
#include "media/Id3v1.h"
#include "media/Id3v2.h"
#include "media/Id3v2Frames.h"
#include "media/TagFields.h"
#include "player/Playlist.h"
#include "runtime/ListView.h"
#include "runtime/RecordingDesktopServices.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using runtime::UnitWindow;

// Makes a new directory from a pattern whose trailing XXXXXX mkdtemp overwrites in place, which is
// why the string's own buffer is passed. A failure returns an empty string, and callers test for
// that.
std::string MakeTemp(const char* pattern) {
    std::string dir = (fs::temp_directory_path() / pattern).string();
    if (::mkdtemp(dir.data()) == nullptr) return {};
    return dir;
}

// The generated songs, made on first use and removed at exit. The removal
// is registered while the static is still being made, so it runs after the
// static's destructor: the name lives on the heap and is never destroyed.
const std::string& FixtureDir() {
    static const std::string* dir = [] {
        auto* made = new std::string(MakeTemp("zarvo-tag-editor-XXXXXX"));
        const std::string command =
            "/usr/bin/python3 '" ZARVO_SOURCE_DIR "/tests/ui/make_tag_editor_fixtures.py' '" + *made + "'";
        // A failed generator is recorded against the running test rather than aborting the run.
        // The existence check on tagged.mp3 in SetUp is what then stops each test.
        if (std::system(command.c_str()) != 0) ADD_FAILURE() << "fixture generation failed: " << command;
        // The handler names the static `dir` directly rather than capturing it. `dir` is assigned
        // when this lambda returns, which is before exit can run the handler.
        std::atexit([] {
            std::error_code ignored;
            // An empty name means mkdtemp failed and there is nothing to remove.
            if (!dir->empty()) fs::remove_all(*dir, ignored);
        });
        return made;
    }();
    return *dir;
}

// A file that cannot be read comes back as an empty string; the folder test relies on this after
// deleting its song.
std::string Bytes(const std::string& path) { return base::ReadWholeFile(path); }

QString Q(const std::string& text) { return QString::fromStdString(text); }

class TagEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tag-editor globals are built once per process, by whichever test runs first,
        // detected by gObjects.tagAudio still being null. ReadBack later uses the same
        // gObjects.tagAudio.
        if (gObjects.tagAudio == nullptr) ConstructTagEditorGlobals();
        dir_ = MakeTemp("zarvo-tag-edit-XXXXXX");
        ASSERT_FALSE(dir_.empty());
        // Checked for every test, so a generator failure stops each test here instead of in a
        // later copy_file.
        ASSERT_TRUE(fs::exists(FixtureDir() + "/tagged.mp3"));
    }

    void TearDown() override {
        // The fixture alone frees the window: Open turns WA_DeleteOnClose off. The window goes
        // before the directory that holds the song it shows.
        delete editor_;
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // A private copy of a generated song under `name`.
    std::string Copy(const std::string& fixture, const std::string& name) {
        // copy_file without options fails with an exception if the target exists, so each name may
        // be copied only once per test.
        const std::string to = dir_ + "/" + name;
        fs::copy_file(FixtureDir() + "/" + fixture, to);
        return to;
    }

    UnitWindow& Open(const std::string& path) {
        // Opening again first frees the previous window, so a test can open several songs in turn.
        delete editor_;
        editor_ = ShowTagEditor(path);
        // With delete-on-close left on, closing the window would free it while editor_ still
        // points at it.
        editor_->setAttribute(Qt::WA_DeleteOnClose, false);
        return *editor_;
    }

    // For the combo box 组合框1 this is its edit text, which can hold a genre that is not among the
    // list's items.
    QString Text(const char* box) const { return editor_->Caption(QString::fromUtf8(box)); }
    void Type(const char* box, const std::string& value) { editor_->SetCaption(QString::fromUtf8(box), Q(value)); }

    QComboBox& Genres() const { return *editor_->Get<QComboBox>(QStringLiteral("组合框1")); }
    bool ShowsCover() const {
        // A cover counts as shown exactly when the picture box 图片框1 holds a non-null picture.
        return !editor_->Get<runtime::PictureBox>(QStringLiteral("图片框1"))->Picture().isNull();
    }

    // Raises the unit's Click handler through the window directly, without any mouse input.
    void Click(const char* button) { editor_->Raise(QString::fromUtf8(button), runtime::UnitEvent::Click); }

    // Reads through the same reader the program uses, chosen by the file's extension. A failed
    // read fails the test but still returns whatever the record holds.
    media::TagFields ReadBack(const std::string& path) {
        media::TagFields record;
        EXPECT_TRUE(gObjects.tagAudio->ReadTagsByExtension(path, record)) << path;
        return record;
    }

    // Each call the window makes to the desktop is recorded as a |-separated string in
    // desktop_.fake.calls. Tests clear the list before the action they check.
    runtime::ScopedFakeDesktop desktop_;
    std::string dir_;
    UnitWindow* editor_ = nullptr;
};

// The recorded form of the message box shown after a successful save; kNotSaved is the one shown
// after a failed save.
const QString kSaved = QStringLiteral("MessageBox|保存成功||Ok|None");
const QString kNotSaved = QStringLiteral("MessageBox|保存失败||Ok|None");

TEST_F(TagEditorTest, WindowHasItsUnitsAndTheGenreList) {
    UnitWindow& editor = Open(Copy("tagged.mp3", "a.mp3"));
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("音乐文件信息"));
    EXPECT_EQ(editor.size(), QSize(535, 340));
    EXPECT_EQ(editor.Widget(QStringLiteral("歌词编辑框"))->geometry(), QRect(56, 128, 280, 104));
    EXPECT_EQ(editor.Widget(QStringLiteral("图片框1"))->geometry(), QRect(344, 144, 176, 104));
    EXPECT_EQ(editor.Caption(QStringLiteral("按钮3")), QStringLiteral("添加(改变)图片"));
    EXPECT_EQ(editor.Caption(QStringLiteral("标签15")), QStringLiteral("-----专  辑  图  片-----"));
    // The list has 148 entries, and the item data counts from 1: item 0 carries 1 and item 147
    // carries 148, so data is index + 1.
    ASSERT_EQ(gTagEditor.genreNames.size(), 148u);
    ASSERT_EQ(Genres().count(), 148);
    EXPECT_EQ(Genres().itemText(0), QStringLiteral("Blues"));
    EXPECT_EQ(Genres().itemData(0).toInt(), 1);
    EXPECT_EQ(Genres().itemText(147), QStringLiteral("Synthpop"));
    EXPECT_EQ(Genres().itemData(147).toInt(), 148);
}

TEST_F(TagEditorTest, OpeningFillsTheBoxesFromEachType) {
    struct Case {
        const char* fixture;
        const char* genre;
        // A genre missing from the list is shown as edit text with no current item, which is index
        // -1.
        int genreIndex;  // -1: shown as plain text
        const char* lyrics;
        const char* url;
        const char* composer;
        bool cover;
        bool streamInfo;
    };
    // Only the mp3 has a composer, only the mp3 and wma carry a cover, and the ape alone has no
    // stream details such as the time box.
    const Case cases[] = {
        {"tagged.mp3", "Rock", 17, "[00:01.00]歌词", "http://example.com/m", "作曲", true, true},
        {"tagged.wma", "华语流行", -1, "歌词", "http://example.com/w", "", true, true},
        {"tagged.flac", "Jazz", 8, "歌词", "http://example.com/f", "", false, true},
        {"tagged.ogg", "Pop", 13, "歌词", "", "", false, true},
        {"tagged.ape", "古风", -1, "歌词", "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        // The copy keeps the generated name, so the file-name box must show this private path.
        const std::string path = Copy(c.fixture, c.fixture);
        Open(path);
        EXPECT_EQ(Text("文件名编辑框"), Q(path));
        EXPECT_EQ(Text("歌名编辑框"), QStringLiteral("标题"));
        EXPECT_EQ(Text("歌手编辑框"), QStringLiteral("歌手"));
        EXPECT_EQ(Text("专辑编辑框"), QStringLiteral("专辑"));
        EXPECT_EQ(Text("备注编辑框"), QStringLiteral("备注"));
        EXPECT_EQ(Text("版权编辑框"), QStringLiteral("版权"));
        // Year and track are only checked for being filled, not for their exact text.
        EXPECT_FALSE(Text("年代编辑框").isEmpty());
        EXPECT_FALSE(Text("音轨编辑框").isEmpty());
        EXPECT_EQ(Text("组合框1"), Q(c.genre));
        EXPECT_EQ(Genres().currentIndex(), c.genreIndex);
        EXPECT_EQ(Text("歌词编辑框"), Q(c.lyrics));
        EXPECT_EQ(Text("网址编辑框"), Q(c.url));
        EXPECT_EQ(Text("作曲家编辑框"), Q(c.composer));
        EXPECT_EQ(ShowsCover(), c.cover);
        EXPECT_EQ(!Text("时间编辑框").isEmpty(), c.streamInfo);
    }
}

TEST_F(TagEditorTest, ReopeningAnotherFileLeavesNothingOfTheFirst) {
    Open(Copy("tagged.mp3", "a.mp3"));
    const std::string m4a = Copy("tagged.m4a", "b.m4a");
    // The window is refilled in place rather than reopened. Every box the mp3 filled must be
    // emptied, because the m4a shows none of them.
    FillTagEditorWindow(*editor_, m4a);
    EXPECT_EQ(Text("文件名编辑框"), Q(m4a));
    for (const char* box :
         {"歌名编辑框", "歌手编辑框", "歌词编辑框", "网址编辑框", "组合框1", "采样率编辑框", "编码编辑框"})
        EXPECT_EQ(Text(box), QString()) << box;
    EXPECT_EQ(Genres().currentIndex(), -1);
    EXPECT_FALSE(ShowsCover());
}

// A text wider than its one-line box (the codec name, a long path, a typed
// title) shows whole on the box's tool tip; a text that fits has none.
TEST_F(TagEditorTest, TextsCutByTheirBoxShowWholeOnHover) {
    // The long name makes the full path too wide for the file-name box.
    Open(Copy("tagged.flac", "a-folder-name-long-enough-to-be-cut-by-its-box.flac"));
    auto tip = [this](const char* box) { return editor_->Get<QLineEdit>(QString::fromUtf8(box))->toolTip(); };
    // More than 20 characters is taken as enough to overflow the codec box, so its tip must equal
    // its text.
    ASSERT_GT(Text("编码编辑框").size(), 20);
    EXPECT_EQ(tip("编码编辑框"), Text("编码编辑框"));
    EXPECT_EQ(tip("文件名编辑框"), Text("文件名编辑框"));
    EXPECT_EQ(tip("歌名编辑框"), QString());
    const QString typed = QStringLiteral("一个很长很长的歌曲名字，长到框里放不下为止");
    // The tip follows text typed after filling, not only text set at opening.
    editor_->Get<QLineEdit>(QStringLiteral("歌名编辑框"))->setText(typed);
    EXPECT_EQ(tip("歌名编辑框"), typed);
    Genres().setEditText(QStringLiteral("ContemporaryChristian"));
    // The genre combo box's line edit follows the same rule: a long name gets a tip, and the short
    // "Pop" clears it again.
    EXPECT_EQ(Genres().lineEdit()->toolTip(), QStringLiteral("ContemporaryChristian"));
    Genres().setEditText(QStringLiteral("Pop"));
    EXPECT_EQ(Genres().lineEdit()->toolTip(), QString());
}

TEST_F(TagEditorTest, SavedEditsReadBackPerType) {
    struct Case {
        const char* fixture;
        const char* name;
        // A type whose flag is false must keep the value read before the edit instead of taking
        // the typed one.
        bool lyrics, url, composer;  // saved for this type
    };
    const Case cases[] = {
        {"tagged.mp3", "upper.MP3", true, true, true}, {"tagged.wma", "a.wma", true, true, true},
        {"tagged.flac", "a.flac", true, true, false},  {"tagged.ogg", "a.ogg", true, false, false},
        {"tagged.ape", "a.ape", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Copy(c.fixture, c.name);
        Open(path);
        // Read before any edit, so fields that are not saved can be compared with their earlier
        // values.
        const media::TagFields before = ReadBack(path);
        Type("歌名编辑框", "新标题");
        Type("歌手编辑框", "新歌手");
        // An emptied box saves an empty album rather than leaving the old one.
        Type("专辑编辑框", "");
        Type("年代编辑框", "1999");
        Type("音轨编辑框", "2");
        Type("组合框1", "城市民谣");
        Type("歌词编辑框", "[00:02.00]新歌词\n第二行");
        Type("网址编辑框", "http://example.com/new");
        Type("作曲家编辑框", "新作曲");
        // Cleared here so that the save's message is the only recorded call.
        desktop_.fake.calls.clear();
        Click("按钮2");
        EXPECT_EQ(desktop_.fake.calls, QStringList{kSaved});

        const media::TagFields after = ReadBack(path);
        EXPECT_EQ(after.Title, "新标题");
        EXPECT_EQ(after.Artist, "新歌手");
        EXPECT_EQ(after.Album, "");
        EXPECT_EQ(after.Year, "1999");
        EXPECT_EQ(after.Track, "2");
        EXPECT_EQ(after.Genre, "城市民谣");
        EXPECT_EQ(after.Comment, "备注");
        EXPECT_EQ(after.Copyright, "版权");
        EXPECT_EQ(after.Lyrics, c.lyrics ? "[00:02.00]新歌词\n第二行" : before.Lyrics);
        EXPECT_EQ(after.Url, c.url ? "http://example.com/new" : before.Url);
        EXPECT_EQ(after.Composer, c.composer ? "新作曲" : before.Composer);
        // What the window has no box for stays as it was.
        EXPECT_EQ(after.Description, before.Description);
        EXPECT_EQ(after.WmTrack, before.WmTrack);
        EXPECT_EQ(after.Picture, before.Picture);
        // The window keeps what was typed.
        EXPECT_EQ(Text("歌名编辑框"), QStringLiteral("新标题"));
    }
}

// Standard output of a shell command.
std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        ::pclose(pipe);
    }
    return out;
}

// The window shows every artist of a list, joined by "/"; saved with only
// the title changed, the file keeps the whole list. A changed artist
// replaces it.
TEST_F(TagEditorTest, UnchangedFieldsKeepEveryValueOfTheirList) {
    const std::string path = Copy("tagged.flac", "list.flac");
    const std::string quoted = "'" + path + "'";
    // Replaces the single artist with two separate ARTIST entries.
    ASSERT_EQ(std::system(("metaflac --remove-tag=ARTIST --set-tag=ARTIST=A1 --set-tag=ARTIST=A2 " + quoted).c_str()),
              0);
    Open(path);
    EXPECT_EQ(Text("歌手编辑框"), QStringLiteral("A1/A2"));
    Type("歌名编辑框", "新标题");
    Click("按钮2");
    // The artist was not changed, so both entries survive even though the box showed them joined.
    EXPECT_EQ(CommandOutput("metaflac --show-tag=ARTIST " + quoted), "ARTIST=A1\nARTIST=A2\n");
    EXPECT_EQ(ReadBack(path).Title, "新标题");

    Type("歌手编辑框", "B");
    Click("按钮2");
    EXPECT_EQ(CommandOutput("metaflac --show-tag=ARTIST " + quoted), "ARTIST=B\n");

    // Typed back to the value shown at opening, the artist is an edit too.
    Type("歌手编辑框", "A1/A2");
    Click("按钮2");
    // The typed text goes back as one value that contains the slash; it is not split into two
    // entries.
    EXPECT_EQ(CommandOutput("metaflac --show-tag=ARTIST " + quoted), "ARTIST=A1/A2\n");
}

// What mutagen reads for one WMA attribute, as "['value']" ("None" when absent).
std::string MutagenWmaAttribute(const std::string& path, const std::string& name) {
    // The path and the attribute name reach Python as argv entries. print writes the list's repr,
    // for example "['编码者']", followed by a newline.
    const std::string command =
        "/usr/bin/python3 -c \"import sys; from mutagen.asf import ASF; "
        "print([str(v) for v in ASF(sys.argv[1]).tags.get(sys.argv[2], [])])\" '" +
        path + "' '" + name + "'";
    return CommandOutput(command);
}

TEST_F(TagEditorTest, SavesKeepTheEncoderTheBoxDoesNotShow) {
    const std::string mp3 = Copy("tagged.mp3", "a.mp3");
    Open(mp3);
    // The box shows the stream's format rather than the tag's encoder, yet the save below must
    // keep the tag's encoder value.
    EXPECT_NE(Text("编码编辑框"), QStringLiteral("编码者"));  // the stream's format
    Click("按钮2");
    media::TagFields id3;
    // This reads only the ID3v2 tag, so it shows exactly what the save wrote there.
    ASSERT_TRUE(media::ReadId3v2Tags(mp3, id3));
    EXPECT_EQ(id3.Encoding, "编码者");

    const std::string path = Copy("tagged.wma", "a.wma");
    Open(path);
    Type("歌名编辑框", "新标题");
    Click("按钮2");
    EXPECT_EQ(MutagenWmaAttribute(path, "WM/EncodedBy"), "['编码者']\n");
    EXPECT_EQ(ReadBack(path).Title, "新标题");
}

// An MP3 whose fields show from a GBK ID3v1 tag alone: a save of the album
// shows the new album, keeps showing the rest, and puts the rest into the
// ID3v2 tag as well, where programs that read only ID3v2 find it. A
// cleared artist shows empty, not ID3v1's old one.
TEST_F(TagEditorTest, Id3v1ValuesStayShownAndReachTheId3v2Tag) {
    const std::string path = dir_ + "/v1.mp3";
    std::string bytes;
    ASSERT_TRUE(base::ReadWholeFile(FixtureDir() + "/tagged.mp3", bytes));
    media::TagFields v1;
    v1.Title = "晴天";
    v1.Artist = "周杰伦";
    v1.Album = "叶惠美";
    v1.Year = "2003";
    // Cuts off the leading ID3v2 tag, whose length TagLength gives, and appends an ID3v1 tag. This
    // leaves the fields only in ID3v1.
    bytes = bytes.substr(static_cast<size_t>(media::id3v2::TagLength(bytes))) + media::BuildId3v1Tag(v1);
    ASSERT_TRUE(base::WriteWholeFile(path, bytes));
    Open(path);
    EXPECT_EQ(Text("歌手编辑框"), QStringLiteral("周杰伦"));
    Type("专辑编辑框", "新专辑");
    Click("按钮2");
    // ReadBack sees the merged result, with the saved album and the ID3v1 title and artist.
    media::TagFields back = ReadBack(path);
    EXPECT_EQ(back.Album, "新专辑");
    EXPECT_EQ(back.Title, "晴天");
    EXPECT_EQ(back.Artist, "周杰伦");
    media::TagFields id3;
    // The untouched title, artist and year must now appear in the ID3v2 tag itself.
    ASSERT_TRUE(media::ReadId3v2Tags(path, id3));
    EXPECT_EQ(id3.Title, "晴天");
    EXPECT_EQ(id3.Artist, "周杰伦");
    EXPECT_EQ(id3.Year, "2003");

    Type("歌手编辑框", "");
    Click("按钮2");
    back = ReadBack(path);
    EXPECT_EQ(back.Artist, "");
    EXPECT_EQ(back.Album, "新专辑");
}

TEST_F(TagEditorTest, SaveChoosesTheWriterByTheLastCharactersOnly) {
    // No dot before "mp3": saved as an ID3v2 tag all the same.
    const std::string path = Copy("tagged.mp3", "songmp3");
    Open(path);
    EXPECT_EQ(Text("歌名编辑框"), QString());  // no reader for this name
    Type("歌名编辑框", "无点");
    Click("按钮2");
    EXPECT_EQ(desktop_.fake.calls, QStringList{kSaved});
    const std::string renamed = dir_ + "/song.mp3";
    // Renamed so that ReadBack's extension-based reader can find the tag that was written.
    fs::rename(path, renamed);
    EXPECT_EQ(ReadBack(renamed).Title, "无点");
}

TEST_F(TagEditorTest, TypesWithoutAWriterAreNeitherSavedNorReported) {
    // None of these endings has a writer, so a save must stay silent and must leave the bytes as
    // they were.
    for (const char* name : {"a.m4a", "a.oga", "a.fla"}) {
        SCOPED_TRACE(name);
        // Each name gets a generated song of the matching kind, so that only the ending differs.
        const std::string path = Copy(std::string(name) == "a.m4a"   ? "tagged.m4a"
                                      : std::string(name) == "a.oga" ? "tagged.ogg"
                                                                     : "tagged.flac",
                                      name);
        Open(path);
        const std::string bytes = Bytes(path);
        Type("歌名编辑框", "不保存");
        desktop_.fake.calls.clear();
        Click("按钮2");
        EXPECT_TRUE(desktop_.fake.calls.isEmpty()) << desktop_.fake.calls.join(' ').toStdString();
        EXPECT_EQ(Bytes(path), bytes);
    }
    // Ogg and FLAC under their other endings are still read.
    EXPECT_EQ(Text("歌名编辑框"), QStringLiteral("不保存"));
    FillTagEditorWindow(*editor_, dir_ + "/a.fla");
    // Refilling from a.fla reads the unchanged file, which proves that reading works for this
    // ending and that no write happened.
    EXPECT_EQ(Text("歌名编辑框"), QStringLiteral("标题"));
}

TEST_F(TagEditorTest, CoverIsReplacedClearedAndSaved) {
    const std::string mp3 = Copy("tagged.mp3", "a.mp3");
    const std::string other = FixtureDir() + "/other.jpg";
    Open(mp3);
    // A cancelled dialog keeps the cover.
    Click("按钮3");
    EXPECT_TRUE(ShowsCover());
    // The dialog is recorded with its title and its JPEG-only filter.
    EXPECT_EQ(desktop_.fake.calls.value(0), QStringLiteral("OpenFiles|添加(改变)图片|JPEG文件 (*.jpg)"));
    desktop_.fake.filesToOpen = {other};
    Click("按钮3");
    EXPECT_TRUE(ShowsCover());
    Click("按钮2");
    // The saved picture is the raw bytes of the chosen file.
    EXPECT_EQ(ReadBack(mp3).Picture, Bytes(other));

    const std::string wma = Copy("tagged.wma", "a.wma");
    Open(wma);
    ASSERT_TRUE(ShowsCover());
    // 按钮4 removes the cover, and the save then writes an empty picture.
    Click("按钮4");
    EXPECT_FALSE(ShowsCover());
    Click("按钮2");
    EXPECT_EQ(ReadBack(wma).Picture, "");

    // A cover file that cannot be read gives an empty picture.
    Open(mp3);
    desktop_.fake.filesToOpen = {dir_ + "/missing.jpg"};
    Click("按钮3");
    EXPECT_FALSE(ShowsCover());
    Click("按钮2");
    EXPECT_EQ(ReadBack(mp3).Picture, "");
}

TEST_F(TagEditorTest, FailedSavesAreReportedAndLeaveTheFileAsItWas) {
    // Not a FLAC file at all: its writer refuses it.
    const std::string bogus = dir_ + "/bogus.flac";
    // 2000 bytes of 'x' are not a FLAC file, so its writer refuses it.
    base::WriteWholeFile(bogus, std::string(2000, 'x'));
    Open(bogus);
    Type("歌名编辑框", "标题");
    Click("按钮2");
    EXPECT_EQ(desktop_.fake.calls, QStringList{kNotSaved});
    EXPECT_EQ(Bytes(bogus), std::string(2000, 'x'));

    // The file went away after the window was filled.
    const std::string gone = Copy("tagged.ogg", "gone.ogg");
    Open(gone);
    // Removed after the window was filled, so the window still holds the path when the save runs.
    fs::remove(gone);
    desktop_.fake.calls.clear();
    Click("按钮2");
    EXPECT_EQ(desktop_.fake.calls, QStringList{kNotSaved});
    // A failed save must not recreate the file.
    EXPECT_FALSE(fs::exists(gone));

    // A read-only file (permissions do not stop the super-user).
    if (::geteuid() != 0) {
        const std::string locked = Copy("tagged.mp3", "locked.mp3");
        const std::string bytes = Bytes(locked);
        fs::permissions(locked, fs::perms::owner_read);
        // The directory is made read-only as well, so no entry inside it can be created, removed
        // or renamed.
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
        Open(locked);
        Type("歌名编辑框", "改不了");
        desktop_.fake.calls.clear();
        Click("按钮2");
        EXPECT_EQ(desktop_.fake.calls, QStringList{kNotSaved});
        EXPECT_EQ(Bytes(locked), bytes);
        // Restores write access so that TearDown's remove_all can delete the directory.
        fs::permissions(dir_, fs::perms::owner_all);
    }
}

TEST_F(TagEditorTest, OpenFolderSelectsTheFileOrSaysItIsGone) {
    const std::string path = Copy("tagged.flac", "a.flac");
    Open(path);
    Click("按钮1");
    // 按钮1 records a request to show the file in the file manager, carrying the full path.
    EXPECT_EQ(desktop_.fake.calls, QStringList{QStringLiteral("ShowInFileManager|") + Q(path)});

    fs::remove(path);
    desktop_.fake.calls.clear();
    Click("按钮1");
    EXPECT_EQ(desktop_.fake.calls,
              QStringList{QStringLiteral("MessageBox|打开文件位置失败！文件不存在或路径已经修改|错误！|Ok|Error")});
    // Bytes returns "" because the file is gone, which confirms the error case really had no file.
    EXPECT_EQ(Bytes(path), "");
}

TEST_F(TagEditorTest, PlayListMenuOpensTheEditorForTheSelectedRow) {
    // Builds a minimal playlist window: a list unit 播放列表框 and a menu item 歌曲信息 that the tag-editor
    // handlers are connected to.
    runtime::WindowSpec spec;
    spec.name = QStringLiteral("PlayListHost");
    spec.units.push_back(runtime::Unit(runtime::UnitKind::ListView, QStringLiteral("播放列表框"), 0, 0, 200, 100)
                             .Columns({{QStringLiteral("歌曲")}}));
    spec.menus.push_back({QStringLiteral("右键菜单"), {{QStringLiteral("歌曲信息"), QStringLiteral("歌曲信息")}}});
    UnitWindow host(spec);
    ConnectTagEditorHandlers(host);
    // Registers this window as the playlist window, whose current row picks an entry of
    // gPlaylist.songPaths.
    player::SetPlaylistWindow(&host);
    runtime::ListView& list = *host.List(QStringLiteral("播放列表框"));
    const std::string second = Copy("tagged.ogg", "b.ogg");
    gPlaylist.songPaths = {Copy("tagged.mp3", "a.mp3"), second};
    list.AddRows({{QStringLiteral("a")}, {QStringLiteral("b")}});

    list.SetCurrentRow(1);
    host.Raise(QStringLiteral("歌曲信息"), runtime::UnitEvent::Click);
    // The editor opened by the handler is found by its object name. Its WA_DeleteOnClose is turned
    // off, and it is deleted and nulled here so TearDown does not delete it a second time.
    editor_ = runtime::FindWindow(QStringLiteral("TagEditorWindow"));
    ASSERT_NE(editor_, nullptr);
    editor_->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(Text("文件名编辑框"), Q(second));
    EXPECT_EQ(Text("歌名编辑框"), QStringLiteral("标题"));
    delete editor_;
    editor_ = nullptr;

    // Nothing selected, or a row past the paths: nothing opens.
    gPlaylist.songPaths.pop_back();
    for (int row : {-1, 1}) {
        list.SetCurrentRow(row);
        host.Raise(QStringLiteral("歌曲信息"), runtime::UnitEvent::Click);
        EXPECT_EQ(runtime::FindWindow(QStringLiteral("TagEditorWindow")), nullptr) << row;
    }
    // Clears the global paths so that later tests start with an empty playlist.
    gPlaylist.songPaths.clear();
}

}  // namespace
