// The diagnostics log: quiet unless ZARVO_LOG is set, and then it tells why
// a download, a decode and a tag save failed.
#include "AudioFixtures.h"

#include "audio/lib/ByteSource.h"
#include "audio/lib/Decoder.h"
#include "base/Log.h"
#include "media/TagDispatch.h"
#include "net/Downloader.h"
#include "net/HttpRequest.h"
#include "net/NetSocket.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using base::log::Level;

class DiagnosticsLogTest : public ::testing::Test {
protected:
    // The variable is unset and reread after every test so a later test never inherits a log
    // level.
    void TearDown() override {
        ::unsetenv("ZARVO_LOG");
        base::log::ReadEnvironment();
    }

    // The level only changes when ReadEnvironment runs, so it is called after every set or unset.
    static void SetLog(const char* setting) {
        if (setting)
            ::setenv("ZARVO_LOG", setting, 1);
        else
            ::unsetenv("ZARVO_LOG");
        base::log::ReadEnvironment();
    }
};

TEST_F(DiagnosticsLogTest, SettingChoosesTheLevels) {
    const struct {
        const char* setting;
        int levels;  // how many of error, warning, info, debug are written
    } cases[] = {{nullptr, 0}, {"", 0}, {"0", 0}, {"error", 1}, {"warning", 2}, {"1", 3}, {"info", 3}, {"debug", 4}};
    for (const auto& c : cases) {
        SetLog(c.setting);
        int written = 0;
        // Each enabled level adds 1 to written, so "warning" counts error and warning, giving 2.
        for (Level level : {Level::Error, Level::Warning, Level::Info, Level::Debug})
            written += base::log::Enabled(level);
        EXPECT_EQ(written, c.levels) << (c.setting ? c.setting : "unset");
    }
}

// A local port with nothing listening on it.
int ClosedPort() {
    // Binding to port 0 on loopback lets the kernel pick a free port; getsockname reads it back,
    // and closing the socket leaves nothing listening there.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Fails a download, a decode and a tag save; returns what went to stderr.
std::string FailThreeWays() {
    // A connection to a closed local port is refused at once, and the key=secret query lets the
    // test check that queries are kept out of the log.
    const std::string url = "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/song.mp3?key=secret";
    std::vector<uint8_t> damaged = audiotest::ReadFile(audiotest::Fixture("cbr.mp3"));
    // Bytes 8000 to 11999 are overwritten with i × 37 truncated to a byte, corrupting frames in
    // the middle of the file; the size check keeps short files in bounds.
    for (size_t i = 8000; i < 12000 && i < damaged.size(); ++i) damaged[i] = static_cast<uint8_t>(i * 37);
    const std::string damagedPath = audiotest::WriteFile("damaged.mp3", damaged);
    const std::string readOnly =
        audiotest::WriteFile("read-only.mp3", audiotest::ReadFile(audiotest::Fixture("cbr.mp3")));
    ::chmod(readOnly.c_str(), 0444);
    media::TagFields tags;
    tags.Title = "标题";

    ::testing::internal::CaptureStderr();
    // Its result is ignored; only the warning it logs is checked.
    net::HttpRequestWinHttp(url);
    NetSocket socket;
    bool cancel = false;
    net::DownloadProgress progress;
    EXPECT_EQ(net::HttpDownloadToFile(socket, cancel, url, "", progress), net::kDownloadConnectFailed);
    if (auto decoder = audio::lib::Decoder::Open(audio::lib::OpenFileSource(damagedPath, 0, 0))) {
        std::vector<float> frames(4096 * 2);
        // Reading 4096 stereo frames at a time until Read returns 0 or less walks through the
        // damaged region, so the decoder reports its errors.
        while (decoder->Read(frames.data(), 4096) > 0) {}
    }
    EXPECT_FALSE(media::WriteTagsFirstGiven(readOnly, nullptr, nullptr, &tags));
    return ::testing::internal::GetCapturedStderr();
}

TEST_F(DiagnosticsLogTest, TellsWhyADownloadADecodeAndATagSaveFailed) {
    SetLog("1");
    const std::string log = FailThreeWays();
    // Every line starts with "zarvo", the level and an area name such as net, ffmpeg, files or
    // tags.
    EXPECT_NE(log.find("zarvo warning net: GET https://127.0.0.1:"), std::string::npos) << log;
    EXPECT_NE(log.find("/song.mp3 failed: Failed to connect"), std::string::npos) << log;
    EXPECT_NE(log.find("zarvo warning net: download of https://127.0.0.1:"), std::string::npos) << log;
    // The URL appears in the log but its query part does not.
    EXPECT_EQ(log.find("secret"), std::string::npos) << "the query stays out of the log";
    EXPECT_NE(log.find("zarvo error ffmpeg: [mp3float @"), std::string::npos) << log;
    EXPECT_NE(log.find("zarvo warning files: not saved, read-only: "), std::string::npos) << log;
    EXPECT_NE(log.find("zarvo warning tags: writing ID3v2 tags failed: "), std::string::npos) << log;
}

TEST_F(DiagnosticsLogTest, UnsetPrintsNothing) {
    SetLog(nullptr);
    // The same three failures run, yet nothing at all reaches stderr.
    EXPECT_EQ(FailThreeWays(), "");
}

}  // namespace
