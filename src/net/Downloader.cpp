#include "net/Downloader.h"

#include "base/Log.h"
#include "base/Threads.h"
#include "net/DownloadReply.h"
#include "net/DownloadRequest.h"
#include "net/HttpRequest.h"
#include "net/curl/TlsConnection.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>

namespace net {

namespace {

// A reply head longer than this is not a reply we can use.
constexpr size_t kLongestHead = 1 << 20;
// While waiting for the next piece, the cancel flag is looked at this often.
constexpr int kCancelCheckMilliseconds = 100;
constexpr int kFreeNameTries = 100;

// Why a download failed, in the user's words.
constexpr const char* kNoConnectionText = "无法连接服务器";
constexpr const char* kSendFailedText = "请求发送失败";
constexpr const char* kNoDataText = "服务器没有发送数据";
constexpr const char* kUnreadableText = "服务器的回复无法识别";
constexpr const char* kCutShortText = "下载中断，文件不完整";
constexpr const char* kTooManyRedirectsText = "重定向次数过多";
constexpr const char* kRangeMismatchText = "服务器返回的数据与已下载的部分不符";
constexpr const char* kDiskFullText = "磁盘空间不足";
constexpr const char* kWriteFailedText = "无法写入文件";
constexpr const char* kTooLargeText = "文件超过大小上限";

using Clock = std::chrono::steady_clock;

bool CancelRequested(bool& cancel) { return std::atomic_ref<bool>(cancel).load() || base::StopRequested(); }

enum class Piece { Data, Closed, Failed, Nothing, Cancelled, TimedOut };

// The connection of one request: the caller's socket for http, a TLS
// connection for https.
class Connection {
public:
    explicit Connection(NetSocket& socket) : socket_(socket) {}
    ~Connection() { Close(); }

    // 0 when connected, otherwise the result code (error says more).
    int Open(const DownloadAddress& address, bool& cancel, int waitSeconds, std::string& error) {
        secure_ = address.secure;
        if (secure_) {
            if (tls_.Open(address.host, address.port, HttpCaFile(), std::chrono::seconds(std::max(waitSeconds, 1)),
                          [&cancel] { return CancelRequested(cancel); }))
                return kDownloadDone;
            if (CancelRequested(cancel)) return kDownloadCancelled;
            error = tls_.CertificateRejected() ? "服务器证书不受信任（" + tls_.Error() + "）"
                                               : "安全连接失败（" + tls_.Error() + "）";
            return kDownloadConnectFailed;
        }
        if (!socket_.Create()) return kDownloadCreateFailed;
        if (!socket_.Bind(0)) return kDownloadBindFailed;
        if (!socket_.Connect(address.host, address.port)) return kDownloadConnectFailed;
        return kDownloadDone;
    }

    bool Send(std::string_view bytes, int waitSeconds) {
        return secure_ ? tls_.Send(bytes, std::chrono::seconds(std::max(waitSeconds, 0)))
                       : socket_.Send(bytes, waitSeconds);
    }

    // What arrives within milliseconds.
    Piece Receive(std::string& bytes, int milliseconds) {
        if (secure_) {
            switch (tls_.Receive(bytes, std::chrono::milliseconds(milliseconds))) {
                case curl::TlsConnection::Read::Data:
                    return Piece::Data;
                case curl::TlsConnection::Read::Closed:
                    return Piece::Closed;
                case curl::TlsConnection::Read::Nothing:
                    return Piece::Nothing;
                case curl::TlsConnection::Read::Failed:
                    return Piece::Failed;
            }
        }
        if (!socket_.WaitReadable(milliseconds))
            return socket_.LastError() == ETIMEDOUT ? Piece::Nothing : Piece::Failed;
        if (socket_.Receive(bytes, 0)) return Piece::Data;
        return socket_.PeerClosed() ? Piece::Closed : Piece::Failed;
    }

