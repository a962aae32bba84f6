// Reading the reply of a download: the header block and a chunked body.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// Offset just past the empty line that ends the header block (CR LF CR LF,
// or bare LF LF from sloppy servers), or npos while it has not come yet.
size_t FindReplyHeadEnd(std::string_view bytes);

struct ReplyHead {
    bool valid = false;  // an "HTTP/1.x NNN" status line and well-formed lengths
    int status = 0;
    std::optional<int64_t> contentLength;
    bool chunked = false;            // the body comes in chunks (any Content-Length is ignored)
    bool unsupportedCoding = false;  // a transfer coding other than chunked alone
    std::string location;
    // "Content-Range: bytes first-last/complete" ("*" leaves complete empty).
    struct Range {
        int64_t first = 0;
        int64_t last = 0;
        std::optional<int64_t> complete;
    };
    std::optional<Range> contentRange;
    // "Content-Range: bytes */complete" of a reply to a range past the end.
    std::optional<int64_t> unsatisfiedComplete;

    bool Success() const { return status >= 200 && status <= 299; }
    bool Redirect() const {
        return (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) && !location.empty();
    }
};

// Reads a header block (as FindReplyHeadEnd delimits it). Header lines may
// be of any length; repeated Content-Length values must agree, and a value
// that is not a plain decimal number makes the head invalid.
ReplyHead ParseReplyHead(std::string_view head);

// Decodes a chunked body piece by piece, however the pieces are cut.
class ChunkedBody {
public:
    // Appends the data bytes of input to out; false once the framing is
    // broken (then the body is given up). Bytes after the end are ignored.
    bool Feed(std::string_view input, std::string& out);
    bool Done() const { return state_ == State::Done; }

private:
    enum class State { SizeLine, Data, DataEnd, Trailer, Done, Broken };
    bool TakeLine(std::string_view& input, bool& complete);
    bool EndOfSizeLine();

    State state_ = State::SizeLine;
    std::string line_;
    uint64_t left_ = 0;
};

}  // namespace net
