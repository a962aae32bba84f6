// https against a local openssl s_server with a certificate made for the test.
#include "net/HttpRequest.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

// environ is handed to posix_spawnp, so the spawned openssl inherits this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Binds to port 0 so the kernel picks a free loopback port, then closes the socket and returns
// that port number for the s_server to accept on.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

bool Connectable(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

class TlsServer {
public:
    TlsServer() {
        // The directory name includes the process id, so test processes running at the same time
        // do not share certificate files.
        dir_ = fs::temp_directory_path() / ("zarvo-tls-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        const std::string make =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
            " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
            (dir_ / "key.pem").string() + " -out " + cert() + " 2>/dev/null";
        // If openssl cannot make the certificate, pid_ stays 0, so running() is false and the
        // test's assertion fails.
        if (std::system(make.c_str()) != 0) return;
        port_ = FreePort();
        const std::string accept = "127.0.0.1:" + std::to_string(port_);
        const std::string key = (dir_ / "key.pem").string();
        const std::string certificate = cert();
        // With -www, s_server answers each request with a status page under a "200 ok" status
        // line, which is what the accepted request checks for.
        const char* argv[] = {"openssl", "s_server",          "-quiet", "-www",      "-accept", accept.c_str(),
                              "-cert",   certificate.c_str(), "-key",   key.c_str(), nullptr};
        if (posix_spawnp(&pid_, "openssl", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = 0;
        // Retries up to 100 times at 30 ms each, about three seconds, until the server accepts
        // connections. A failed spawn skips the wait entirely.
        for (int i = 0; pid_ && i < 100 && !Connectable(port_); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    }
    ~TlsServer() {
        if (pid_) {
            // waitpid reaps the terminated child before the directory holding its key and
            // certificate is removed.
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        fs::remove_all(dir_);
    }
    bool running() const { return pid_ != 0 && Connectable(port_); }
    std::string cert() const { return (dir_ / "cert.pem").string(); }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    fs::path dir_;
    int port_ = 0;
    pid_t pid_ = 0;
};

TEST(TlsTest, SelfSignedCertificateNeedsTheConfiguredCaFile) {
    TlsServer server;
    ASSERT_TRUE(server.running());

    // With no CA file, the self-signed certificate cannot be verified. The WinHttp routine then
    // returns empty with the send-error status, and the COM variant leaves the status at 0.
    net::SetHttpCaFile("");
    net::WinHttpArgs rejected;
    rejected.url = server.url();
    EXPECT_EQ(net::HttpRequestWinHttp(rejected), "");
    EXPECT_EQ(rejected.statusText, net::http_error::kSend);
    net::WinHttpComArgs comRejected;
    comRejected.url = server.url();
    EXPECT_EQ(net::HttpRequestWinHttpCom(comRejected), "");
    EXPECT_EQ(comRejected.status, 0);

    // Pointing the CA file at the test certificate lets verification pass. The setting is
    // process-wide, so it is cleared at the end to keep other tests unaffected.
    net::SetHttpCaFile(server.cert());
    net::WinHttpArgs accepted;
    accepted.url = server.url();
    EXPECT_NE(net::HttpRequestWinHttp(accepted), "");
    EXPECT_EQ(accepted.statusText, "200 ok");
    net::WinInetArgs inet;
    inet.url = server.url();
    EXPECT_NE(net::HttpRequestWinInet(inet), "");
    net::SetHttpCaFile("");
}

}  // namespace
