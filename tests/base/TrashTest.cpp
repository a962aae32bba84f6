/*
 * Tests MoveToTrash against a trash folder inside a temporary XDG_DATA_HOME, so every test works
 * on data_/share/Trash and leaves the real one untouched. The tests check the moved file, its
 * .trashinfo record and the 0700 mode of the trash folder. They also check numbered names on
 * clashes, shortening of long names, moving folders and moving across file systems.
 */
#include "base/Files.h"
#include "base/Trash.h"
#include "TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace base {
namespace {

using test::TempFolder;

// Each test gets its own data_ and music_ folders, which are removed afterwards, and the fixture
// puts back the old XDG_DATA_HOME.
class TrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_DATA_HOME");
        // The fixture remembers whether the variable was set at all, so that TearDown unsets it
        // rather than leaving it empty.
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("XDG_DATA_HOME", (data_ / "share").c_str(), 1);
    }
    void TearDown() override {
        if (saved_)
            ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    TempFolder data_, music_;
    std::optional<std::string> saved_;
};

TEST_F(TrashTest, MovesWithInfoAndNumbersClashes) {
    const std::string song = music_ / "歌 1%.mp3";
    ASSERT_TRUE(WriteWholeFile(song, "first"));
    std::string name;
    ASSERT_TRUE(MoveToTrash(song, &name));
    EXPECT_EQ(name, "歌 1%.mp3");
    EXPECT_FALSE(PathExists(song));
    const std::string trash = data_ / "share/Trash";
    EXPECT_EQ(TrashFolder(), trash);
    struct stat st;
    ASSERT_EQ(::stat(trash.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(ReadWholeFile(trash + "/files/" + name), "first");

    const std::string info = ReadWholeFile(trash + "/info/" + name + ".trashinfo");
    // The path is percent-encoded byte by byte: 歌 becomes three escapes, the space %20 and "%"
    // itself %25.
    const std::string encodedPath = EncodeTrashPath(song);
    EXPECT_THAT(encodedPath, ::testing::EndsWith("/%E6%AD%8C%201%25.mp3"));
    EXPECT_TRUE(std::regex_match(info, std::regex("\\[Trash Info\\]\nPath=" + encodedPath +
                                                  "\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
        << info;

    // The same name again, and a name without an extension.
    ASSERT_TRUE(WriteWholeFile(song, "second"));
    ASSERT_TRUE(MoveToTrash(song, &name));
    // The clash number goes before the extension. A file already in files/ counts as a clash even
    // with no info record, so README becomes README.2.
    EXPECT_EQ(name, "歌 1%.2.mp3");
    EXPECT_EQ(ReadWholeFile(trash + "/files/歌 1%.2.mp3"), "second");
    ASSERT_TRUE(WriteWholeFile(music_ / "README", ""));
    ASSERT_TRUE(WriteWholeFile(trash + "/files/README", "stray, without info"));
    ASSERT_TRUE(MoveToTrash(music_ / "README", &name));
    EXPECT_EQ(name, "README.2");
    EXPECT_FALSE(PathExists(trash + "/info/README.trashinfo"));
}

// The stem is 83 × 3 = 249 bytes, and ".flac" makes the name 254. The name must leave 10 bytes for
// ".trashinfo" within 255, so whole 3-byte characters are cut while the extension is kept.
TEST_F(TrashTest, LongNamesAreShortenedToFit) {
    std::string stem;
    for (int i = 0; i < 83; ++i) stem += "歌";  // 249 bytes
    const std::string song = music_ / (stem + ".flac");
    ASSERT_TRUE(WriteWholeFile(song, "long"));
    std::string name;
    ASSERT_TRUE(MoveToTrash(song, &name));
    EXPECT_EQ((name.size() - 5) % 3, 0u) << "cut inside a character: " << name;
    EXPECT_LE(name.size() + 10, 255u);
    EXPECT_EQ(name.substr(name.size() - 5), ".flac");
    EXPECT_EQ(ReadWholeFile(data_ / "share/Trash/files/" + name), "long");
}

TEST_F(TrashTest, MissingFileFailsAndFoldersMove) {
    EXPECT_FALSE(MoveToTrash(music_ / "missing.mp3"));
    ASSERT_TRUE(CreateFolder(music_ / "album/cd1"));
    ASSERT_TRUE(WriteWholeFile(music_ / "album/cd1/a.flac", "x"));
    // The trailing slash still names the folder, which moves with everything inside it.
    ASSERT_TRUE(MoveToTrash(music_ / "album/"));
    EXPECT_EQ(ReadWholeFile(data_ / "share/Trash/files/album/cd1/a.flac"), "x");
}

// This runs only when /dev/shm is on a different device from the temporary folder. The process id
// in the file name keeps concurrent runs apart.
TEST_F(TrashTest, MovesAcrossFileSystemsByCopying) {
    struct stat shm, data;
    if (::stat("/dev/shm", &shm) != 0 || ::stat(data_.Path().c_str(), &data) != 0 || shm.st_dev == data.st_dev) {
        GTEST_SKIP() << "no second file system at hand";
    }
    const std::string song = "/dev/shm/zarvo-trash-test-" + std::to_string(::getpid()) + ".ogg";
    ASSERT_TRUE(WriteWholeFile(song, "across"));
    std::string name;
    ASSERT_TRUE(MoveToTrash(song, &name));
    EXPECT_FALSE(PathExists(song));
    EXPECT_EQ(ReadWholeFile(data_ / "share/Trash/files/" + name), "across");
}

}  // namespace
}  // namespace base
