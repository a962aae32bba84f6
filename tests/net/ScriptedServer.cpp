#include "ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace testing_net {

namespace {

// Header names are compared ignoring ASCII case.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Only spaces are trimmed, not tabs.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Waits up to timeoutMs for data; false when the peer is gone or stopping.
bool WaitReadable(int fd, const std::atomic<bool>& stop) {
    while (!stop) {
        pollfd p{fd, POLLIN, 0};
        // Polling in 50 ms slices means a set stop_ ends the wait within about that long; a poll
        // error returns false.
        const int rc = poll(&p, 1, 50);
        if (rc > 0) return true;
        if (rc < 0) return false;
    }
    return false;
}

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE, and short
        // writes loop over the remainder.
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

// Returns the trimmed value of the first header with a matching name, or "" when none matches,
// which cannot be told apart from an empty value.
std::string Request::Header(std::string_view name) const {
    for (const std::string& line : headerLines) {
        const size_t colon = line.find(':');
        if (colon != std::string::npos && EqualsNoCase(Trim(std::string_view(line).substr(0, colon)), name)) {
            return std::string(Trim(std::string_view(line).substr(colon + 1)));
        }
    }
    return {};
}

// Counts every matching header line, so a test can detect a duplicated header.
int Request::HeaderCount(std::string_view name) const {
    int count = 0;
    for (const std::string& line : headerLines) {
        const size_t colon = line.find(':');
        if (colon != std::string::npos && EqualsNoCase(Trim(std::string_view(line).substr(0, colon)), name)) ++count;
    }
    return count;
}

Reply SimpleReply(std::string statusLine, std::vector<std::string> headers, std::string body) {
    std::string bytes = statusLine + "\r\n";
    for (const std::string& h : headers) bytes += h + "\r\n";
    // Content-Length comes from the body, so "ok" gives "Content-Length: 2"; the reply is one step
    // and keeps the connection open.
    bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    return Reply{{Step{bytes, {}}}, false};
}

ScriptedServer::ScriptedServer(Handler handler) : handler_(std::move(handler)) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int yes = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The zeroed address leaves port 0, so the kernel picks the port.
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listenFd_, 16) != 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    socklen_t length = sizeof address;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The thread starts only after the socket is listening and port_ is set.
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

ScriptedServer::~ScriptedServer() {
    // stop_ is set before the joins so every loop can exit. The connections are joined after the
    // accept thread, which is the only one that adds to connections_.
    stop_ = true;
    acceptThread_.join();
    for (std::thread& t : connections_) t.join();
    close(listenFd_);
}

std::string ScriptedServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<Request> ScriptedServer::requests() const {
    // Returns a copy under the lock because connection threads append concurrently.
    std::lock_guard lock(mutex_);
    return requests_;
}

void ScriptedServer::AcceptLoop() {
    while (WaitReadable(listenFd_, stop_)) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept is skipped and waiting resumes.
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, fd] { Serve(fd); });
    }
}

void ScriptedServer::Serve(int fd) {
    std::string buffer;
    bool open = true;
    while (open) {
        // One request: the header block, then Content-Length bytes of body.
        size_t headerEnd;
        // Reads until the blank line that ends the headers; stop or end of stream closes the
        // connection without recording a partial request.
        while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            char chunk[4096];
            if (!WaitReadable(fd, stop_)) {
                close(fd);
                return;
            }
            const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                close(fd);
                return;
            }
            buffer.append(chunk, static_cast<size_t>(n));
        }
        Request request;
        const std::string head = buffer.substr(0, headerEnd);
        size_t lineStart = 0;
        // The loop runs while lineStart <= head.size(), so the last line, which has no CRLF, is
        // still read. The first line becomes the request line.
        for (size_t lineEnd; lineStart <= head.size(); lineStart = lineEnd + 2) {
            lineEnd = head.find("\r\n", lineStart);
            if (lineEnd == std::string::npos) lineEnd = head.size();
            std::string line = head.substr(lineStart, lineEnd - lineStart);
            if (request.requestLine.empty()) {
                request.requestLine = line;
            } else {
                request.headerLines.push_back(line);
            }
        }
        const size_t space = request.requestLine.find(' ');
        request.method = request.requestLine.substr(0, space);
        // The target is the text between the first and last spaces: "GET /a HTTP/1.1" gives "/a".
        request.target = request.requestLine.substr(space + 1, request.requestLine.rfind(' ') - space - 1);
        // Without Content-Length, strtoul reads "" as 0, so there is no body.
        const size_t bodyLength = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
        while (buffer.size() < headerEnd + 4 + bodyLength) {
            char chunk[4096];
            // A short body breaks out, and the request is still recorded with the bytes that came.
            if (!WaitReadable(fd, stop_)) break;
            const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            buffer.append(chunk, static_cast<size_t>(n));
        }
        // Bytes past this request stay in buffer, so a pipelined next request is read from them.
        const size_t total = std::min(buffer.size(), headerEnd + 4 + bodyLength);
        request.raw = buffer.substr(0, total);
        request.body = buffer.substr(headerEnd + 4, total - headerEnd - 4);
        buffer.erase(0, total);
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }

        // The handler runs outside the lock.
        const Reply reply = handler_(request);
        for (const Step& step : reply.steps) {
            // The pause sleeps in 10 ms steps so that stop_ can cut it short.
            if (step.pauseBefore.count() > 0) {
                const auto until = std::chrono::steady_clock::now() + step.pauseBefore;
                while (!stop_ && std::chrono::steady_clock::now() < until) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
            bool sent = true;
            // A step's bytes are sent repeat times; stop or a failed send ends the connection.
            for (size_t i = 0; i < step.repeat && sent; ++i) sent = !stop_ && SendAll(fd, step.bytes);
            if (!sent) {
                open = false;
                break;
            }
        }
        if (reply.close) open = false;
    }
    close(fd);
}

}  // namespace testing_net
