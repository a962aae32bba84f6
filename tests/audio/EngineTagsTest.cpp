/*
 * Checks that AudioEngine's tag calls go through the tag dispatch: an MP3 file with a hand-built
 * ID3v1 tag reads back its title, a text file is refused and leaves the record untouched, and
 * writing with no tags given fails. Files go into a per-process temporary folder that is removed
 * at the end.
 */
#include "audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::filesystem::path TempFile(const std::string& name) {
    // The process id in the folder name keeps parallel runs apart.
    auto dir = std::filesystem::temp_directory_path() / ("zarvo-engine-tags-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

// A file of junk audio bytes followed by an ID3v1 tag.
void WriteId3v1File(const std::filesystem::path& path, const std::string& title) {
    // An ID3v1 tag is the file's last 128 bytes, starting with "TAG" and then a 30-byte title, so
    // titles must fit 30 bytes; genre byte 255 means no genre.
    std::string tag(128, '\0');
    tag.replace(0, 3, "TAG");
    tag.replace(3, title.size(), title);
    tag[127] = static_cast<char>(255);
    std::ofstream(path, std::ios::binary) << std::string(1000, '\x55') << tag;
}

TEST(EngineTagsTest, EngineReadsAndWritesThroughTheTagDispatch) {
    AudioEngine engine;
    const auto mp3 = TempFile("song.mp3");
    WriteId3v1File(mp3, "Hello");

    media::TagFields record;
    ASSERT_TRUE(engine.ReadTagsByExtension(mp3.string(), record));
    EXPECT_EQ(record.Title, "Hello");

    const auto text = TempFile("notes.txt");
    std::ofstream(text) << "not audio";
    media::TagFields untouched;
    untouched.Title = "keep";
    EXPECT_FALSE(engine.ReadTagsByExtension(text.string(), untouched));
    EXPECT_EQ(untouched.Title, "keep");

    // No tag record is passed, so there is nothing to write and the call fails.
    EXPECT_FALSE(engine.WriteTagsFirstGiven(mp3.string()));
    std::filesystem::remove_all(mp3.parent_path());
}

}  // namespace
