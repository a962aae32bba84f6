// A small HTTP server on 127.0.0.1 for the request-routine tests: every
// request is recorded byte for byte and answered by a script of raw byte
// pieces, pauses and an optional close.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_net {

struct Request {
    std::string raw;          // request line, headers and body as received
    std::string requestLine;  // "GET /x HTTP/1.1"
    std::string method;
    std::string target;
    std::vector<std::string> headerLines;  // in order, without CR LF
    std::string body;
    // Value of the first header with this name (any letter case), or "".
    std::string Header(std::string_view name) const;
    int HeaderCount(std::string_view name) const;
};

struct Step {
    std::string bytes;
    std::chrono::milliseconds pauseBefore{0};
    // Sent this many times over; a reply without end sends until the
    // client goes away.
    size_t repeat = 1;
};

struct Reply {
    std::vector<Step> steps;
    bool close = false;  // close the connection after the steps
};

// A whole reply in one piece: status line, headers (each "Name: value"),
// Content-Length, then the body.
Reply SimpleReply(std::string statusLine, std::vector<std::string> headers = {}, std::string body = {});

class ScriptedServer {
public:
    using Handler = std::function<Reply(const Request&)>;
    explicit ScriptedServer(Handler handler);
    ~ScriptedServer();

    int port() const { return port_; }
    std::string Url(std::string_view path = "/") const;
    std::vector<Request> requests() const;

private:
    void AcceptLoop();
    void Serve(int fd);

    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::vector<std::thread> connections_;
};

}  // namespace testing_net
