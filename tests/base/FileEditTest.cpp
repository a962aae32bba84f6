/*
 * Tests FileEdit and AtomicFile. FileEdit stacks insert, delete and overwrite edits over a file,
 * with each offset counted in the file as already edited; Read shows the edited bytes, and Commit
 * replaces the file only when every edit and every write succeeded. AtomicFile writes a temporary
 * file beside the target and renames it over the target. A refused edit, an injected write
 * failure, or a file changed since it was opened or planned over through a FileIdentity each
 * leaves the file as it was, with no temporary file left. Other cases cover symlinks, long names,
 * sparse files beyond 4 GiB, mode bits and clearing the temporary files of killed writers.
 */
#include "base/FileEdit.h"

#include "base/AtomicFile.h"
#include "base/Files.h"
#include "TempFolder.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <vector>

namespace base {
namespace {

using test::TempFolder;

struct EditCase {
    const char* name;
    std::string original;
    std::function<bool(FileEdit&)> edits;  // false when an edit is expected to be refused
    std::string expected;                  // the file after Commit(); the original when refused
};

TEST(FileEditTest, SequencesGiveTheExpectedBytes) {
    // In the case "edits inside inserted bytes", "0123" becomes "01abcdef23", then deleting 2
    // bytes at offset 3 removes "bc", then overwriting offset 0 gives "Z1adef23". Each offset
    // counts in the bytes as already edited.
    const std::vector<EditCase> cases = {
        {"insert at start", "0123456789", [](FileEdit& e) { return e.Insert(0, "ab"); }, "ab0123456789"},
        {"insert at end", "0123456789", [](FileEdit& e) { return e.Insert(10, "ab"); }, "0123456789ab"},
        {"insert into empty file", "", [](FileEdit& e) { return e.Insert(0, "xyz"); }, "xyz"},
        {"delete middle", "0123456789", [](FileEdit& e) { return e.Delete(3, 4); }, "012789"},
        {"delete everything", "0123456789", [](FileEdit& e) { return e.Delete(0, 10); }, ""},
        {"overwrite inside", "0123456789", [](FileEdit& e) { return e.Overwrite(2, "ab"); }, "01ab456789"},
        {"overwrite past end extends", "0123456789", [](FileEdit& e) { return e.Overwrite(8, "abcd"); },
         "01234567abcd"},
        // A tag rewrite: drop the old header, put a longer one in its place,
        // and replace a trailer, each offset counted in the file as edited.
        {"replace head and tail", "HDR0123456789TAIL",
         [](FileEdit& e) {
             // "HDR0123456789TAIL" has 17 bytes: the delete leaves 14, the insert makes 20, so
             // Delete(16, 4) removes TAIL and Insert(16) appends END.
             return e.Delete(0, 3) && e.Insert(0, "HEADER") && e.Delete(e.Size() - 4, 4) && e.Insert(e.Size(), "END");
         },
         "HEADER0123456789END"},
        {"edits inside inserted bytes", "0123",
         [](FileEdit& e) { return e.Insert(2, "abcdef") && e.Delete(3, 2) && e.Overwrite(0, "Z"); }, "Z1adef23"},
        {"insert past end refused", "0123", [](FileEdit& e) { return e.Insert(5, "x"); }, "0123"},
        {"delete past end refused", "0123", [](FileEdit& e) { return e.Delete(2, 3); }, "0123"},
        {"huge count refused", "0123", [](FileEdit& e) { return e.Delete(1, UINT64_MAX); }, "0123"},
        {"overwrite beyond end refused", "0123", [](FileEdit& e) { return e.Overwrite(5, "x"); }, "0123"},
        {"good edit then bad one commits nothing", "0123",
         [](FileEdit& e) { return e.Insert(0, "ok") && e.Delete(0, 100); }, "0123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so the entry count below sees only this case's file.
        TempFolder dir;
        const std::string path = dir / "song.mp3";
        ASSERT_TRUE(WriteWholeFile(path, c.original));
        FileEdit edit(path);
        ASSERT_TRUE(edit.Valid());
        bool accepted = c.edits(edit);
        if (accepted) {
            // A read past the end returns only the bytes there, so a 1000-byte read yields the
            // whole edited file.
            EXPECT_EQ(edit.Read(0, 1000), c.expected);
        }
        // Commit succeeds only when every edit was accepted. One refused edit, even after an
        // accepted one, leaves the file as it was.
        EXPECT_EQ(edit.Commit(), accepted);
        EXPECT_EQ(ReadWholeFile(path), c.expected);
        // One entry: the temporary file used by Commit is gone, whether Commit succeeded or not.
        EXPECT_EQ(dir.EntryCount(), 1u);
    }
}

TEST(FileEditTest, InjectedWriteFailureLeavesOriginalIdentical) {
    TempFolder dir;
    const std::string path = dir / "big.flac";
    std::string original;
    // 3 << 20 bytes, 3 MiB, each the low byte of i * 7.
    for (int i = 0; i < (3 << 20); ++i) original.push_back(static_cast<char>(i * 7));
    ASSERT_TRUE(WriteWholeFile(path, original));
    // An uncommon mode, checked after the final commit to show that the new file keeps it.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    // Fail at the first byte, inside the inserted bytes, and in the middle
    // of the copied original (past the first copy chunk).
    for (int64_t failAfter : {0, 3, (1 << 20) + 17}) {
        SCOPED_TRACE(failAfter);
        FileEdit edit(path);
        ASSERT_TRUE(edit.Delete(0, 10) && edit.Insert(0, "NEWHEADER"));
        // Writes fail once failAfter bytes have been written; -1 turns the injection off again
        // before the original is compared.
        FailWritesAfterForTesting(failAfter);
        EXPECT_FALSE(edit.Commit());
        FailWritesAfterForTesting(-1);
        EXPECT_EQ(ReadWholeFile(path), original);
        EXPECT_EQ(dir.EntryCount(), 1u) << "temporary file left behind";
    }

    FileEdit edit(path);
    ASSERT_TRUE(edit.Delete(0, 10) && edit.Insert(0, "NEWHEADER"));
    ASSERT_TRUE(edit.Commit());
    // Deleting 10 bytes and inserting 9 leaves the file one byte shorter.
    EXPECT_EQ(ReadWholeFile(path), "NEWHEADER" + original.substr(10));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(FileEditTest, RefusesWhenTheFileChangedMeanwhile) {
    TempFolder dir;
    const std::string path = dir / "a.ogg";
    ASSERT_TRUE(WriteWholeFile(path, "0123456789"));
    FileEdit edit(path);
    ASSERT_TRUE(edit.Insert(0, "x"));
    // The file is rewritten behind the open FileEdit, so Commit refuses.
    ASSERT_TRUE(WriteWholeFile(path, "someone else"));
    EXPECT_FALSE(edit.Commit());
    EXPECT_EQ(ReadWholeFile(path), "someone else");
}

// Edits planned over the file as another open read it: a change made after
// that read (in place, or by a rename over it) refuses them, and the file
// stays as the other writer left it.
TEST(FileEditTest, RefusesWhenTheFileChangedAfterItWasPlannedOver) {
    TempFolder dir;
    const std::string path = dir / "a.mp3";
    const std::string other = dir / "b.mp3";
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"rewritten in place", [&] { ASSERT_TRUE(WriteWholeFile(path, "someone else")); }},
        {"replaced by a rename",
         [&] {
             ASSERT_TRUE(WriteWholeFile(other, "0123456789"));
             ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
         }},
    };
    for (const auto& [name, change] : changes) {
        ASSERT_TRUE(WriteWholeFile(path, "0123456789"));
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The identity taken before the change stands for the file the edits were planned over.
        const FileIdentity planned = IdentityOf(st);
        change();
        const std::string left = ReadWholeFile(path);
        FileEdit edit(path, &planned);
        // The mismatch is found when the FileEdit is constructed, so it is invalid from the start
        // and refuses every edit.
        EXPECT_FALSE(edit.Valid()) << name;
        EXPECT_FALSE(edit.Insert(0, "x")) << name;
        EXPECT_FALSE(edit.Commit()) << name;
        EXPECT_EQ(ReadWholeFile(path), left) << name;
    }
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // With an identity that matches the file on disk, the same steps succeed.
    const FileIdentity planned = IdentityOf(st);
    FileEdit edit(path, &planned);
    ASSERT_TRUE(edit.Insert(0, "x"));
    EXPECT_TRUE(edit.Commit());
}

TEST(FileEditTest, EditsTheTargetOfALinkAndAllowsFurtherCommits) {
    TempFolder dir;
    const std::string target = dir / "real.ape";
    const std::string link = dir / "link.ape";
    ASSERT_TRUE(WriteWholeFile(target, "abc"));
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    FileEdit edit(link);
    // "abc" plus "def" at offset 3 is "abcdef"; the second edit's offset 0 counts in the committed
    // file, leaving "bcdef".
    ASSERT_TRUE(edit.Insert(3, "def") && edit.Commit());
    ASSERT_TRUE(edit.Delete(0, 1) && edit.Commit());
    EXPECT_EQ(ReadWholeFile(target), "bcdef");
    struct stat st;
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    // The link is still a link: the target was written, and the link was not replaced by a regular
    // file.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(FileEditTest, LongFileNameStillLeavesRoomForTheTemporaryFile) {
    TempFolder dir;
    // 250 + 4 = 254 bytes of name, close to the common 255-byte limit, yet the temporary file's
    // name still fits.
    const std::string path = dir / (std::string(250, 'n') + ".mp3");
    ASSERT_TRUE(WriteWholeFile(path, "abc"));
    FileEdit edit(path);
    ASSERT_TRUE(edit.Delete(0, 1) && edit.Commit());
    EXPECT_EQ(ReadWholeFile(path), "bc");
}

TEST(FileEditTest, MissingFileIsNotValid) {
    TempFolder dir;
    FileEdit edit(dir / "missing.mp3");
    EXPECT_FALSE(edit.Valid());
    EXPECT_FALSE(edit.Insert(0, "x"));
    EXPECT_FALSE(edit.Commit());
    // A failed open creates no file.
    EXPECT_FALSE(PathExists(dir / "missing.mp3"));
}

// Offsets beyond 4 GiB on a sparse file: the edit is streamed, never loaded,
// and the holes stay holes, so this takes little time and disk.
TEST(FileEditTest, LargeOffsetsOnASparseFile) {
    TempFolder dir;
    const std::string path = dir / "huge.wav";
    // A 5 GiB file with a marker at 4 GiB + 12345, both beyond 32-bit offsets.
    const uint64_t size = 5ull << 30;
    const uint64_t marker = (4ull << 30) + 12345;
    {
        int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // ftruncate leaves the whole size as a hole; only the marker and the head take blocks.
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        ASSERT_EQ(::pwrite(fd, "MARK", 4, static_cast<off_t>(marker)), 4);
        ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
        ::close(fd);
    }
    FileEdit edit(path);
    ASSERT_TRUE(edit.Insert(0, "ID3"));
    // The 3 inserted bytes shift the marker to marker + 3.
    EXPECT_EQ(edit.Read(marker + 3, 4), "MARK");
    ASSERT_TRUE(edit.Delete(marker + 3, 4));
    ASSERT_TRUE(edit.Insert(edit.Size(), "TAG"));
    ASSERT_TRUE(edit.Commit());

    // Size: 5 GiB + 3 inserted - 4 deleted + 3 appended.
    EXPECT_EQ(FileSize(path), static_cast<int64_t>(size + 3 - 4 + 3));
    FileEdit check(path);
    EXPECT_EQ(check.Read(0, 7), "ID3head");
    // With MARK deleted, the bytes now in its place come from the hole and read as zeros.
    EXPECT_EQ(check.Read(marker + 3, 4), std::string(4, '\0'));
    // Only 3 bytes remain from Size() - 3 on, so a 10-byte read yields TAG.
    EXPECT_EQ(check.Read(check.Size() - 3, 10), "TAG");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // st_blocks counts 512-byte units; fewer than 64 MiB allocated shows the holes were not
    // written out.
    EXPECT_LT(static_cast<uint64_t>(st.st_blocks) * 512, 64ull << 20) << "holes were filled";
}

// A saver killed mid-way leaves its temporary file; the next save in the
// folder removes it, while the temporary file of a saver still at work,
// other hidden files and links stay.
TEST(AtomicFileTest, NextSaveRemovesTempFilesOfGoneWriters) {
    TempFolder dir;
    ASSERT_TRUE(WriteWholeFile(dir / "song.mp3", "old"));
    // A saver still at work, whose temporary file must survive the cleanup.
    AtomicFile working;
    ASSERT_TRUE(working.Begin(dir / "other.mp3"));
    // A hidden regular file and, below, a hidden link, both of which the cleanup must leave.
    const int decoy = ::open((dir / ".notes.zarvo-ab").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(decoy, 0);
    ::close(decoy);
    ASSERT_EQ(::symlink("song.mp3", (dir / ".link.zarvo-abcdef").c_str()), 0);

    // The child begins a save of song.mp3, writes to it and kills itself with SIGKILL, so nothing
    // runs to remove its temporary file. _exit(1) runs only if Begin or Write failed, which the
    // parent's WIFSIGNALED check catches.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicFile killed;
        if (killed.Begin(dir / "song.mp3") && killed.Write(std::string(4096, 'x'))) ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The five entries are song.mp3, the working temporary file, the hidden file, the link and the
    // killed saver's temporary file.
    ASSERT_EQ(dir.EntryCount(), 5u) << "the killed saver's temporary file is there";

    // This save clears the killed saver's file, and its own temporary file is renamed onto
    // song.mp3, so the count drops by one.
    ASSERT_TRUE(WriteWholeFile(dir / "song.mp3", "new"));
    EXPECT_EQ(dir.EntryCount(), 4u) << "only the killed saver's file went";
    EXPECT_EQ(ReadWholeFile(dir / "song.mp3"), "new");
    ASSERT_TRUE(working.Write("other"));
    // Committing turns the working temporary file into other.mp3, leaving four entries.
    ASSERT_TRUE(working.Commit());
    EXPECT_EQ(ReadWholeFile(dir / "other.mp3"), "other");
    // Nothing stale is left, so a direct cleanup removes 0 files.
    EXPECT_EQ(RemoveStaleTempFiles(dir.Path()), 0);
    EXPECT_EQ(dir.EntryCount(), 4u);
}

// A file another program renames over the target while the new one is
// being written stays: the rename is checked against the file the new one
// was made from right before it replaces the target.
TEST(AtomicFileTest, ReplacesOnlyTheFileItWasMadeFrom) {
    TempFolder dir;
    const std::string target = dir / "song.flac";
    ASSERT_TRUE(WriteWholeFile(target, "old"));
    // Identity of the target before writing starts.
    const std::optional<FileIdentity> planned = IdentityOfPath(target);
    ASSERT_TRUE(planned.has_value());

    AtomicFile out;
    ASSERT_TRUE(out.Begin(target));
    out.ReplaceOnlyIf(*planned);
    ASSERT_TRUE(out.Write("new"));
    ASSERT_TRUE(WriteWholeFile(dir / "staged", "theirs"));
    // Another writer renames its file over the target between Write and Commit.
    ASSERT_EQ(::rename((dir / "staged").c_str(), target.c_str()), 0);
    // Commit finds that the target no longer matches: it fails, reports TargetChanged and removes
    // its own temporary file.
    EXPECT_FALSE(out.Commit());
    EXPECT_TRUE(out.TargetChanged());
    EXPECT_EQ(ReadWholeFile(target), "theirs");
    EXPECT_EQ(dir.EntryCount(), 1u) << "the new file is removed";

    // The same AtomicFile can begin again, and with the current identity the commit goes through.
    ASSERT_TRUE(out.Begin(target));
    out.ReplaceOnlyIf(*IdentityOfPath(target));
    ASSERT_TRUE(out.Write("new"));
    EXPECT_TRUE(out.Commit());
    EXPECT_EQ(ReadWholeFile(target), "new");
}

}  // namespace
}  // namespace base
