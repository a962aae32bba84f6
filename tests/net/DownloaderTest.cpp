// The resumable downloader against scripted servers on 127.0.0.1.
#include "net/DownloadReply.h"
#include "net/DownloadRequest.h"
#include "net/Downloader.h"

#include "net/HttpRequest.h"

#include "AllocationMeter.h"
#include "ScriptedServer.h"
#include "TlsRelay.h"

#include <sched.h>
#include <sys/mount.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_net::Reply;
using testing_net::Request;
using testing_net::ScriptedServer;
using testing_net::SimpleReply;
using testing_net::Step;

// Deterministic pseudo-random bytes from a fixed seed. Every call of the same size returns
// identical content, so a dropped or misplaced byte shows up in comparisons.
std::string Body(size_t size) {
    std::string body(size, '\0');
    uint32_t state = 12345;
    for (char& c : body) {
        state = state * 1103515245 + 12345;
        c = static_cast<char>(state >> 16);
    }
    return body;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The Range start a request asks for, or -1 without a Range line.
long RangeStart(const Request& request) {
    const std::string range = request.Header("Range");
    // Parses the number after '=', e.g. "bytes=1000-" gives 1000.
    return range.empty() ? -1 : std::stol(range.substr(range.find('=') + 1));
}

// A server that serves one file as a real one would: the whole file, or
// the asked-for tail as 206 with its Content-Range.
Reply ServeFile(const Request& request, const std::string& file) {
    const long start = RangeStart(request);
    if (start < 0) return SimpleReply("HTTP/1.1 200 OK", {}, file);
    // A start at or past the end is answered with 416 and the total size, as a real server would
    // answer a resume of a file that is already whole.
    if (static_cast<size_t>(start) >= file.size())
        return SimpleReply("HTTP/1.1 416 Range Not Satisfiable",
                           {"Content-Range: bytes */" + std::to_string(file.size())});
    // For a 1500-byte file and start 1000, the reply is "bytes 1000-1499/1500" with the last 500
    // bytes.
    return SimpleReply("HTTP/1.1 206 Partial Content",
                       {"Content-Range: bytes " + std::to_string(start) + "-" + std::to_string(file.size() - 1) + "/" +
                        std::to_string(file.size())},
                       file.substr(static_cast<size_t>(start)));
}

class Downloader : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the process id and the test name, so tests and concurrent runs
        // never share files. It is emptied both before and after each test.
        folder = fs::temp_directory_path() / ("zarvo-download-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        target = (folder / "song.mp3").string();
        // The tests expect the downloader to keep unfinished bytes under the target's name plus
        // ".tmp".
        partial = target + ".tmp";
    }
    void TearDown() override { fs::remove_all(folder); }

    int Download(const std::string& url, net::DownloadOptions options = {}) {
        return net::HttpDownloadToFile(socket, cancel, url, target, progress, options);
    }

    fs::path folder;
    std::string target;
    std::string partial;
    // One socket is reused by every Download call of a test; several tests check that its handle
    // is closed afterwards.
    NetSocket socket;
    bool cancel = false;
    net::DownloadProgress progress;
};

TEST_F(Downloader, FreshDownloadSendsOneWellFormedRequestAndReplacesTheTarget) {
    const std::string file = Body(50000);
    ScriptedServer server([&](const Request& r) { return ServeFile(r, file); });
    WriteFile(target, "older file");

    // The expected request line shows the space percent-encoded and the fragment removed.
    // flushSize 4096 makes the 50000-byte body reach the file in several flushes.
    EXPECT_EQ(Download(server.Url("/music/a b.mp3?id=7#part"), {.flushSize = 4096}), net::kDownloadDone);
    EXPECT_EQ(ReadFile(target), file);
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_EQ(progress.total, 50000);
    EXPECT_EQ(progress.received, 50000);
    EXPECT_EQ(socket.Handle(), NetSocket::kNoHandle);

    const std::vector<Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    EXPECT_EQ(requests[0].raw,
              "GET /music/a%20b.mp3?id=7 HTTP/1.1\r\n"
              "Accept: */*\r\n"
              "Accept-Language: zh-cn\r\n"
              "Host: " +
                  host +
                  "\r\n"
                  "Connection: close\r\n"
                  "\r\n");
}

