/*
 * Builds the playback test fixture: audio files generated once into a shared temporary folder,
 * plus a fresh program home and main window for each test, and helpers that read the window and
 * the engine. SetUpTestSuite puts the audio library on the pull output once, so sound moves only
 * when Pull hands out frames. SetUp resets global state, starts the engine and binds the handlers
 * to a new window. TearDown frees the playing stream before the window and the engine go. Each
 * song is appended both to gPlaylist.songPaths and to the list unit, so the two stay the same
 * length.
 */
#include "PlaybackFixture.h"

#include <QAbstractSlider>
#include <QFile>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "state/Globals.h"
#include "audio/AudioEngine.h"
#include "audio/lib/AudioLibrary.h"
#include "base/IniItems.h"
#include "player/PlaybackHandlers.h"
#include "runtime/ListView.h"
#include "runtime/Units.h"
#include "windows/PromptWindow.h"

static void InitArtwork() { Q_INIT_RESOURCE(assets); }

namespace playertest {

namespace {

// Made on first use and removed at exit.
const std::string& FixtureFolder() {
    // The path string is allocated once and never deleted, so it is still valid when the atexit
    // handler runs. The handler passes an error_code, so a failed removal at exit throws nothing.
    // If mkdtemp fails, a fixed fallback path is used instead.
    static const std::string* folder = [] {
        char pattern[] = "/tmp/zarvo-player-XXXXXX";
        const char* made = mkdtemp(pattern);
        auto* path = new std::string(made != nullptr ? made : "/tmp/zarvo-player-fallback");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*folder, ec);
        });
        return path;
    }();
    return *folder;
}

bool Generate(const std::string& path, const char* args) {
    // The output path is single-quoted for the shell, and stdin comes from /dev/null so ffmpeg
    // never waits on the terminal. Only exit status 0 counts as success.
    std::string command = "ffmpeg -v error -y " + std::string(args) + " '" + path + "' </dev/null";
    return std::system(command.c_str()) == 0;
}

}  // namespace

std::string PlaybackTest::Fixture(const char* name) {
    struct Recipe {
        const char* name;
        const char* file;
        const char* args;
    } const recipes[] = {
        {"sine", "sine.wav", "-f lavfi -i sine=f=1000:d=3:sample_rate=44100 -ac 2 -c:a pcm_s16le"},
        {"bin16", "bin16.wav",
         "-f lavfi -i sine=f=1378.125:d=2:sample_rate=44100 -af volume=5.656854 -ac 2 -c:a pcm_s16le"},
        {"short", "short.wav", "-f lavfi -i sine=f=440:d=0.5:sample_rate=44100 -ac 2 -c:a pcm_s16le"},
        {"tagged", "tagged.mp3",
         "-f lavfi -i sine=f=440:d=3:sample_rate=44100 -ac 2 -c:a libmp3lame -id3v2_version 3 "
         "-metadata title=旧歌名 -metadata artist=歌手"},
    };
    // A file is generated only if it is not already there, so later tests in the same run reuse
    // it. A failed generation is recorded, but its path is still returned. An unknown name records
    // a failure and returns an empty string.
    for (const Recipe& recipe : recipes) {
        if (std::string(recipe.name) != name) continue;
        const std::string path = FixtureFolder() + "/" + recipe.file;
        if (!std::filesystem::exists(path)) {
            EXPECT_TRUE(Generate(path, recipe.args)) << recipe.file;
        }
        return path;
    }
    ADD_FAILURE() << "no fixture " << name;
    return {};
}

void PlaybackTest::SetUpTestSuite() {
    InitArtwork();
    // This must run before SetUp calls Init, which opens the output.
    audio::lib::SetDefaultOutput(audio::lib::OutputKind::kPull);
    if (!GlobalsBuilt()) ConstructAllGlobals();
}

void PlaybackTest::SetUp() {
    ASSERT_TRUE(home_.isValid());
    // Points the program at this test's temporary folder, which is where Setting reads
    // Setting.ini.
    qputenv("ZARVO_HOME", home_.path().toUtf8());
    ResetAllState();
    ASSERT_TRUE(gObjects.audio->Init());
    window_ = std::make_unique<MainWindow>();
    player::ConnectPlaybackHandlers(*window_);
    window_->show();
}

void PlaybackTest::TearDown() {
    // A prompt a test left open (a song that failed, an output that was
    // lost) would be the one the next test finds.
    delete CurrentPromptWindow();
    if (gPlayback.stream != 0) gObjects.audio->StopAndFree(gPlayback.stream);
    ResetAllState();
    window_.reset();
    gObjects.audio->Free();
    gPlaylist.songPaths.clear();
    qunsetenv("ZARVO_HOME");
}

void PlaybackTest::AddSong(const std::string& path, const QString& name) {
    gPlaylist.songPaths.push_back(path);
    // The row number is the count after push_back, so it starts at 1; the first song shows "  1",
    // right-justified to three characters.
    const int row = static_cast<int>(gPlaylist.songPaths.size());
    window_->List(QStringLiteral("播放列表框"))
        ->AddRow({QString::fromStdString(path), QString::number(row).rightJustified(3), name, QString(), QString()});
}

void PlaybackTest::AddSines(int count) {
    const std::string sine = Fixture("sine");
    for (int i = 0; i < count; ++i) {
        ++songs_;
        const std::string path = home_.path().toStdString() + "/song" + std::to_string(songs_) + ".wav";
        // Each song is its own copy (song1.wav, song2.wav, …), so a test can delete or replace one
        // file without touching the shared fixture. songs_ keeps counting across calls within a
        // test.
        std::filesystem::copy_file(sine, path, std::filesystem::copy_options::overwrite_existing);
        AddSong(path, QStringLiteral("歌手%1 - 歌曲%1").arg(songs_));
    }
}

void PlaybackTest::AddMissing(const QString& name) {
    AddSong(home_.path().toStdString() + "/missing-" + name.toStdString() + ".wav", name);
}

void PlaybackTest::Pull(int frames) {
    // Two floats per frame for the stereo output; the samples are thrown away.
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    audio::lib::PullOutput(out.data(), frames);
}

void PlaybackTest::PullToEnd() {
    // Gives up after 200 pulls of 4410 frames (882000 frames), then asserts that the stream
    // reports 0.
    for (int i = 0; i < 200 && gObjects.audio->IsActive(gPlayback.stream) == 1; ++i) Pull(4410);
    ASSERT_EQ(gObjects.audio->IsActive(gPlayback.stream), 0);
}

QString PlaybackTest::Caption(const char* unit) const { return window_->Caption(QString::fromUtf8(unit)); }
int PlaybackTest::Left(const char* unit) const { return window_->Widget(QString::fromUtf8(unit))->x(); }
int PlaybackTest::Width(const char* unit) const { return window_->Widget(QString::fromUtf8(unit))->width(); }
bool PlaybackTest::Running(const char* timer) const { return window_->Timer(QString::fromUtf8(timer))->IsRunning(); }
int PlaybackTest::State() const { return gObjects.audio->IsActive(gPlayback.stream); }

std::string PlaybackTest::Setting(const char* section, const char* key) const {
    return base::ReadIniItem(home_.path().toStdString() + "/Setting.ini", section, key);
}

}  // namespace playertest
