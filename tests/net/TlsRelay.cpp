#include "TlsRelay.h"

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace testing_net {

namespace {

int ConnectLoopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

TlsRelay::TlsRelay(int backendPort, const std::string& folder) : backendPort_(backendPort), folder_(folder) {
    const std::string make =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
        " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        folder_ + "/key.pem' -out '" + certificate() + "' 2>/dev/null";
    // When the certificate cannot be made or loaded, the constructor returns with context_ still
    // null. ok() then reports false, and no socket or thread is created.
    if (std::system(make.c_str()) != 0) return;
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (SSL_CTX_use_certificate_file(context, certificate().c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, (folder_ + "/key.pem").c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(context);
        return;
    }
    context_ = context;

    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is left zero, so the kernel picks a free port; getsockname then reads the chosen
    // port into port_.
    bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listenFd_, 16);
    socklen_t length = sizeof address;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The thread starts last, so AcceptLoop sees listenFd_ and context_ already set.
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

TlsRelay::~TlsRelay() {
    // The accept thread is joined first, so connections_ cannot grow while the loop below walks
    // it.
    stop_ = true;
    if (acceptThread_.joinable()) acceptThread_.join();
    for (std::thread& t : connections_) t.join();
    if (listenFd_ >= 0) close(listenFd_);
    if (context_) SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

std::string TlsRelay::Url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void TlsRelay::AcceptLoop() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms timeout bounds how long a raised stop_ can go unnoticed.
        if (poll(&p, 1, 50) <= 0) continue;
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, fd] { Relay(fd); });
    }
}

void TlsRelay::Relay(int clientFd) {
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context_));
    SSL_set_fd(ssl, clientFd);
    // A failed handshake leaves backendFd at -1. That skips the relay loop and goes straight to
    // cleanup.
    const int backendFd = SSL_accept(ssl) == 1 ? ConnectLoopback(backendPort_) : -1;
    bool backendClosed = false;
    while (backendFd >= 0 && !stop_) {
        pollfd p[2] = {{clientFd, POLLIN, 0}, {backendFd, POLLIN, 0}};
        // SSL_pending counts decrypted bytes already buffered inside OpenSSL, which poll on the
        // socket cannot see. Polling is therefore skipped while any remain, so those bytes are not
        // left waiting.
        if (SSL_pending(ssl) == 0 && poll(p, 2, 50) <= 0) continue;
        char buffer[16384];
        if (SSL_pending(ssl) > 0 || (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            const int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n <= 0) {
                // WANT_READ means the bytes that arrived did not yet complete a TLS record, so the
                // loop waits for more instead of ending the connection.
                if (SSL_get_error(ssl, n) == SSL_ERROR_WANT_READ) continue;
                break;
            }
            send(backendFd, buffer, static_cast<size_t>(n), MSG_NOSIGNAL);
        }
        if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = recv(backendFd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                // A backend close or error is recorded so that the client receives a TLS shutdown,
                // passing the server's close through to it.
                backendClosed = true;
                break;
            }
            if (SSL_write(ssl, buffer, static_cast<int>(n)) <= 0) break;
        }
    }
    if (backendClosed) SSL_shutdown(ssl);
    SSL_free(ssl);
    if (backendFd >= 0) close(backendFd);
    close(clientFd);
}

}  // namespace testing_net
