/*
 * Checks the name helpers in SongNames: the display name taken from a path, the name built from
 * tags, the folder-safe file name, and the lyric path under a temporary home.
 */
#include "player/SongNames.h"

#include "PlayerTestSupport.h"

#include <gtest/gtest.h>

namespace player {
namespace {

TEST(SongNames, FileDisplayNameIsTheNameWithoutExtension) {
    // Only the last extension is dropped and folders are ignored. A name that is only a leading
    // dot part, such as .hidden, is kept whole.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {{"/m/a.b.mp3", "a.b"}, {"/m/deeper/a.b.mp3", "a.b"}, {"/m/song.flac", "song"}, {"/m/歌.au", "歌"},
                 {"/m/noext", "noext"}, {"/m/.hidden", ".hidden"},    {"plain.wav", "plain"}};
    for (const auto& c : cases) EXPECT_EQ(FileDisplayName(c.path), c.name) << c.path;
}

TEST(SongNames, ConvertedNameFromTags) {
    // A missing artist or title becomes the unknown-singer or unknown-title text. With both
    // missing, the result comes from the current name, as the last case shows: "my song .mix"
    // becomes "my songmix".
    const struct {
        const char* artist;
        const char* title;
        const char* current;
        const char* name;
    } cases[] = {{"周杰伦", "晴天", "x", "周杰伦-晴天"},
                 {"", "晴天", "x", "未知歌手-晴天"},
                 {"周杰伦", "", "x", "周杰伦-未知歌名"},
                 {"", "", "my song .mix", "my songmix"}};
    for (const auto& c : cases) {
        media::TagFields tags;
        tags.Artist = c.artist;
        tags.Title = c.title;
        EXPECT_EQ(ConvertedDisplayName(tags, c.current), c.name) << c.current;
    }
}

TEST(SongNames, SafeFileNameStaysInItsFolder) {
    // Slashes, backslashes, pipes and newlines become underscores. An empty name or ".." gets an
    // underscore so it can never name a folder itself.
    const struct {
        const char* name;
        const char* safe;
    } cases[] = {{"AC/DC-Back", "AC_DC-Back"},
                 {"../../etc/passwd", ".._.._etc_passwd"},
                 {"..", "_.."},
                 {"", "_"},
                 {"a\\b|c\nd", "a_b_c_d"},
                 {"周杰伦-晴天", "周杰伦-晴天"}};
    for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.name), c.safe) << c.name;
    // 100 three-byte characters make 300 bytes. The result stays within 240 bytes and at a
    // multiple of 3, so no character is split.
    std::string longName;
    for (int i = 0; i < 100; ++i) longName += "歌";
    const std::string cut = SafeFileName(longName);
    EXPECT_LE(cut.size(), 240u);
    EXPECT_EQ(cut.size() % 3, 0u);
}

TEST(SongNames, LyricFileIsInTheLyricsFolder) {
    test::TempHome home;
    // The slash in the name is replaced before ".lrc" is added under the home's Lyrics folder.
    EXPECT_EQ(LyricFilePath("AC/DC-x"), home / "Lyrics/AC_DC-x.lrc");
}

}  // namespace
}  // namespace player
