// Timings of the online foundation against their budgets:
//   JSON parse and path walk of a 2 MB search reply   <= 50 ms
//   the lyric pattern over a 1 MB lyric reply         <= 20 ms
//   a 150,000-line lyric reply into LRC text          <= 200 ms
//   a 100 MB download over loopback through the transfer core
//     within 1.5 x the time of `curl -o` on the same URL
// Prints one line per measurement; exits 1 when a budget is missed.
#include "net/JsonObject.h"
#include "net/RegexObject.h"
#include "net/curl/Transfer.h"
#include "online/NetEaseLookups.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Returns the fastest of the runs in milliseconds, so a single slow run caused by scheduling does
// not count. With runs of 0 it returns 1e30, which Report would mark OVER.
double BestMs(int runs, const std::function<void()>& work) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

// A time equal to the budget passes. main ANDs each result into its overall ok.
bool Report(const char* what, double ms, double budgetMs) {
    const bool ok = ms <= budgetMs;
    std::printf("%-44s %9.2f ms  (budget %.2f ms) %s\n", what, ms, budgetMs, ok ? "ok" : "OVER");
    return ok;
}

// Appends song objects until the size reaches the target, so the text overshoots by up to one
// object plus the closing part. Artist names cycle over 97 values and album names over 31, and
// every name carries non-ASCII UTF-8 text.
std::string SearchReply(size_t targetBytes) {
    std::string json = R"({"result":{"songs":[)";
    for (int i = 0; json.size() < targetBytes; ++i) {
        if (i > 0) json += ',';
        json += R"({"name":"歌曲名称 )" + std::to_string(i) + R"(","id":)" + std::to_string(100000 + i) +
                R"(,"artists":[{"name":"歌手 )" + std::to_string(i % 97) + R"(","id":)" + std::to_string(i) +
                R"(}],"album":{"name":"专辑 )" + std::to_string(i % 31) + R"(","picUrl":"http://p.example/)" +
                std::to_string(i) + R"(.jpg"},"duration":)" + std::to_string(200000 + i) +
                R"(,"mvid":0,"fee":8,"alias":[]})";
    }
    return json + R"(],"songCount":1},"code":200})";
}

// Builds the lyric as one JSON string value, so its line ends are the two characters backslash and
// n. Quotes are escaped as \" so the JSON stays valid. The stamp is minutes i/6000%100, seconds
// i/100%60 and hundredths i%100. For example, i = 6123 gives [01:01.23].
std::string LyricReply(size_t targetBytes) {
    std::string json = R"({"sgc":false,"lrc":{"version":3,"lyric":")";
    for (int i = 0; json.size() < targetBytes; ++i) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "[%02d:%02d.%02d]", i / 6000 % 100, i / 100 % 60, i % 100);
        json += stamp;
        json += "这是一行歌词 line of lyric text \\\"quoted\\\" ";
        json += std::to_string(i);
        json += "\\n";
    }
    return json + R"("},"code":200})";
}

// Serves one fixed body to every connection, from memory.
class BodyServer {
public:
    // Binds to loopback with port 0, so the kernel picks a free port, and getsockname reads that
    // port back. port_ is set before the thread starts, so Url() is usable as soon as the
    // constructor returns.
    explicit BodyServer(size_t bytes) : body_(bytes, 'z') {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 8);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    // Run sees stop_ within one 50 ms poll, or after the connection it is serving. The join comes
    // before close so that the thread never uses a closed descriptor.
    ~BodyServer() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/big.bin"; }
    size_t size() const { return body_.size(); }

private:
    // Serves connections one at a time. It reads until the blank line that ends the headers,
    // ignores the request itself, and sends the body in chunks of at most 1 MiB. The Connection:
    // close header together with the close call marks the end for the client.
    void Run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 50 ms timeout makes the loop check stop_ at least that often while idle.
            if (poll(&p, 1, 50) <= 0) continue;
            const int client = accept(fd_, nullptr, nullptr);
            if (client < 0) continue;
            char request[8192];
            std::string head;
            // The read stops at the end of the headers, when the peer closes, or on an error.
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = recv(client, request, sizeof request, 0);
                if (n <= 0) break;
                head.append(request, static_cast<size_t>(n));
            }
            const std::string header =
                "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n";
            send(client, header.data(), header.size(), MSG_NOSIGNAL);
            // send may take fewer bytes than offered, so at advances only by what was accepted.
            for (size_t at = 0; at < body_.size();) {
                const ssize_t n =
                    send(client, body_.data() + at, std::min<size_t>(body_.size() - at, 1 << 20), MSG_NOSIGNAL);
                if (n <= 0) break;
                at += static_cast<size_t>(n);
            }
            close(client);
        }
    }

    std::string body_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