TEST_F(Downloader, ResumeAsksForTheMissingTailAndAppendsIt) {
    const std::string file = Body(1500);
    ScriptedServer server([&](const Request& r) { return ServeFile(r, file); });
    WriteFile(partial, file.substr(0, 1000));

    // The cookie carries CR LF; the expectations below require those bytes to be dropped, so the
    // value cannot start a header line of its own.
    EXPECT_EQ(Download(server.Url("/f"), {.cookie = "a=1\r\nX-Injected: 1"}), net::kDownloadDone);
    EXPECT_EQ(ReadFile(target), file);
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_EQ(progress.total, 1500);

    const Request request = server.requests().at(0);
    EXPECT_EQ(request.Header("Range"), "bytes=1000-");
    EXPECT_EQ(request.Header("Cookie"), "a=1X-Injected: 1");
    EXPECT_EQ(request.HeaderCount("X-Injected"), 0);
    EXPECT_EQ(request.Header("Connection"), "close");
}

TEST_F(Downloader, ResumeAnsweredWithTheWholeFileStartsOver) {
    const std::string file = Body(3000);
    // The server ignores Range and answers 200, so the 1000 'z' bytes must not end up in front of
    // the file.
    ScriptedServer server([&](const Request&) { return SimpleReply("HTTP/1.1 200 OK", {}, file); });
    WriteFile(partial, std::string(1000, 'z'));

    EXPECT_EQ(Download(server.Url("/f")), net::kDownloadDone);
    EXPECT_EQ(ReadFile(target), file);
    EXPECT_EQ(progress.total, 3000);
}

TEST_F(Downloader, RangeThatDoesNotFitThePartialFileDiscardsIt) {
    const std::string file = Body(3000);
    ScriptedServer server([&](const Request&) {
        // Answers every request with a 206 from byte 0, which cannot continue a partial file of
        // 1000 bytes. The downloader must drop the partial file and leave the existing target
        // alone.
        return SimpleReply("HTTP/1.1 206 Partial Content", {"Content-Range: bytes 0-2999/3000"}, file);
    });
    WriteFile(partial, file.substr(0, 1000));
    WriteFile(target, "kept");

    EXPECT_EQ(Download(server.Url("/f")), net::kDownloadIncomplete);
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_EQ(ReadFile(target), "kept");
}

TEST_F(Downloader, PartialFileThatIsAlreadyWholeBecomesTheTarget) {
    const std::string file = Body(1000);
    ScriptedServer server([&](const Request& r) { return ServeFile(r, file); });
    // ServeFile answers Range 1000 with 416 and total 1000, which the downloader must take as
    // already complete.
    WriteFile(partial, file);
    EXPECT_EQ(Download(server.Url("/f")), net::kDownloadDone);
    EXPECT_EQ(ReadFile(target), file);

    // A partial file longer than the server's file cannot be continued.
    WriteFile(partial, file + "extra");
    // Range start 1005 against a total of 1000 is also a 416, but here the partial file is
    // discarded.
    EXPECT_EQ(Download(server.Url("/f")), net::kDownloadIncomplete);
    EXPECT_FALSE(fs::exists(partial));
}

TEST_F(Downloader, BodyCutShortKeepsThePartialFileForTheNextCall) {
    const std::string file = Body(20000);
    // Atomic because the handler runs on the server's thread. The first call is cut short; later
    // calls are served normally.
    std::atomic<int> calls{0};
    ScriptedServer server([&](const Request& r) {
        if (calls++ > 0) return ServeFile(r, file);
        // Announces the whole file, sends 12000 bytes, then hangs up.
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 20000\r\n\r\n";
        return Reply{{Step{head + file.substr(0, 12000), {}}}, true};
    });

    EXPECT_EQ(Download(server.Url("/f")), net::kDownloadIncomplete);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(ReadFile(partial), file.substr(0, 12000));
    EXPECT_EQ(progress.total, 20000);
    EXPECT_EQ(progress.received, 12000);

    EXPECT_EQ(Download(server.Url("/f")), net::kDownloadDone);
    EXPECT_EQ(ReadFile(target), file);
    // The second request resumes from the 12000 bytes kept.
    EXPECT_EQ(RangeStart(server.requests().at(1)), 12000);
}

