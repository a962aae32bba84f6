/*
 * Wraps a libcurl easy handle in connect-only mode. Open has libcurl resolve, connect and finish
 * the TLS handshake for an https URL built from host and port, then keeps the handle and its
 * socket for raw traffic. Send and Receive move bytes through curl_easy_send and curl_easy_recv,
 * polling the socket with WaitFor whenever libcurl answers CURLE_AGAIN. Close frees the handle and
 * resets the descriptor. Open calls Close first, so one object can be opened again.
 */
#include "net/curl/TlsConnection.h"

#include "net/NetSocket.h"
#include "net/curl/Transfer.h"
#include "net/curl/Trust.h"

#include <curl/curl.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace net::curl {

namespace {

// A non-zero return makes libcurl abort the perform. An empty std::function converts to false, so
// it never cancels.
int OnConnectProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& cancelled = *static_cast<const std::function<bool()>*>(user);
    return cancelled && cancelled() ? 1 : 0;
}

}  // namespace

bool TlsConnection::Open(const std::string& host, uint16_t port, const std::string& caFile,
                         std::chrono::milliseconds timeout, const std::function<bool()>& cancelled) {
    Close();
    error_.clear();
    certificateRejected_ = false;
    GlobalInit();
    CURL* easy = curl_easy_init();
    if (!easy) {
        error_ = "libcurl could not start a connection";
        return false;
    }
    easy_ = easy;
    const std::string authority = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    const std::string url = "https://" + authority + ":" + std::to_string(port) + "/";
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // At least 1 ms, because 0 would select libcurl's default connect timeout.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max<int64_t>(timeout.count(), 1)));
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    // An empty proxy string turns proxies off, so no proxy from the environment is used.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnConnectProgress);
    // The callback receives the address of cancelled, which is only guaranteed for the duration of
    // Open.
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &cancelled);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    SetTrust(easy, caFile);

    const CURLcode code = curl_easy_perform(easy);
    // errorBuffer lives on this stack frame and cancelled may not outlive Open, so both hooks are
    // removed before returning.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, nullptr);
    curl_socket_t fd = CURL_SOCKET_BAD;
    // Success needs both a completed perform and an active socket that libcurl reports.
    if (code != CURLE_OK || curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &fd) != CURLE_OK || fd == CURL_SOCKET_BAD) {
        error_ = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
        certificateRejected_ = IsCertificateFailure(code);
        Close();
        return false;
    }
    fd_ = static_cast<int>(fd);
    return true;
}

bool TlsConnection::WaitFor(short events, std::chrono::milliseconds wait) {
    // The wait is clamped to 0 through 24 hours in milliseconds so it fits an int.
    // WaitForDescriptor returning 0 is taken as ready.
    return WaitForDescriptor(fd_, events, static_cast<int>(std::clamp<int64_t>(wait.count(), 0, 24 * 3600 * 1000))) ==
           0;
}

bool TlsConnection::Send(std::string_view bytes, std::chrono::milliseconds wait) {
    auto* easy = static_cast<CURL*>(easy_);
    if (!easy) return false;
    while (!bytes.empty()) {
        size_t sent = 0;
        // curl_easy_send may take only part of the bytes; the loop drops what was sent and repeats
        // until nothing is left. Each CURLE_AGAIN waits up to wait anew, so the total time can
        // exceed wait.
        const CURLcode code = curl_easy_send(easy, bytes.data(), bytes.size(), &sent);
        if (code == CURLE_AGAIN) {
            if (!WaitFor(POLLOUT, wait)) {
                error_ = "timed out sending";
                return false;
            }
            continue;
        }
        if (code != CURLE_OK) {
            error_ = curl_easy_strerror(code);
            return false;
        }
        bytes.remove_prefix(sent);
    }
    return true;
}

TlsConnection::Read TlsConnection::Receive(std::string& bytes, std::chrono::milliseconds wait) {
    bytes.clear();
    auto* easy = static_cast<CURL*>(easy_);
    if (!easy) return Read::Failed;
    char buffer[NetSocket::kReceiveBlock];
    size_t count = 0;
    // Bytes the TLS layer already holds come first; only then is the
    // socket waited for.
    CURLcode code = curl_easy_recv(easy, buffer, sizeof buffer, &count);
    if (code == CURLE_AGAIN) {
        if (!WaitFor(POLLIN, wait)) return Read::Nothing;
        // A second CURLE_AGAIN after the socket became readable (for example, a TLS record not yet
        // complete) is reported as Nothing, not as a failure.
        code = curl_easy_recv(easy, buffer, sizeof buffer, &count);
        if (code == CURLE_AGAIN) return Read::Nothing;
    }
    if (code != CURLE_OK) {
        error_ = curl_easy_strerror(code);
        return Read::Failed;
    }
    // CURLE_OK with zero bytes means the peer closed the connection.
    if (count == 0) return Read::Closed;
    bytes.assign(buffer, count);
    return Read::Data;
}

void TlsConnection::Close() {
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
    easy_ = nullptr;
    fd_ = -1;
}

}  // namespace net::curl
