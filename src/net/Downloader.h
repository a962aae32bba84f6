// The resumable downloader: one http or https URL into one file (or into
// memory) over a hand-built GET; https goes over a TLS connection that
// checks the certificate as every request does (the system's anchors and
// the configured CA file). The body goes to the target path + ".tmp" first; when
// that partial file exists, only the missing bytes are asked for, and the
// partial file replaces the target once it holds the whole file.
#pragma once

#include "net/NetSocket.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace net {

enum DownloadResultCode : int {
    kDownloadDone = 0,          // complete (or: size-only request answered, body kept in memory)
    kDownloadCreateFailed = 1,  // the socket could not be made
    kDownloadBindFailed = 2,
    kDownloadConnectFailed = 3,  // also: not an http or https URL, an untrusted certificate
    kDownloadSendFailed = 4,
    kDownloadIncomplete = 5,  // fewer (or other) bytes than announced; see HttpDownloadToFile
    kDownloadBadReply = 6,    // no success status, or a reply that cannot be read
    kDownloadCancelled = 7,   // the cancel flag was set; the partial file stays for a later resume
    kDownloadNoFreeName = 8,  // freeName found every "(n)" name up to 100 taken
};

struct DownloadOptions {
    bool freeName = false;  // when the target exists, use the first free "name(n).ext" instead
    int flushSize = 10240;  // pending bytes that trigger a write; 0 or less means 10240
    bool sizeOnly = false;  // stop after the reply's head (total is then known)
    std::string cookie{};   // sent as a Cookie line when not empty
    int waitSeconds = NetSocket::kDefaultWaitSeconds;  // longest wait for the next piece of the reply
    int maxRedirects = 5;
    // Bounds the whole transfer: after the first rateGraceSeconds the bytes
    // received must keep up with this many per second on average, so that
    // a server trickling bytes cannot hold a download for ever. 0: no bound.
    int64_t minAverageRate = 0;
    int rateGraceSeconds = 30;
    // Largest file taken: a reply announcing more fails at once, and one
    // without a length (chunked or ended by the server's close) fails once
    // it passes this, so that an endless stream cannot fill the disk. A
    // body kept in memory is held to kMaxMemoryBody as well.
    int64_t maxBytes = int64_t{512} << 20;
    static constexpr int64_t kMaxMemoryBody = int64_t{16} << 20;
};

struct DownloadProgress {
    int64_t total = 0;      // size of the whole file as the reply announced it (0 while unknown)
    int64_t received = 0;   // bytes of the file received so far, resumed ones included
    std::string data;       // the body, when the target is ""
    std::string error;      // why a transfer failed, in a few words for the user
    bool refused = false;   // the server answered that it will not give the file (a 4xx status)
    bool cutShort = false;  // the connection ended in the body: a later call may resume from the partial file
};

// Fetches url into target ("" keeps the body in progress.data) over socket
// (https over a TLS connection of its own); the connection is closed again
// before the call returns. cancel is cleared at the start; setting it from
// another thread, or asking the calling thread to stop (base threads), ends
// the transfer at the next piece (or within a fraction of a second of
// waiting), keeping what came.
//
// A result 0 means the file is complete: its length matches the announced
// one (or the chunked body ended, or a body without a length ended with the
// server's orderly close). A resumed download is appended only on a 206
// reply whose range starts at the partial file's end; a 200 reply starts
// the file over. A body that ends early gives 5 and keeps the partial file,
// which the next call resumes; a partial file that cannot be continued
// (the server's range does not fit it, a write failed) is deleted with 5.
// Only files in the target's folder are written: the target, its ".tmp"
// partial file and, with freeName, a "(n)" name beside it.
int HttpDownloadToFile(NetSocket& socket, bool& cancel, std::string_view url, std::string target,
                       DownloadProgress& progress, const DownloadOptions& options = {});

}  // namespace net