    void Close() {
        tls_.Close();
        socket_.Close();
    }

private:
    NetSocket& socket_;
    curl::TlsConnection tls_;
    bool secure_ = false;
};

// The next piece of the reply before deadline; the wait is cut short by
// the cancel flag.
Piece NextPiece(Connection& connection, bool& cancel, Clock::time_point deadline, std::string& bytes) {
    for (;;) {
        if (CancelRequested(cancel)) return Piece::Cancelled;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return Piece::TimedOut;
        const Piece got =
            connection.Receive(bytes, static_cast<int>(std::min<long long>(left, kCancelCheckMilliseconds)));
        if (got != Piece::Nothing) return got;
    }
}

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// Size of a regular file; nothing for a missing path, -1 for anything that
// is not a plain file (a folder, a link), which is never written through.
std::optional<int64_t> PartialFileSize(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return std::nullopt;
    return S_ISREG(info.st_mode) ? static_cast<int64_t>(info.st_size) : -1;
}

// "name(n).ext" beside the target: n goes before the file name's last
// extension, or at its end when it has none.
std::optional<std::string> FreeName(const std::string& target) {
    const size_t nameStart = target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1;
    size_t dot = target.rfind('.');
    if (dot == std::string::npos || dot <= nameStart) dot = target.size();
    for (int n = 1; n <= kFreeNameTries; ++n) {
        std::string candidate = target.substr(0, dot) + "(" + std::to_string(n) + ")" + target.substr(dot);
        if (!Exists(candidate)) return candidate;
    }
    return std::nullopt;
}

// The partial file, held with an exclusive lock so that two downloads of
// one target do not write into each other.
class PartialFile {
public:
    ~PartialFile() {
        if (fd_ >= 0) close(fd_);
    }

    // Opens for appending at offset (the size the file must have); with
    // restart the file is emptied first.
    bool Open(const std::string& path, bool restart, int64_t offset) {
        fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd_ < 0) return Failed(errno);
        if (flock(fd_, LOCK_EX | LOCK_NB) != 0) return false;
        if (restart && ftruncate(fd_, 0) != 0) return false;
        struct stat info {};
        return fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == offset &&
               lseek(fd_, 0, SEEK_END) == offset;
    }

    bool Append(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written = write(fd_, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return Failed(written == 0 ? ENOSPC : errno);
            bytes.remove_prefix(static_cast<size_t>(written));
        }
        return true;
    }

    // Flushed to the disk before it may replace the target.
    bool Close(bool sync) {
        const bool synced = !sync || fdatasync(fd_) == 0 || Failed(errno);
        const bool closed = close(fd_) == 0 || Failed(errno);
        fd_ = -1;
        return synced && closed;
    }

    // What went wrong with the last write, for the user.
    const char* ErrorText() const { return error_ == ENOSPC || error_ == EDQUOT ? kDiskFullText : kWriteFailedText; }

private:
    bool Failed(int error) {
        error_ = error;
        return false;
    }
    int fd_ = -1;
    int error_ = 0;
};

// Where the body of a success reply goes.
struct BodyPlan {
    int64_t start = 0;              // file offset of the body's first byte
    bool restart = false;           // the partial file is emptied first
    std::optional<int64_t> length;  // body bytes announced; none for chunked or close-delimited bodies
    std::optional<int64_t> total;   // size of the whole file, when known
};

struct Transfer {
    Connection& connection;
    bool& cancel;
    const DownloadOptions& options;
    DownloadProgress& progress;
    const std::string& target;
    const std::string& partialPath;
    bool inMemory;
    Clock::time_point started = Clock::now();
    int64_t bytesThisCall = 0;  // body bytes received by this call