TEST_F(Downloader, ErrorStatusLeavesEverythingAsItWas) {
    ScriptedServer server([](const Request&) { return SimpleReply("HTTP/1.1 404 Not Found", {}, "missing"); });
    WriteFile(partial, "partial");
    EXPECT_EQ(Download(server.Url("/f")), net::kDownloadBadReply);
    EXPECT_EQ(ReadFile(partial), "partial");
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(Downloader, FailuresSayWhatHappened) {
    ScriptedServer server([](const Request& r) {
        if (r.target == "/404") return SimpleReply("HTTP/1.1 404 Not Found", {}, "missing");
        if (r.target == "/451") return SimpleReply("HTTP/1.1 451 Unavailable For Legal Reasons");
        if (r.target == "/503") return SimpleReply("HTTP/1.1 503 Service Unavailable", {}, "busy");
        if (r.target == "/silent") return Reply{{}, true};
        if (r.target == "/head-only") return Reply{{Step{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n"}}, true};
        // The default branch, taken by "/cut": it announces 10 bytes, sends 3, then hangs up.
        return Reply{{Step{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"}}, true};
    });
    struct Case {
        const char* path;
        int result;
        const char* error;
        bool refused;
        bool cutShort;
    };
    // refused is set only for 404 and 451. "/head-only" ends Incomplete yet shares its message
    // with "/silent".
    const Case cases[] = {
        {"/404", net::kDownloadBadReply, "服务器拒绝提供此文件（HTTP 404）", true, false},
        {"/451", net::kDownloadBadReply, "服务器拒绝提供此文件（HTTP 451）", true, false},
        {"/503", net::kDownloadBadReply, "服务器出错（HTTP 503）", false, false},
        {"/silent", net::kDownloadBadReply, "服务器没有发送数据", false, false},
        {"/head-only", net::kDownloadIncomplete, "服务器没有发送数据", false, false},
        {"/cut", net::kDownloadIncomplete, "下载中断，文件不完整", false, true},
    };
    for (const Case& c : cases) {
        // Removing the partial file before each case keeps leftovers of one case from turning the
        // next into a resume.
        fs::remove(partial);
        EXPECT_EQ(Download(server.Url(c.path)), c.result) << c.path;
        EXPECT_EQ(progress.error, c.error) << c.path;
        EXPECT_EQ(progress.refused, c.refused) << c.path;
        EXPECT_EQ(progress.cutShort, c.cutShort) << c.path;
        EXPECT_FALSE(fs::exists(target)) << c.path;
    }
}

TEST_F(Downloader, BodiesPastTheCapStopThereAndLeaveNothing) {
    const std::string block(1 << 20, 'x');
    constexpr size_t kBlocks = 256;  // 256 MB, unless the client stops first
    ScriptedServer server([&](const Request& r) {
        // Each target streams 1 MB blocks. "/announced" declares 256 MB up front, "/twelve" 12 MB,
        // "/chunks" sends chunks of hex 100000 = 1048576 bytes, and any other path sends blocks
        // with no length until closed.
        if (r.target == "/announced")
            return Reply{
                {Step{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBlocks * block.size()) + "\r\n\r\n"},
                 Step{block, {}, kBlocks}},
                true};
        if (r.target == "/twelve")
            return Reply{{Step{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(12 * block.size()) + "\r\n\r\n"},
                          Step{block, {}, 12}},
                         true};
        if (r.target == "/chunks")
            return Reply{{Step{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"},
                          Step{"100000\r\n" + block + "\r\n", {}, kBlocks}},
                         true};
        return Reply{{Step{"HTTP/1.1 200 OK\r\n\r\n"}, Step{block, {}, kBlocks}}, true};
    });
    for (const char* path : {"/announced", "/chunks", "/endless"}) {
        // With a 4 MB cap, the announced body is refused as a bad reply. The others stop once the
        // cap is passed and end Incomplete.
        EXPECT_EQ(Download(server.Url(path), {.maxBytes = 4 << 20}),
                  path == std::string("/announced") ? net::kDownloadBadReply : net::kDownloadIncomplete)
            << path;
        EXPECT_EQ(progress.error, "文件超过大小上限") << path;
        EXPECT_LE(progress.received, 4 << 20) << path;
        EXPECT_FALSE(fs::exists(partial)) << path;
        EXPECT_FALSE(fs::exists(target)) << path;
    }
    // A body kept in memory stops at its own cap and never holds more than
    // one and a half times it while growing (doubling past the cap held
    // three); an announced body is held once. The server's copies of its
    // block count too.
    constexpr size_t kCap = net::DownloadOptions::kMaxMemoryBody;
    // Allowance for the server thread's own copies of the 1 MB block, which the process-wide meter
    // also counts.
    const size_t serverBytes = 4 * block.size();
    {
        alloctest::PeakMeter meter;
        // An empty target keeps the body in progress.data instead of a file.
        EXPECT_EQ(net::HttpDownloadToFile(socket, cancel, server.Url("/endless"), "", progress),
                  net::kDownloadIncomplete);
        EXPECT_LE(progress.data.size(), kCap);
        EXPECT_GE(meter.PeakBytes(), progress.data.size()) << "the meter sees the body held";
        EXPECT_LT(meter.PeakBytes(), kCap + kCap / 2 + serverBytes);
        std::cout << "in-memory download without a length: peak " << meter.PeakBytes() / 1024 << " KB\n";
    }
    std::string().swap(progress.data);  // a plain reset keeps the buffer
    {
        alloctest::PeakMeter meter;
        EXPECT_EQ(net::HttpDownloadToFile(socket, cancel, server.Url("/twelve"), "", progress), net::kDownloadDone);
        EXPECT_EQ(progress.data.size(), 12 * block.size());
        // With the length announced, the body is held once, plus the server's copies.
        EXPECT_LT(meter.PeakBytes(), 12 * block.size() + serverBytes);
        std::cout << "in-memory download of 12 MB announced: peak " << meter.PeakBytes() / 1024 << " KB\n";
    }
}

// A file system of 256 KB, private to this process: the download of a
// larger file fails for the full disk and says so.
TEST_F(Downloader, FullDiskSaysSo) {
    const fs::path small = folder / "small";
    fs::create_directories(small);
    // Moves into a new mount namespace and makes "/" private, so the 256 KB tmpfs mount stays
    // inside this process. Without the needed privileges the test is skipped.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    // A 1 MB body, four times the size of the file system.
    const std::string file = Body(1 << 20);
    ScriptedServer server([&](const Request& r) { return ServeFile(r, file); });
    // The fixture's partial field still names the old folder, so the check below builds the ".tmp"
    // path from the new target.
    target = (small / "song.mp3").string();
    EXPECT_EQ(Download(server.Url("/f")), net::kDownloadIncomplete);
    EXPECT_EQ(progress.error, "磁盘空间不足");
    EXPECT_FALSE(progress.cutShort);
    EXPECT_FALSE(fs::exists(target + ".tmp"));
    umount(small.c_str());
}

TEST_F(Downloader, CancelEndsTheTransferAndKeepsWhatCame) {
    const std::string file = Body(30000);
    ScriptedServer server([&](const Request&) {
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 30000\r\n\r\n";
        // The rest arrives only after 3 s, so the download is still waiting when the cancel comes.
        return Reply{{Step{head + file.substr(0, 1000), {}}, Step{file.substr(1000), 3s}}, true};
    });
    // The user cancels once the first piece has reached the partial file,
    // while the rest is still on its way.
    std::thread user([&] {
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (std::chrono::steady_clock::now() < deadline) {
            std::error_code ec;
            // Uses the error_code overload because the partial file may not exist yet, and a
            // failed size is not counted.
            if (fs::file_size(partial, ec) >= 1000 && !ec) break;
            std::this_thread::sleep_for(5ms);
        }
        // Written through atomic_ref because the downloader reads this plain bool on the test
        // thread while this thread sets it.
        std::atomic_ref<bool>(cancel).store(true);
    });
    const auto before = std::chrono::steady_clock::now();
    // flushSize 1000 makes the first piece reach the disk before the delayed rest arrives.
    EXPECT_EQ(Download(server.Url("/f"), {.flushSize = 1000}), net::kDownloadCancelled);
    user.join();
    // Finishing under 2900 ms shows the cancel ended the wait, not the arrival of the rest at 3 s.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2900ms);
    EXPECT_EQ(ReadFile(partial), file.substr(0, 1000));
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(Downloader, StalledReplyEndsAfterTheWait) {
    const std::string file = Body(5000);
    ScriptedServer server([&](const Request&) {
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n";
        // The second piece comes after 5 s, well past the 1 s wait.
        return Reply{{Step{head + file.substr(0, 100), {}}, Step{file.substr(100), 5s}}, true};
    });
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(Download(server.Url("/f"), {.waitSeconds = 1}), net::kDownloadIncomplete);
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_GE(took, 900ms);
    EXPECT_LT(took, 3s);
    EXPECT_EQ(ReadFile(partial), file.substr(0, 100));
}

TEST_F(Downloader, TricklingReplyEndsOnceBelowTheLowestAverageRate) {
    ScriptedServer server([&](const Request&) {
        Reply reply{{Step{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n"}}, true};
        // One byte every 100 ms is about 10 bytes/s, below the lowest rate of 100. Each gap is
        // shorter than the 5 s wait, so only the rate check can end the transfer, once the 1 s
        // grace is over.
        for (int i = 0; i < 100; ++i) reply.steps.push_back(Step{"x", 100ms});
        return reply;
    });
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(Download(server.Url("/f"), {.waitSeconds = 5, .minAverageRate = 100, .rateGraceSeconds = 1}),
              net::kDownloadIncomplete);
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_GE(took, 1s);
    EXPECT_LT(took, 2500ms);
    EXPECT_EQ(progress.error, "下载速度过低，已停止");
    EXPECT_TRUE(fs::exists(partial));
}

// https through a TLS relay whose certificate was made for the test: it is
// refused until the CA file names it, then a download cut short resumes.
TEST_F(Downloader, HttpsTrustsTheCaFileAndResumes) {
    const std::string file = Body(40000);
    std::atomic<int> calls{0};
    ScriptedServer server([&](const Request& r) {
        if (r.target == "/go") return SimpleReply("HTTP/1.1 302 Found", {"Location: " + r.Header("X-Next")});
        // The first file request is cut at 12000 bytes; later ones are served normally with Range.
        if (calls++ > 0) return ServeFile(r, file);
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 40000\r\n\r\n";
        return Reply{{Step{head + file.substr(0, 12000), {}}}, true};
    });
    testing_net::TlsRelay relay(server.port(), folder.string());
    if (!relay.ok()) GTEST_SKIP() << "no openssl program to make a certificate";

    // The CA file is process-wide. It starts empty, so the test certificate is untrusted, and it
    // is reset at the end so other tests are unaffected.
    net::SetHttpCaFile("");
    EXPECT_EQ(Download(relay.Url("/f")), net::kDownloadConnectFailed);
    EXPECT_NE(progress.error.find("服务器证书不受信任"), std::string::npos) << progress.error;
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_FALSE(fs::exists(target));
    // The certificate is refused during the handshake, so no request reaches the scripted server.
    EXPECT_TRUE(server.requests().empty());

    net::SetHttpCaFile(relay.certificate());
    EXPECT_EQ(Download(relay.Url("/f")), net::kDownloadIncomplete);
    EXPECT_EQ(ReadFile(partial), file.substr(0, 12000));
    // A plain address that redirects to the https one.
    const std::string redirect = relay.Url("/f");
    // A plain-http server whose only answer is a redirect to the https address.
    ScriptedServer plain([&](const Request&) { return SimpleReply("HTTP/1.1 302 Found", {"Location: " + redirect}); });
    EXPECT_EQ(Download(plain.Url("/go")), net::kDownloadDone);
    EXPECT_EQ(ReadFile(target), file);
    EXPECT_FALSE(fs::exists(partial));
    // at(0) was the request cut short. The resumed one, reached through the redirect, asks from
    // 12000.
    EXPECT_EQ(RangeStart(server.requests().at(1)), 12000);
    net::SetHttpCaFile("");
}

// Replies whose bytes are framed in other ways than one piece with a length.
TEST_F(Downloader, ReplyFramings) {
    const std::string file = Body(9000);
    const std::string longLine = "X-Long: " + std::string(100000, 'v') + "\r\n";
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool close;
        int result;
        std::string stored;  // the target's bytes after a 0, the partial file's otherwise
    };
    // In the chunked case the size lines are hex: 1F40 = 8000 and 3e8 = 1000, with a chunk
    // extension and a trailer to skip. "Broken size line" keeps the one good chunk "abcd".
    const Case cases[] = {
        {"head in pieces with a long line",
         {Step{"HTTP/1.1 200 OK\r\nContent-Le"}, Step{"ngth: 9000\r\n" + longLine, 50ms}, Step{"\r\n" + file, 50ms}},
         false,
         net::kDownloadDone,
         file},
        {"interim head first",
         {Step{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 9000\r\n\r\n" + file}},
         false,
         net::kDownloadDone,
         file},
        {"bytes past the length are dropped",
         {Step{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n" + file}},
         false,
         net::kDownloadDone,
         file.substr(0, 10)},
        {"no length, ended by the close", {Step{"HTTP/1.0 200 OK\r\n\r\n" + file}}, true, net::kDownloadDone, file},
        {"chunked",
         {Step{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1F40;x=y\r\n" + file.substr(0, 8000)},
          Step{"\r\n3e8\r\n" + file.substr(8000) + "\r\n0\r\nX-Trailer: 1\r\n\r\n", 20ms}},
         false,
         net::kDownloadDone,
         file},
        {"chunked, cut before the last chunk",
         {Step{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n" + file.substr(0, 16) + "\r\n"}},
         true,
         net::kDownloadIncomplete,
         file.substr(0, 16)},
        {"chunked with a broken size line",
         {Step{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\nzz\r\n"}},
         true,
         net::kDownloadIncomplete,
         "abcd"},
        {"status line of another protocol", {Step{"ICY 200 OK\r\n\r\n" + file}}, true, net::kDownloadBadReply, ""},
        {"disagreeing lengths",
         {Step{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nabcdef"}},
         true,
         net::kDownloadBadReply,
         ""},
        {"compressed transfer coding",
         {Step{"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n"}},
         true,
         net::kDownloadBadReply,
         ""},
        {"closed before any head", {}, true, net::kDownloadBadReply, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own server. With close false the server does not hang up, so the
        // downloader must end the body from its length or chunk framing alone.
        ScriptedServer server([&](const Request&) { return Reply{c.steps, c.close}; });
        fs::remove(target);
        fs::remove(partial);
        EXPECT_EQ(Download(server.Url("/f")), c.result);
        if (c.result == net::kDownloadDone) {
            EXPECT_EQ(ReadFile(target), c.stored);
            EXPECT_EQ(progress.total, static_cast<int64_t>(c.stored.size()));
            EXPECT_FALSE(fs::exists(partial));
        } else {
            EXPECT_FALSE(fs::exists(target));
            // A missing partial file compares as empty.
            EXPECT_EQ(fs::exists(partial) ? ReadFile(partial) : "", c.stored);
        }
    }
}

TEST_F(Downloader, RedirectsAreFollowedAFewTimes) {
    const std::string file = Body(700);
    ScriptedServer server([&](const Request& r) {
        // The relative Location "next?x=1" resolves against "/start" to "/next?x=1".
        if (r.target == "/start") return SimpleReply("HTTP/1.1 302 Found", {"Location: next?x=1"});
        if (r.target == "/next?x=1") return SimpleReply("HTTP/1.1 301 Moved", {"Location: /real/file.mp3"});
        if (r.target == "/loop") return SimpleReply("HTTP/1.1 307 Again", {"Location: /loop"});
        return ServeFile(r, file);
    });
    EXPECT_EQ(Download(server.Url("/start")), net::kDownloadDone);
    EXPECT_EQ(ReadFile(target), file);
    EXPECT_EQ(server.requests().back().target, "/real/file.mp3");

    EXPECT_EQ(Download(server.Url("/loop"), {.maxRedirects = 3}), net::kDownloadBadReply);
    // The first download made three requests (/start, /next?x=1, /real/file.mp3). "/loop" made
    // four: the first request plus three redirects before giving up.
    EXPECT_EQ(server.requests().size(), 3u + 4u);
}

TEST_F(Downloader, MemorySizeOnlyAndFreeName) {
    const std::string file = Body(4000);
    ScriptedServer server([&](const Request& r) { return ServeFile(r, file); });

    // "" keeps the body in memory and never looks at a ".tmp" file.
    WriteFile(".tmp", "not ours");
    EXPECT_EQ(net::HttpDownloadToFile(socket, cancel, server.Url("/f"), "", progress), net::kDownloadDone);
    EXPECT_EQ(progress.data, file);
    EXPECT_EQ(RangeStart(server.requests().back()), -1);
    fs::remove(".tmp");

    // sizeOnly reports the total without writing either file.
    EXPECT_EQ(Download(server.Url("/f"), {.sizeOnly = true}), net::kDownloadDone);
    EXPECT_EQ(progress.total, 4000);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(partial));

    // Free names stay beside the target, even under a folder with a dot.
    fs::create_directories(folder / "a.b");
    target = (folder / "a.b" / "song").string();
    WriteFile(target, "first");
    WriteFile(target + "(1)", "second");
    // "song" and "song(1)" are both taken, so the body goes to "song(2)".
    EXPECT_EQ(Download(server.Url("/f"), {.freeName = true}), net::kDownloadDone);
    EXPECT_EQ(ReadFile(folder / "a.b" / "song(2)"), file);
    EXPECT_EQ(ReadFile(target), "first");
    target = (folder / "a.b" / "x.mp3").string();
    WriteFile(target, "x");
    // The number goes before the extension, and the dot in the folder "a.b" is not taken for one.
    EXPECT_EQ(Download(server.Url("/f"), {.freeName = true}), net::kDownloadDone);
    EXPECT_EQ(ReadFile(folder / "a.b" / "x(1).mp3"), file);
}

// An IPv6 literal in the URL: served by a NetSocket listening on ::1.
TEST_F(Downloader, Ipv6Literal) {
    NetSocket listener;
    if (!listener.Create() || !listener.Bind(0, "::1") || !listener.Listen()) GTEST_SKIP() << "no IPv6 loopback here";
    std::string ip;
    uint16_t port = 0;
    ASSERT_TRUE(listener.LocalAddress(ip, port));
    std::string request;
    std::thread server([&] {
        NetSocket connection;
        if (!listener.Accept(connection)) return;
        std::string piece;
        while (request.find("\r\n\r\n") == std::string::npos && connection.Receive(piece, 5)) request += piece;
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nsix6");
    });
    EXPECT_EQ(Download("http://[::1]:" + std::to_string(port) + "/v6"), net::kDownloadDone);
    server.join();
    EXPECT_EQ(ReadFile(target), "six6");
    // The Host header keeps the brackets around the IPv6 address, plus the port.
    EXPECT_NE(request.find("Host: [::1]:" + std::to_string(port) + "\r\n"), std::string::npos);
}

TEST_F(Downloader, EarlyFailures) {
    // The https address uses the default port 443 on loopback; port 0 is rejected, as in the Split
    // cases.
    EXPECT_EQ(Download("https://127.0.0.1/f"), net::kDownloadConnectFailed);
    EXPECT_EQ(Download("http://127.0.0.1:0/f"), net::kDownloadConnectFailed);
    NetSocket listener;
    ASSERT_TRUE(listener.Create());
    ASSERT_TRUE(listener.Bind(0, "127.0.0.1"));
    std::string ip;
    uint16_t port = 0;
    ASSERT_TRUE(listener.LocalAddress(ip, port));
    // Closing the bound, never-listening socket leaves a port whose connections are refused.
    listener.Close();
    WriteFile(partial, "kept");
    EXPECT_EQ(Download("http://127.0.0.1:" + std::to_string(port) + "/f"), net::kDownloadConnectFailed);
    EXPECT_EQ(ReadFile(partial), "kept");
    EXPECT_EQ(socket.Handle(), NetSocket::kNoHandle);
}

TEST(DownloadUrl, Split) {
    struct Case {
        const char* url;
        bool ok;
        const char* host = "";
        int port = 0;
        const char* hostHeader = "";
        const char* path = "";
    };
    // Scheme and host are lower-cased, and the Host header leaves out a default port. The fragment
    // is dropped; UTF-8, spaces and CR LF in the path are percent-encoded. The URL is rejected for
    // another scheme, an empty host, a port above 65535, a non-digit or zero port, or CR LF in the
    // host.
    const Case cases[] = {
        {"http://music.example:8080/a/b.mp3?x=1&y=2", true, "music.example", 8080, "music.example:8080",
         "/a/b.mp3?x=1&y=2"},
        {"http://music.example/a.mp3", true, "music.example", 80, "music.example", "/a.mp3"},
        {"HTTP://Music.Example", true, "music.example", 80, "music.example", "/"},
        {"http://h?q=1#frag", true, "h", 80, "h", "/?q=1"},
        {"http://h/歌 曲.mp3", true, "h", 80, "h", "/%E6%AD%8C%20%E6%9B%B2.mp3"},
        {"http://h/a\r\nX: y", true, "h", 80, "h", "/a%0D%0AX:%20y"},
        {"http://[::1]:81/x", true, "::1", 81, "[::1]:81", "/x"},
        {"https://h/x", true, "h", 443, "h", "/x"},
        {"https://h:8443/x", true, "h", 8443, "h:8443", "/x"},
        {"ftp://h/x", false},
        {"http:///x", false},
        {"http://h:99999/x", false},
        {"http://h:8o/x", false},
        {"http://h:0/x", false},
        {"http://h\r\nX:1/x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        net::DownloadAddress address;
        ASSERT_EQ(net::SplitDownloadUrl(c.url, address), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(address.host, c.host);
        EXPECT_EQ(address.port, c.port);
        EXPECT_EQ(address.hostHeader, c.hostHeader);
        EXPECT_EQ(address.path, c.path);
    }
}

TEST(DownloadUrl, Redirects) {
    const char* base = "http://h:81/dir/file.mp3?q=1";
    // An absolute URL replaces the base, "//" keeps the base's scheme, "/" keeps host and port, a
    // bare name replaces the last path segment, and "?" replaces only the query. Fragments are
    // dropped and surrounding spaces trimmed.
    const std::pair<const char*, const char*> cases[] = {
        {"http://other/x", "http://other/x"},
        {"//other/y#f", "http://other/y"},
        {"/root", "http://h:81/root"},
        {"sibling.mp3", "http://h:81/dir/sibling.mp3"},
        {"?q=2", "http://h:81/dir/file.mp3?q=2"},
        {" https://secure/z ", "https://secure/z"},
    };
    for (const auto& [location, expected] : cases)
        EXPECT_EQ(net::ResolveRedirect(base, location), expected) << location;
}

TEST(ChunkedBody, DecodesWhateverThePieces) {
    const std::string wire = "5;ext=1\r\nhello\r\n6\r\n world\r\n0\r\nTrailer: x\r\n\r\nignored";
    net::ChunkedBody chunks;
    std::string out;
    // Fed one byte at a time, so each state must carry over between Feed calls; bytes after the
    // final chunk's trailer are ignored.
    for (const char c : wire) ASSERT_TRUE(chunks.Feed(std::string_view(&c, 1), out));
    EXPECT_TRUE(chunks.Done());
    EXPECT_EQ(out, "hello world");

    // A non-hex size, data not followed by CR LF, and 17 hex digits, which exceed 64 bits.
    for (const char* broken : {"g\r\n", "5\r\nhelloXX", "fffffffffffffffff\r\n"}) {
        net::ChunkedBody bad;
        std::string ignored;
        EXPECT_FALSE(bad.Feed(broken, ignored)) << broken;
    }
    net::ChunkedBody endless;
    std::string ignored;
    // A size line of 10000 digits is rejected instead of being read without end.
    EXPECT_FALSE(endless.Feed(std::string(10000, '1'), ignored));
}

}  // namespace