int main() {
    bool ok = true;

    const std::string search = SearchReply(2 * 1024 * 1024);
    // The lengths are summed and printed at the end, so the work cannot be dropped as unused.
    size_t names = 0;
    // Parse and walk are timed; freeing the document afterwards is not part
    // of the budget and is reported on its own.
    double jsonMs = 1e30;
    double freeMs = 1e30;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        auto doc = std::make_unique<net::JsonObject>();
        doc->Parse(search);
        {
            // The inner block ends before the walked timestamp, so destroying these views is
            // counted in the parse-and-walk time.
            const net::JsonObject songs = doc->GetObject("result.songs");
            const int count = songs.Count();
            for (int k = 0; k < count; ++k) {
                const net::JsonObject song = songs.GetArrayItemObject(k);
                names += song.GetJson("name").size() + song.GetJson("id").size();
                // A second lookup from the root by path, for example "result.songs[3].artists[0]",
                // times path parsing with indices alongside item access.
                names += doc->GetObject("result.songs[" + std::to_string(k) + "].artists[0]").GetJson("name").size();
            }
        }
        const auto walked = Clock::now();
        // Freeing the document falls between walked and the next clock reading, so it lands in
        // freeMs only.
        doc.reset();
        jsonMs = std::min(jsonMs, std::chrono::duration<double, std::milli>(walked - start).count());
        freeMs = std::min(freeMs, std::chrono::duration<double, std::milli>(Clock::now() - walked).count());
    }
    ok &= Report("JSON parse + walk, 2 MB search reply", jsonMs, 50);
    std::printf("%-44s %9.2f ms\n", "  (freeing the document afterwards)", freeMs);

    const std::string lyric = LyricReply(1024 * 1024);
    size_t lines = 0;
    const double regexMs = BestMs(5, [&] {
        net::RegexObject re;
        // The pattern matches from '[' lazily up to the first backslash-n pair, which is one
        // stamped line of the escaped lyric. The matches are then joined with CRLF.
        re.Execute(R"(\[(.*?)\\n)", lyric);
        std::string out;
        for (int i = 1; i <= re.MatchCount(); ++i) {
            out += re.GetMatch(i);
            out += "\r\n";
        }
        lines += out.size();
    });
    ok &= Report("lyric pattern, 1 MB lyric reply", regexMs, 20);

    std::string longLyric = R"({"lrc":{"version":3,"lyric":")";
    // Every line carries the same stamp [00:01.00] and a numbered text ending in an escaped \n.
    for (int i = 0; i < 150000; ++i) longLyric += "[00:01.00]第" + std::to_string(i) + "行\\n";
    longLyric += R"("},"klyric":{"version":0},"code":200})";
    const double lrcMs = BestMs(3, [&] { lines += online::LrcFromLyricReply(longLyric).size(); });
    ok &= Report("LRC text of a 150,000-line lyric reply", lrcMs, 200);

    BodyServer server(100u * 1024 * 1024);
    net::curl::TransferRequest request;
    request.url = server.Url();
    request.headers = {"Accept: */*"};
    // SIZE_MAX leaves the body size uncapped for the 104,857,600-byte reply.
    request.maxBody = SIZE_MAX;
    size_t received = 0;
    // received keeps the body size of the last run only.
    const double coreMs = BestMs(3, [&] { received = net::curl::RunTransfer(request).body.size(); });
    const std::string file = "/tmp/zarvo-bench-" + std::to_string(getpid()) + ".bin";
    // Runs through the shell and writes to a file, so curl's time includes the shell, curl's
    // start-up and the disk writes.
    const std::string command = "curl -s -o " + file + " " + server.Url();
    const double curlMs = BestMs(3, [&] {
        if (std::system(command.c_str()) != 0) std::printf("curl failed\n");
    });
    std::remove(file.c_str());
    if (received != server.size()) {
        std::printf("download incomplete: %zu of %zu bytes\n", received, server.size());
        ok = false;
    }
    std::printf("%-44s %9.2f ms\n", "curl -o, 100 MB over loopback", curlMs);
    // The budget is 1.5 times curl's best time. For example, curl at 80 ms allows the core 120 ms.
    ok &= Report("transfer core, 100 MB over loopback", coreMs, curlMs * 1.5);

    std::printf("(checksums %zu %zu)\n", names, lines);
    // Exits 1 when any budget is missed or the download came up short.
    return ok ? 0 : 1;
}
