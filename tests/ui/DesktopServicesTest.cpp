/*
 * Exercises the desktop-services layer two ways: through the recording fake, and through the real
 * Qt-based implementation. The fake tests install it with ScopedFakeDesktop, script its answers
 * through its public fields, and then compare the ordered call log in `calls`. The trash test for
 * the real implementation first redirects HOME, XDG_DATA_HOME and the working folder into one
 * temporary tree, so that a move to the trash can only land inside it. WriteFile and ScopedEnv
 * keep each test's files and environment local.
 */
#include "runtime/QtDesktopServices.h"
#include "runtime/RecordingDesktopServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "QtPrinting.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace runtime;

namespace {

// On a failed open, ASSERT_TRUE only returns from this helper; the calling test goes on and fails
// later on its own checks.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Points the environment variable at `value` for the scope.
class ScopedEnv {
public:
    // Records whether the variable was set as well as its value, because qgetenv gives an empty
    // array both for an unset variable and for one set to empty.
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        // Puts back the earlier value, or removes the variable entirely when it had none, so an
        // unset variable does not come back as set-to-empty.
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Holds the caller's pointer, not a copy, so the name must outlive this object; the string
    // literals used here do.
    const char* name_;
    QByteArray old_;
    bool had_;
};

}  // namespace

// Only one answer is scripted, so the first message box gets Yes and the second sees the list
// already empty.
TEST(FakeDesktop, RecordsCallsAndAnswersAsScripted) {
    ScopedFakeDesktop scoped;
    RecordingDesktopServices& fake = scoped.fake;
    EXPECT_EQ(&Desktop(), &fake);
    fake.messageAnswers = {MessageAnswer::Yes};
    fake.filesToOpen = {"/m/一.mp3", "/m/二.flac"};
    fake.folderToBrowse = "/m";
    fake.fileManagerShows = false;

    EXPECT_EQ(Desktop().MessageBox(nullptr, QStringLiteral("是否要全部移除！"), QStringLiteral("Zarvo提示"),
                                   MessageButtons::YesNo, MessageIcon::Information),
              MessageAnswer::Yes);
    // With the scripted answers used up, a message box is cancelled.
    EXPECT_EQ(Desktop().MessageBox(nullptr, QStringLiteral("再问"), QStringLiteral("t"), MessageButtons::Ok,
                                   MessageIcon::None),
              MessageAnswer::Cancel);
    // The two scripted files are handed out once: the first call returns both, and the repeat
    // returns none.
    EXPECT_EQ(Desktop().OpenFiles(nullptr, QStringLiteral("添加音乐"), QStringLiteral("*.mp3")).size(), 2u);
    EXPECT_TRUE(Desktop().OpenFiles(nullptr, QStringLiteral("添加音乐"), QStringLiteral("*.mp3")).empty());
    EXPECT_EQ(Desktop().BrowseFolder(nullptr, QStringLiteral("选择下载文件夹")), "/m");
    EXPECT_FALSE(Desktop().ChooseFont(nullptr, QFont(QStringLiteral("WenQuanYi Micro Hei"))));
    Desktop().SetClipboardText(QStringLiteral("歌手-歌名"));
    EXPECT_EQ(Desktop().ClipboardText(), QStringLiteral("歌手-歌名"));
    EXPECT_TRUE(Desktop().RunCommand("/opt/zarvo/ZVmusicUpdate.exe", {}));
    EXPECT_FALSE(Desktop().ShowInFileManager("/m/一.mp3"));
    EXPECT_TRUE(Desktop().OpenUrl(QStringLiteral("http://127.0.0.1/radio")));

    // Each entry is the method name followed by its text arguments and enum names, joined by '|',
    // in call order; RunCommand logs only the program, and ClipboardText logs no arguments.
    EXPECT_EQ(fake.calls, (QStringList{
                              "MessageBox|是否要全部移除！|Zarvo提示|YesNo|Information",
                              "MessageBox|再问|t|Ok|None",
                              "OpenFiles|添加音乐|*.mp3",
                              "OpenFiles|添加音乐|*.mp3",
                              "BrowseFolder|选择下载文件夹",
                              "ChooseFont|WenQuanYi Micro Hei",
                              "SetClipboardText|歌手-歌名",
                              "ClipboardText",
                              "RunCommand|/opt/zarvo/ZVmusicUpdate.exe",
                              "ShowInFileManager|/m/一.mp3",
                              "OpenUrl|http://127.0.0.1/radio",
                          }));
}

// The fake's MoveToTrash deletes the real file only while trashSucceeds is true, so the file must
// still exist after the failed attempt.
TEST(FakeDesktop, TrashRemovesTheFileOnlyWhenItSucceeds) {
    QTemporaryDir dir;
    const QString song = dir.filePath(QStringLiteral("歌.mp3"));
    WriteFile(song, "ID3");
    ScopedFakeDesktop scoped;
    scoped.fake.trashSucceeds = false;
    EXPECT_FALSE(Desktop().MoveToTrash(PathFromQString(song)));
    EXPECT_TRUE(QFile::exists(song));
    scoped.fake.trashSucceeds = true;
    EXPECT_TRUE(Desktop().MoveToTrash(PathFromQString(song)));
    EXPECT_FALSE(QFile::exists(song));
}

TEST(FakeDesktop, LeavingTheScopeRestoresTheRealDesktop) {
    DesktopServices* real = &Desktop();
    {
        ScopedFakeDesktop scoped;
        EXPECT_NE(&Desktop(), real);
    }
    EXPECT_EQ(&Desktop(), real);
    EXPECT_NE(dynamic_cast<QtDesktopServices*>(real), nullptr);
}

// The real trash puts the file under the data folder's Trash, also when that
// folder does not exist yet, and never anything into the working folder.
TEST(QtDesktop, MovesToTheTrashOfAMissingDataFolder) {
    // Every path lives under one temporary root, which is removed with it.
    QTemporaryDir root;
    const QString work = root.filePath(QStringLiteral("work"));
    const QString dataHome = root.filePath(QStringLiteral("home/.local/share"));
    ASSERT_TRUE(QDir().mkpath(work));
    ScopedEnv home("HOME", root.filePath(QStringLiteral("home")).toUtf8());
    ScopedEnv data("XDG_DATA_HOME", dataHome.toUtf8());
    const QString song = root.filePath(QStringLiteral("歌 1.mp3"));
    WriteFile(song, "ID3");
    const QString oldWork = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work));

    QtDesktopServices desktop;
    const bool moved = desktop.MoveToTrash(PathFromQString(song));
    // Restored before the checks run, so a failed expectation cannot leave the process in the
    // temporary folder.
    QDir::setCurrent(oldWork);

    EXPECT_TRUE(moved);
    EXPECT_FALSE(QFile::exists(song));
    // home/.local/share is never created beforehand, so this passes only if the move builds the
    // Trash/files tree itself.
    EXPECT_TRUE(QFile::exists(dataHome + QStringLiteral("/Trash/files/歌 1.mp3")));
    EXPECT_TRUE(QDir(work).isEmpty());
    // Moving a file that does not exist reports failure.
    EXPECT_FALSE(desktop.MoveToTrash(PathFromQString(root.filePath(QStringLiteral("没有.mp3")))));
}
