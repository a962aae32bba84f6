// A main window with the playback handlers bound, a fresh program folder,
// the engine on the pull output (playback moves only as the test pulls
// frames) and a play list of generated songs.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>

#include "app/MainWindow.h"
#include "runtime/RecordingDesktopServices.h"

namespace playertest {

class PlaybackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Appends a play-list row for path with that display name.
    void AddSong(const std::string& path, const QString& name);
    // Appends `count` rows "歌手N - 歌曲N" of the 3-second sine, each its own file.
    void AddSines(int count);
    // A song whose file does not exist.
    void AddMissing(const QString& name);

    // Plays `frames` frames of the output.
    static void Pull(int frames);
    // Pulls until the playing stream has ended.
    void PullToEnd();

    QString Caption(const char* unit) const;
    int Left(const char* unit) const;
    int Width(const char* unit) const;
    bool Running(const char* timer) const;
    std::string Setting(const char* section, const char* key) const;
    int State() const;

    // Fixture files: "sine" (3 s, 1 kHz), "bin16" (2 s, a sine on FFT bin
    // 16 of 512 points, half scale), "short" (0.5 s), "tagged" (3 s of MP3
    // titled "旧歌名" by "歌手").
    static std::string Fixture(const char* name);

    QTemporaryDir home_;
    std::unique_ptr<MainWindow> window_;
    runtime::ScopedFakeDesktop desktop_;
    int songs_ = 0;
};

}  // namespace playertest
