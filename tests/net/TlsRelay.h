// A TLS front for a scripted server: it accepts TLS connections on
// 127.0.0.1 with a certificate made for the test (for 127.0.0.1), and
// relays the bytes to the server and back. When the server closes a
// connection the relay ends the TLS session and closes it too.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testing_net {

class TlsRelay {
public:
    // backendPort: the scripted server's port; folder receives cert.pem
    // and key.pem.
    TlsRelay(int backendPort, const std::string& folder);
    ~TlsRelay();

    // False when no certificate could be made (no openssl program).
    bool ok() const { return context_ != nullptr; }
    std::string Url(std::string_view path = "/") const;
    std::string certificate() const { return folder_ + "/cert.pem"; }

private:
    void AcceptLoop();
    void Relay(int clientFd);

    int backendPort_;
    std::string folder_;
    void* context_ = nullptr;  // SSL_CTX
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptThread_;
    std::mutex mutex_;
    std::vector<std::thread> connections_;
};

}  // namespace testing_net
