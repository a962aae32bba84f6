// A TLS connection that libcurl sets up (name lookup, connect, handshake
// and certificate checks with the same trust rules as every request), over
// which the caller speaks its own protocol byte for byte.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace net::curl {

class TlsConnection {
public:
    enum class Read { Data, Closed, Failed, Nothing };

    TlsConnection() = default;
    TlsConnection(const TlsConnection&) = delete;
    TlsConnection& operator=(const TlsConnection&) = delete;
    ~TlsConnection() { Close(); }

    // Connects to host:port (an IPv6 literal without brackets) and completes
    // the handshake; the peer must present a certificate for host that the
    // system's anchors or caFile vouch for. cancelled is asked now and then
    // and ends the attempt when it says so. False with Error() set.
    bool Open(const std::string& host, uint16_t port, const std::string& caFile, std::chrono::milliseconds timeout,
              const std::function<bool()>& cancelled);
    // Sends all of bytes, waiting at most wait for room each time.
    bool Send(std::string_view bytes, std::chrono::milliseconds wait);
    // Up to one block of decrypted bytes once they arrive within wait.
    Read Receive(std::string& bytes, std::chrono::milliseconds wait);
    void Close();

    const std::string& Error() const { return error_; }
    // The handshake failed because the certificate was not trusted.
    bool CertificateRejected() const { return certificateRejected_; }

private:
    bool WaitFor(short events, std::chrono::milliseconds wait);

    void* easy_ = nullptr;
    int fd_ = -1;
    std::string error_;
    bool certificateRejected_ = false;
};

}  // namespace net::curl
