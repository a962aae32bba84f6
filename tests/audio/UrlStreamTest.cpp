// URL streams against HTTP servers on 127.0.0.1 started by the test.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "AudioFixtures.h"
#include "PullEngineTest.h"

namespace {

namespace lib = audio::lib;
using UrlStreamTest = PullEngineTest;

// A loopback HTTP server that serves one byte buffer at /song.wav on a free port, with its own
// listening thread for the object's lifetime.
class FileServer {
public:
    explicit FileServer(std::vector<uint8_t> body) : body_(std::move(body)) {
        server_.Get("/song.wav", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(body_.begin(), body_.end()), "audio/wav");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The constructor then waits until the server is running, so a request made right after
        // construction is not refused.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop must come before join; otherwise the listening thread would never return.
    ~FileServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    // Declared before server_, so it is built first and outlives the server whose handler reads
    // it.
    std::vector<uint8_t> body_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(UrlStreamTest, PlaysAFileServedOverHttp) {
    std::string path = audiotest::Fixture("sine.wav");
    std::vector<uint8_t> bytes = audiotest::ReadFile(path);
    FileServer server(bytes);
    int h = engine.Open("", {}, server.Url("/song.wav"));
    ASSERT_NE(h, 0);
    EXPECT_EQ(engine.GetOpenedStream(), h);
    // The file position of the end is the full download size.
    EXPECT_EQ(engine.StreamGetFilePosition(h, lib::kFilePosEnd), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(engine.GetLengthBytes(h), 3 * 44100 * 4);
    ASSERT_TRUE(engine.Play(h));
    std::vector<float> reference = audiotest::DecodeWithFfmpeg(path);
    // Waits while the stream is stalled on the download.
    std::vector<float> got;
    // Up to 200 pulls of 100 ms each; 8820 floats are 4410 stereo frames.
    for (int i = 0; i < 200 && got.size() < 8820; ++i) {
        std::vector<float> block = Pull(4410);
        if (engine.IsActive(h) == lib::kStalled) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Silent blocks pulled while the position is still 0 are skipped, so the comparison starts
        // at the stream's first real samples.
        if (got.empty() && block[0] == 0.0f && block[1] == 0.0f && engine.GetPosition(h) == 0) continue;
        got.insert(got.end(), block.begin(), block.end());
    }
    ASSERT_GE(got.size(), 8820u);
    for (size_t i = 0; i < 8820; ++i) ASSERT_NEAR(got[i], reference[i], 1e-6) << i;
    engine.FreeChannel(h);
    // A path the server has no handler for gives no stream.
    EXPECT_EQ(engine.Open("", {}, server.Url("/missing.wav")), 0);
}

TEST(UrlStream, AServerThatNeverAnswersIsGivenUpInTime) {
    // A listening socket that accepts connections but never sends anything.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed port lets the system pick one, which getsockname reads back.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/stall.mp3";
    auto started = std::chrono::steady_clock::now();
    // The last argument, 700, bounds the wait; the call must give up with kTimeout well within 2
    // s.
    EXPECT_EQ(lib::StreamCreateUrl(url, 0, 0, 700), 0u);
    EXPECT_EQ(lib::LastError(), lib::Error::kTimeout);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(seconds, 2.0);
    close(listener);
    // A refused connection also gives 0.
    EXPECT_EQ(lib::StreamCreateUrl("http://127.0.0.1:1/refused.mp3", 0, 0, 700), 0u);
}

}  // namespace