    int Run(std::string_view url);
    // Keeps the first reason given for a failure.
    int Fail(int code, std::string_view why) {
        if (progress.error.empty()) progress.error = why;
        return code;
    }
    int FailStatus(int status);
    Piece Next(std::string& bytes);
    int64_t MaxBytes() const {
        return inMemory ? std::min(options.maxBytes, DownloadOptions::kMaxMemoryBody) : options.maxBytes;
    }
    int ReceiveBody(const ReplyHead& head, const BodyPlan& plan, std::string firstBytes);
    int Finish(int64_t size);
};

// The next piece within the wait for data, and in time to keep up the
// lowest average rate.
Piece Transfer::Next(std::string& bytes) {
    const auto waitFor = std::chrono::seconds(std::clamp(options.waitSeconds, 0, 24 * 3600));
    Clock::time_point deadline = Clock::now() + waitFor;
    bool rateBound = false;  // the average rate, not the wait, sets the deadline
    if (options.minAverageRate > 0) {
        const Clock::time_point rateDeadline = started + std::chrono::seconds(std::max(options.rateGraceSeconds, 0)) +
                                               std::chrono::milliseconds(bytesThisCall * 1000 / options.minAverageRate);
        rateBound = rateDeadline < deadline;
        deadline = std::min(deadline, rateDeadline);
    }
    const Piece got = NextPiece(connection, cancel, deadline, bytes);
    if (got == Piece::TimedOut)
        progress.error = rateBound ? "下载速度过低，已停止" : std::to_string(options.waitSeconds) + "秒内没有收到数据";
    return got;
}

int Transfer::Finish(int64_t size) {
    progress.total = progress.received = size;
    if (std::rename(partialPath.c_str(), target.c_str()) != 0) {
        std::remove(partialPath.c_str());
        return Fail(kDownloadIncomplete, kWriteFailedText);
    }
    return kDownloadDone;
}

// A reply that is not a success: a 4xx status is the server refusing the
// file, a 5xx one the server failing.
int Transfer::FailStatus(int status) {
    const std::string code = "（HTTP " + std::to_string(status) + "）";
    if (status >= 400 && status < 500 && status != 408 && status != 429) {
        progress.refused = true;
        return Fail(kDownloadBadReply, "服务器拒绝提供此文件" + code);
    }
    if (status >= 500) return Fail(kDownloadBadReply, "服务器出错" + code);
    return Fail(kDownloadBadReply, kUnreadableText + code);
}

int Transfer::Run(std::string_view firstUrl) {
    std::string url(firstUrl);
    for (int hop = 0;; ++hop) {
        DownloadAddress address;
        if (!SplitDownloadUrl(url, address)) return Fail(kDownloadConnectFailed, "下载地址无效");
        std::optional<int64_t> resumeFrom;
        if (!inMemory) {
            resumeFrom = PartialFileSize(partialPath);
            if (resumeFrom && *resumeFrom < 0) return kDownloadIncomplete;
        }

        if (const int opened = connection.Open(address, cancel, options.waitSeconds, progress.error))
            return opened == kDownloadCancelled ? opened : Fail(opened, kNoConnectionText);
        if (!connection.Send(BuildDownloadRequest(address, resumeFrom, options.cookie), options.waitSeconds))
            return Fail(kDownloadSendFailed, kSendFailedText);

        // The head may come in several pieces; whatever follows it is body.
        // Interim "1xx" heads are passed over.
        std::string bytes;
        ReplyHead head;
        do {
            size_t headEnd;
            while ((headEnd = FindReplyHeadEnd(bytes)) == std::string::npos) {
                if (bytes.size() > kLongestHead) return Fail(kDownloadBadReply, kUnreadableText);
                std::string piece;
                const Piece got = Next(piece);
                if (got == Piece::Cancelled) return kDownloadCancelled;
                if (got != Piece::Data) return Fail(kDownloadBadReply, bytes.empty() ? kNoDataText : kUnreadableText);
                bytes += piece;
            }
            head = ParseReplyHead(std::string_view(bytes).substr(0, headEnd));
            bytes.erase(0, headEnd);
            if (!head.valid) return Fail(kDownloadBadReply, kUnreadableText);
        } while (head.status < 200);

        if (head.Redirect()) {
            if (hop >= options.maxRedirects) return Fail(kDownloadBadReply, kTooManyRedirectsText);
            url = ResolveRedirect(url, head.location);
            connection.Close();
            continue;
        }

        // A range past the end: the partial file is whole when the server's
        // size is its size, and cannot be continued otherwise.
        if (head.status == 416 && resumeFrom) {
            if (head.unsatisfiedComplete == *resumeFrom)
                return options.sizeOnly ? (progress.total = *resumeFrom, kDownloadDone) : Finish(*resumeFrom);
            std::remove(partialPath.c_str());
            return Fail(kDownloadIncomplete, kRangeMismatchText);
        }
        if (!head.Success()) return FailStatus(head.status);
        if (head.unsupportedCoding) return Fail(kDownloadBadReply, kUnreadableText);

        BodyPlan plan;
        if (head.status == 206) {
            // Only the range that starts where the partial file ends fits.
            const int64_t expected = resumeFrom.value_or(0);
            if (!head.contentRange) return Fail(kDownloadBadReply, kUnreadableText);
            if (head.contentRange->first != expected) {
                if (!resumeFrom) return Fail(kDownloadBadReply, kRangeMismatchText);
                std::remove(partialPath.c_str());
                return Fail(kDownloadIncomplete, kRangeMismatchText);
            }
            plan.start = expected;
            plan.length = head.contentRange->last - head.contentRange->first + 1;
            plan.total = head.contentRange->complete.value_or(head.contentRange->last + 1);
            if (head.contentLength && *head.contentLength != *plan.length)
                return Fail(kDownloadBadReply, kUnreadableText);
        } else {
            // The whole file: a resumed download starts over.
            plan.restart = resumeFrom.has_value();
            plan.length = head.contentLength;
            plan.total = head.contentLength;
        }
        progress.total = plan.total.value_or(plan.start);
        progress.received = plan.start;
        if (options.sizeOnly) return kDownloadDone;
        if (plan.total && *plan.total > MaxBytes()) {
            base::log::Warning("net") << "download announces " << *plan.total << " bytes, more than the " << MaxBytes()
                                      << " taken";
            return Fail(kDownloadBadReply, kTooLargeText);
        }
        return ReceiveBody(head, plan, std::move(bytes));
    }
}

int Transfer::ReceiveBody(const ReplyHead& head, const BodyPlan& plan, std::string firstBytes) {
    PartialFile file;
    if (!inMemory && !file.Open(partialPath, plan.restart, plan.restart ? 0 : plan.start))
        return Fail(kDownloadIncomplete, file.ErrorText());

    const size_t flushSize = options.flushSize > 0 ? static_cast<size_t>(options.flushSize) : 10240;
    ChunkedBody chunks;
    std::string pending;
    int64_t bodyReceived = 0;
    bool ended = plan.length == 0;  // the body as announced has come
    bool broken = false;
    bool writeFailed = false;
    bool tooLarge = false;

    // A body kept in memory grows through the cap's halves (cap / 2^k), so
    // that it never holds more than one and a half times the cap while it
    // moves to a larger buffer (plain doubling passes the cap and holds
    // three times it). An announced length is taken whole at once, up to
    // the cap.
    if (inMemory && plan.length)
        progress.data.reserve(static_cast<size_t>(std::clamp<int64_t>(*plan.length, 0, MaxBytes())));
    auto flush = [&] {
        if (inMemory) {
            const size_t needed = progress.data.size() + pending.size();
            if (needed > progress.data.capacity()) {
                size_t capacity = static_cast<size_t>(MaxBytes());
                while (capacity / 2 >= needed) capacity /= 2;
                // A new string: reserve on the old one may double past the
                // size asked for.
                std::string grown;
                grown.reserve(capacity);
                grown += progress.data;
                progress.data.swap(grown);
            }
            progress.data += pending;
        } else if (!file.Append(pending))
            writeFailed = true;
        pending.clear();
    };
    auto take = [&](std::string_view piece) {
        std::string decoded;
        if (head.chunked) {
            broken = !chunks.Feed(piece, decoded);
            ended = chunks.Done();
            piece = decoded;
        } else if (plan.length) {
            // Bytes past the announced length are not part of the file.
            piece = piece.substr(0, static_cast<size_t>(std::min<int64_t>(piece.size(), *plan.length - bodyReceived)));
        }
        // Without an announced length the body may run on for ever: it is
        // given up at the cap, before the bytes past it are kept.
        if (progress.received + static_cast<int64_t>(piece.size()) > MaxBytes()) {
            tooLarge = true;
            return;
        }
        bodyReceived += static_cast<int64_t>(piece.size());
        bytesThisCall += static_cast<int64_t>(piece.size());
        progress.received += static_cast<int64_t>(piece.size());
        if (plan.length && bodyReceived == *plan.length) ended = true;
        pending += piece;
        if (pending.size() >= flushSize) flush();
    };

    take(firstBytes);
    bool cancelled = false;
    bool closed = false;
    while (!ended && !broken && !writeFailed && !tooLarge) {
        std::string piece;
        const Piece got = Next(piece);
        if (got == Piece::Data) {
            take(piece);
            continue;
        }
        cancelled = got == Piece::Cancelled;
        closed = got == Piece::Closed;
        break;
    }
    if (!pending.empty()) flush();
    connection.Close();
    // A body without length or chunks ends with the server's orderly close.
    if (!plan.length && !head.chunked && closed) ended = true;
    const bool whole = ended && !broken && !tooLarge && (!plan.total || progress.received == *plan.total);
    if (whole && !plan.total) progress.total = progress.received;
    if (writeFailed) {
        Fail(kDownloadIncomplete, file.ErrorText());
    } else if (tooLarge) {
        base::log::Warning("net") << "download passed the " << MaxBytes() << " bytes taken without an end";
        Fail(kDownloadIncomplete, kTooLargeText);
    } else if (broken) {
        Fail(kDownloadIncomplete, kUnreadableText);
    } else if (!whole && !cancelled && progress.error.empty()) {
        // The server ended the connection early (a stall has said so already).
        progress.cutShort = bodyReceived > 0;
        Fail(kDownloadIncomplete, bodyReceived > 0 ? kCutShortText : kNoDataText);
    }

    if (inMemory) return cancelled ? kDownloadCancelled : whole ? kDownloadDone : kDownloadIncomplete;
    if (!file.Close(whole && !cancelled) || writeFailed || tooLarge) {
        progress.cutShort = false;
        std::remove(partialPath.c_str());
        return Fail(kDownloadIncomplete, file.ErrorText());
    }
    if (cancelled) return kDownloadCancelled;
    // What came is a true beginning of the file: it stays for a resume.
    if (!whole) return kDownloadIncomplete;
    return Finish(progress.received);
}

}  // namespace

int HttpDownloadToFile(NetSocket& socket, bool& cancel, std::string_view url, std::string target,
                       DownloadProgress& progress, const DownloadOptions& options) {
    std::atomic_ref<bool>(cancel).store(false);
    progress = DownloadProgress{};
    const bool inMemory = target.empty();
    if (!inMemory && options.freeName && Exists(target)) {
        std::optional<std::string> free = FreeName(target);
        if (!free) return kDownloadNoFreeName;
        target = std::move(*free);
    }
    const std::string partialPath = inMemory ? std::string() : target + ".tmp";
    Connection connection(socket);
    Transfer transfer{connection, cancel, options, progress, target, partialPath, inMemory};
    const int result = transfer.Run(url);
    if (result != kDownloadDone && result != kDownloadCancelled)
        base::log::Warning("net") << "download of " << url.substr(0, url.find('?')) << " ended with result " << result;
    return result;
}

}  // namespace net
