/*
 * Exercises the base file helpers, each test in a fresh temporary folder: whole-file reads and
 * writes, sizes, copy/rename/delete, copying that sets a differing target aside, folder creation,
 * pattern search, read-only attributes, the File handle's seek and share modes, in-place
 * overwrites and the program and user data folder lookups. Files are made with WriteWholeFile and
 * checked by reading them back. Several checks count the folder's entries to prove no temporary
 * file was left behind. FailWritesAfterForTesting injects write failures and is switched back with
 * -1 before the test goes on, so later writes succeed again.
 */
#include "base/AtomicFile.h"
#include "base/File.h"
#include "base/FileEdit.h"
#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace base {
namespace {

using test::TempFolder;
using ::testing::ElementsAre;

// Keeps the permission, setuid, setgid and sticky bits of path, or gives 0 when stat fails, so a
// missing file never equals a real mode.
mode_t ModeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(FilesTest, WholeFileReadWriteAndSize) {
    TempFolder dir;
    // The non-ASCII name checks that UTF-8 paths pass through the helpers unchanged.
    const std::string path = dir / "列表.dll";
    // Starting from "stale" proves that a failed read empties the output instead of leaving the
    // old text there.
    std::string out = "stale";
    EXPECT_FALSE(ReadWholeFile(path, out));
    EXPECT_EQ(out, "");
    EXPECT_EQ(FileSize(path), -1);
    // A folder has no file size, so it reports -1 just like a missing path.
    EXPECT_EQ(FileSize(dir.Path()), -1);

    // The explicit length of 5 keeps the embedded NUL, which a plain literal would stop at.
    // Together with the CR LF pair, this checks that writes are binary, with no byte dropped or
    // translated.
    const std::string bytes("a\0b\r\n", 5);
    ASSERT_TRUE(WriteWholeFile(path, bytes));
    EXPECT_EQ(ReadWholeFile(path), bytes);
    EXPECT_EQ(FileSize(path), 5);
    // A new file gets 0666 minus the umask, so a umask of 022 gives 0644.
    EXPECT_EQ(ModeOf(path), 0666 & ~CurrentUmask());

    // A rewrite keeps the permission bits; a failed one keeps the content.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(WriteWholeFile(path, ""));
    EXPECT_EQ(FileSize(path), 0);
    EXPECT_EQ(ModeOf(path), 0600u);
    // This write is made to fail partway. The file must keep its empty content, and the folder
    // must still hold only this one entry, so no temporary file remains.
    FailWritesAfterForTesting(2);
    EXPECT_FALSE(WriteWholeFile(path, "new text"));
    FailWritesAfterForTesting(-1);
    EXPECT_EQ(FileSize(path), 0);
    EXPECT_EQ(dir.EntryCount(), 1u);

    // WriteWholeFile does not create missing parent folders; only CreateFolder does that.
    EXPECT_FALSE(WriteWholeFile(dir / "no/such/folder.txt", "x"));
}

TEST(FilesTest, CopyRenameDelete) {
    TempFolder dir;
    const std::string a = dir / "a.mp3", b = dir / "b.mp3", c = dir / "c.mp3";
    ASSERT_TRUE(WriteWholeFile(a, "audio"));
    ASSERT_TRUE(CopyFile(a, b));
    EXPECT_EQ(ReadWholeFile(b), "audio");
    ASSERT_TRUE(WriteWholeFile(c, "other"));
    // With false as the third argument, an existing target is not overwritten, so c keeps "other".
    EXPECT_FALSE(CopyFile(a, c, false));
    EXPECT_EQ(ReadWholeFile(c), "other");
    EXPECT_FALSE(CopyFile(dir / "missing", c));
    EXPECT_FALSE(CopyFile(dir.Path(), c)) << "a folder is not copied as a file";

    // Renaming onto an existing name replaces it, so c now holds the audio bytes.
    ASSERT_TRUE(RenameFile(b, c));
    EXPECT_FALSE(PathExists(b));
    EXPECT_EQ(ReadWholeFile(c), "audio");
    // b is already gone, so a second rename has nothing to move.
    EXPECT_FALSE(RenameFile(b, c));

    EXPECT_TRUE(DeleteFile(c));
    EXPECT_FALSE(DeleteFile(c));
    // DeleteFile refuses a folder and leaves it in place.
    EXPECT_FALSE(DeleteFile(dir.Path()));
    EXPECT_TRUE(FolderExists(dir.Path()));
}

// A copy onto a name that is taken: a different file there is set aside
// (here: moved into "aside/") before the copy takes its place, never lost;
// the same bytes again are replaced without setting anything aside.
TEST(FilesTest, CopySettingAsideNeverLosesADifferentFile) {
    struct Case {
        const char* name;
        const char* standing;  // what is at the target first (nullptr: nothing)
        // The value the set-aside callback returns to CopyFileSettingAside.
        bool setAsideWorks;
        // The result expected from CopyFileSettingAside.
        bool copied;
        const char* setAsideBytes;  // what ends up set aside (nullptr: nothing)
    };
    const Case cases[] = {
        {"free name", nullptr, true, true, nullptr},
        {"same bytes", "new song", true, true, nullptr},
        {"different file", "old song", true, true, "old song"},
        {"different file that cannot be set aside", "old song", false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        // The aside folder is made first, so the expected count of 3 entries is source, target and
        // aside, with the moved file inside aside.
        ASSERT_TRUE(CreateFolder(dir / "aside"));
        const std::string source = dir / "source.flac", target = dir / "歌手 - 歌名.mp3";
        ASSERT_TRUE(WriteWholeFile(source, "new song"));
        if (c.standing) {
            ASSERT_TRUE(WriteWholeFile(target, c.standing));
        }
        std::vector<std::string> setAside;
        // The callback gets the path of the file standing at the target and returns whether it
        // moved that file away. In the case where it returns false, the expected result is no
        // copy.
        const bool copied = CopyFileSettingAside(source, target, [&](const std::string& path) {
            setAside.push_back(path);
            return c.setAsideWorks && RenameFile(path, dir / "aside/old.mp3");
        });
        EXPECT_EQ(copied, c.copied);
        // When the copy is refused, the target must still hold its original bytes.
        EXPECT_EQ(ReadWholeFile(target), c.copied ? "new song" : c.standing);
        if (c.setAsideBytes) {
            EXPECT_THAT(setAside, ElementsAre(target));
            EXPECT_EQ(ReadWholeFile(dir / "aside/old.mp3"), c.setAsideBytes);
        }
        // With a free name or identical bytes, the callback must never be called.
        if (!c.standing || std::string(c.standing) == "new song") {
            EXPECT_TRUE(setAside.empty());
        }
        EXPECT_EQ(dir.EntryCount(), 3u) << "no temporary file stays behind";
    }
}

TEST(FilesTest, CopySettingAsideKeepsFoldersAndFollowsLinks) {
    TempFolder dir;
    const std::string source = dir / "source.mp3";
    ASSERT_TRUE(WriteWholeFile(source, "new song"));
    // Any call of this callback fails the test, and it refuses to move anything.
    auto refuse = [](const std::string& path) {
        ADD_FAILURE() << path << " was set aside";
        return false;
    };
    // A folder at the target is neither set aside nor replaced.
    ASSERT_TRUE(CreateFolder(dir / "folder.mp3"));
    EXPECT_FALSE(CopyFileSettingAside(source, dir / "folder.mp3", refuse));
    EXPECT_TRUE(FolderExists(dir / "folder.mp3"));
    // A failed copy sets nothing aside.
    EXPECT_FALSE(CopyFileSettingAside(dir / "missing.mp3", source, refuse));
    EXPECT_EQ(ReadWholeFile(source), "new song");
    // Through a link, the file it names is what is set aside and replaced.
    ASSERT_TRUE(WriteWholeFile(dir / "real.mp3", "old song"));
    // The relative link text is resolved against the link's own folder, so link.mp3 names
    // real.mp3.
    ASSERT_EQ(::symlink("real.mp3", (dir / "link.mp3").c_str()), 0);
    std::string setAside;
    // The callback must be given the resolved real.mp3. If it were given the link path, the rename
    // would move only the link, and old.mp3 would then read "new song" through it.
    ASSERT_TRUE(CopyFileSettingAside(source, dir / "link.mp3", [&](const std::string& path) {
        setAside = ReadWholeFile(path);
        return RenameFile(path, dir / "old.mp3");
    }));
    EXPECT_EQ(setAside, "old song");
    EXPECT_EQ(ReadWholeFile(dir / "real.mp3"), "new song");
    // The link itself survives and now names the new bytes.
    EXPECT_EQ(ReadWholeFile(dir / "link.mp3"), "new song");
    EXPECT_EQ(ReadWholeFile(dir / "old.mp3"), "old song");
}

TEST(FilesTest, CreateFolderWithParents) {
    TempFolder dir;
    // A trailing slash is accepted, and every missing parent folder is created.
    EXPECT_TRUE(CreateFolder(dir / "Pic/d/e/"));
    EXPECT_TRUE(FolderExists(dir / "Pic/d/e"));
    // A folder that already exists counts as success.
    EXPECT_TRUE(CreateFolder(dir / "Pic"));
    ASSERT_TRUE(WriteWholeFile(dir / "file", ""));
    // A regular file inside the path blocks creation below it.
    EXPECT_FALSE(CreateFolder(dir / "file/sub"));
    EXPECT_FALSE(CreateFolder(dir / "file"));
}

TEST(FilesTest, FindInFolderSortedIgnoringCase) {
    TempFolder dir;
    for (const char* name : {"b.mp3", "A.MP3", "c.flac", "歌.mp3", ".hidden.mp3"}) {
        ASSERT_TRUE(WriteWholeFile(dir / name, ""));
    }
    ASSERT_TRUE(CreateFolder(dir / "sub.mp3"));
    ASSERT_TRUE(CreateFolder(dir / "Other"));
    // By default only files are listed, so the folder sub.mp3 is left out. Hidden files are
    // included. Names are sorted ignoring case, so ".hidden.mp3", "A.MP3" and "b.mp3" come before
    // the non-ASCII name.
    EXPECT_THAT(FindInFolder(dir.Path(), "*.mp3"), ElementsAre(".hidden.mp3", "A.MP3", "b.mp3", "歌.mp3"));
    // FindKind::Folders lists only folders, still sorted ignoring case.
    EXPECT_THAT(FindInFolder(dir.Path(), "*", FindKind::Folders), ElementsAre("Other", "sub.mp3"));
    // "?" matches exactly one character.
    EXPECT_THAT(FindInFolder(dir.Path(), "?.flac"), ElementsAre("c.flac"));
    // A missing folder gives an empty list, not an error.
    EXPECT_TRUE(FindInFolder(dir / "missing", "*").empty());
}

TEST(FilesTest, ReadOnlyAttribute) {
    TempFolder dir;
    const std::string path = dir / "x";
    ASSERT_TRUE(WriteWholeFile(path, ""));
    // Starting from 0644 shows that the read-only flag clears every write bit, giving exactly
    // 0444, and that the archive flag adds no mode bit.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_TRUE(WriteWholeFile(path, "kept"));
    ASSERT_TRUE(SetFileAttributes(path, kAttributeReadOnly | kAttributeArchive));
    EXPECT_EQ(ModeOf(path), 0444u);
    // Nothing writes a read-only file, whatever the process's rights.
    EXPECT_FALSE(WriteWholeFile(path, "changed"));
    // Insert only stages the change in memory, so it succeeds; it is Commit that must fail.
    FileEdit edit(path);
    EXPECT_TRUE(edit.Insert(0, "x"));
    EXPECT_FALSE(edit.Commit());
    File f;
    EXPECT_FALSE(f.Open(path, File::Access::ReadWrite));
    EXPECT_FALSE(OverwriteInPlace(path, 0, "K"));
    EXPECT_EQ(ReadWholeFile(path), "kept");
    EXPECT_EQ(dir.EntryCount(), 1u);
    ASSERT_TRUE(SetFileAttributes(path, kAttributeHidden));
    // Setting only the hidden flag drops read-only, so the owner write bit comes back.
    EXPECT_NE(ModeOf(path) & 0200, 0u);
    EXPECT_FALSE(SetFileAttributes(dir / "missing", 0));
}

TEST(FileTest, SeekReadWriteAndShareModes) {
    TempFolder dir;
    const std::string path = dir / "t.wma";
    ASSERT_TRUE(WriteWholeFile(path, "0123456789"));

    File reader1, reader2, writer;
    // Two readers that both deny writing can share the file. A writer is refused while any one of
    // them stays open.
    ASSERT_TRUE(reader1.Open(path, File::Access::Read, File::Share::DenyWrite));
    ASSERT_TRUE(reader2.Open(path, File::Access::Read, File::Share::DenyWrite));
    EXPECT_FALSE(writer.Open(path, File::Access::ReadWrite, File::Share::DenyWrite));
    reader2.Close();
    EXPECT_FALSE(writer.Open(path, File::Access::ReadWrite, File::Share::DenyWrite));
    reader1.Close();
    ASSERT_TRUE(writer.Open(path, File::Access::ReadWrite, File::Share::DenyWrite));
    // While the writer is open, a reader that denies writing is refused, but a reader with
    // DenyNone is let in.
    EXPECT_FALSE(reader1.Open(path, File::Access::Read, File::Share::DenyWrite));
    EXPECT_TRUE(reader2.Open(path, File::Access::Read, File::Share::DenyNone));

    // Seeking -3 from the end of 10 bytes lands at 7, so a read of 100 bytes returns only the 3
    // that remain.
    EXPECT_TRUE(writer.Seek(-3, File::From::End));
    EXPECT_EQ(writer.Read(100), "789");
    EXPECT_EQ(writer.Read(1), "");
    // -11 from the end would land before the start, so the seek fails and the position stays at
    // 10.
    EXPECT_FALSE(writer.Seek(-11, File::From::End));
    EXPECT_EQ(writer.Position(), 10);
    ASSERT_TRUE(writer.Seek(2));
    ASSERT_TRUE(writer.Write("ab"));
    EXPECT_EQ(writer.Position(), 4);
    // Moving 1 from the current position 4 gives 5, so the next two bytes are "56".
    ASSERT_TRUE(writer.Seek(1, File::From::Current));
    EXPECT_EQ(writer.Read(2), "56");
    // Writing at 12 past the 10-byte end fills bytes 10 and 11 with zeros, so the size becomes 13.
    ASSERT_TRUE(writer.Seek(12));
    ASSERT_TRUE(writer.Write("Z"));
    EXPECT_EQ(writer.Size(), 13);
    EXPECT_EQ(ReadWholeFile(path), std::string("01ab456789\0\0Z", 13));

    File missing;
    // After a failed open the handle reads nothing and reports size -1. With true as the fourth
    // argument, Open creates the missing file for writing.
    EXPECT_FALSE(missing.Open(dir / "none", File::Access::Read));
    EXPECT_EQ(missing.Read(4), "");
    EXPECT_EQ(missing.Size(), -1);
    EXPECT_TRUE(missing.Open(dir / "none", File::Access::Write, File::Share::DenyNone, true));
}

TEST(FileTest, OverwriteInPlaceOnlyWhenItFits) {
    TempFolder dir;
    const std::string path = dir / "t.mp3";
    ASSERT_TRUE(WriteWholeFile(path, "0123456789"));
    // 6 + 4 = 10 equals the file size, so the write fits.
    EXPECT_TRUE(OverwriteInPlace(path, 6, "abcd"));
    // 7 + 4 = 11 is more than 10 bytes, so it is refused rather than growing the file.
    EXPECT_FALSE(OverwriteInPlace(path, 7, "abcd"));
    // An offset past the end is refused even with no data to write.
    EXPECT_FALSE(OverwriteInPlace(path, 11, ""));
    EXPECT_FALSE(OverwriteInPlace(dir / "none", 0, ""));
    EXPECT_EQ(ReadWholeFile(path), "012345abcd");
}

TEST(ProgramFolderTest, EnvironmentThenExecutableFolder) {
    // Any existing value is saved so it can be restored after the test.
    const char* saved = std::getenv("ZARVO_HOME");
    std::string savedValue = saved ? saved : "";
    ::setenv("ZARVO_HOME", "/tmp/zarvo-home//", 1);
    // Trailing slashes are stripped from the variable's value.
    EXPECT_EQ(ProgramFolder(), "/tmp/zarvo-home");
    ::unsetenv("ZARVO_HOME");
    // The test program's own folder is writable here.
    EXPECT_EQ(ProgramFolder(), ExecutableFolder());
    EXPECT_FALSE(ExecutableFolder().empty());
    // The variable is put back only if it was set before; otherwise the earlier unset already left
    // it absent.
    if (saved) ::setenv("ZARVO_HOME", savedValue.c_str(), 1);

    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string xdgValue = xdg ? xdg : "";
    ::setenv("XDG_DATA_HOME", "relative/path", 1);
    // A relative XDG_DATA_HOME is ignored in favour of a fallback path containing "/.local/share".
    EXPECT_NE(UserDataFolder().rfind("/.local/share"), std::string::npos);
    ::setenv("XDG_DATA_HOME", "/data/", 1);
    // An absolute value is used with its trailing slash dropped.
    EXPECT_EQ(UserDataFolder(), "/data");
    if (xdg)
        ::setenv("XDG_DATA_HOME", xdgValue.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace base
