/*
 * Checks which paths count as audio files by their extension, the message shown for a file that
 * does not, and the order in which a folder scan lists the audio files beneath it.
 */
#include "player/AudioFiles.h"

#include "PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace player {
namespace {

// The extension must match whole and in any case, and only after the last dot of the last path
// part counts: "/m.mp3/readme" and "a.tmp3" are rejected.
TEST(AudioFiles, SupportedExtensionsInAnyCase) {
    const struct {
        const char* path;
        bool supported;
    } cases[] = {{"/m/a.mp3", true},   {"/m/A.FLAC", true}, {"/m/a.Wave", true}, {"/m/a.au", true},
                 {"/m/a.txt", false},  {"/m/a.m4", false},  {"/m/mp3", false},   {"/m.mp3/readme", false},
                 {"/m/a.tmp3", false}, {"/m/a.m4a", true}};
    for (const auto& c : cases) EXPECT_EQ(IsSupportedAudioFile(c.path), c.supported) << c.path;
}

TEST(AudioFiles, UnsupportedMessageNamesTheExtension) {
    EXPECT_EQ(UnsupportedFormatMessage("/m/notes.txt"),
              ".txt 为Zarvo音乐不支持的文件格式！请拖入支持的文件！\n" + std::string(kAudioFileFilter));
    EXPECT_EQ(AudioFilePatterns().size(), 16u);
}

TEST(AudioFiles, ScanGroupsByPatternThenSubFoldersAndSurvivesLinkLoops) {
    test::TempHome home;
    namespace fs = std::filesystem;
    const std::string root = home / "music";
    fs::create_directories(root + "/b-sub/deep");
    fs::create_directories(root + "/a-sub");
    for (const char* name :
         {"z.mp3", "b.FLAC", "a.flac", "Y.MP3", "c.txt", "a-sub/x.ogg", "b-sub/w.wav", "b-sub/deep/v.mp3"})
        test::WriteBytes(root + "/" + name, "x");
    // The link points back at the root, so the scan has to end and list each file once despite the
    // loop.
    fs::create_directory_symlink(root, root + "/b-sub/loop");  // back up the tree
    // Files directly under the root come first, grouped by pattern (the mp3 files, then the flac
    // files) and by name within a group; then come the sub-folders by name, each with its own
    // files before its deeper folders.
    const std::vector<std::string> expected = {root + "/Y.MP3",           root + "/z.mp3",       root + "/a.flac",
                                               root + "/b.FLAC",          root + "/a-sub/x.ogg", root + "/b-sub/w.wav",
                                               root + "/b-sub/deep/v.mp3"};
    EXPECT_EQ(ScanFolderForAudio(root), expected);
    EXPECT_EQ(ScanFolderForAudio(root + "/"), expected) << "a trailing slash makes no double slash";
    EXPECT_TRUE(ScanFolderForAudio(home / "missing").empty());
}

}  // namespace
}  // namespace player
