/*
 * Parses the reply to a download request in two steps. FindReplyHeadEnd finds where the header
 * block ends in the bytes received so far, and ParseReplyHead turns that block into a ReplyHead.
 * The bytes after the head are the body. A chunked body goes through ChunkedBody::Feed, a state
 * machine that keeps its unfinished line in line_ and the bytes left in the current chunk in left_
 * between calls, so the pieces may be cut anywhere.
 */
#include "net/DownloadReply.h"

#include "net/HttpCommon.h"
#include "net/TextHelpers.h"
#include "net/UrlHelpers.h"

#include <algorithm>
#include <charconv>

namespace net {

namespace {

// Longest chunk-size or trailer line taken; real ones are a few bytes.
constexpr size_t kLongestChunkLine = 8192;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal number of at most 18 digits (no sign, no blanks).
std::optional<int64_t> Decimal(std::string_view text) {
    // Eighteen digits stay below the int64_t maximum of about 9.2e18, so the from_chars below
    // cannot overflow and its result need not be checked. "007" reads as 7, while "+7", " 7" and
    // "" give nothing.
    if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), IsDigit)) return std::nullopt;
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// "bytes first-last/complete", "bytes first-last/*" or "bytes */complete".
bool ReadContentRange(std::string_view value, ReplyHead& head) {
    if (!StartsWithIgnoreCase(value, "bytes")) return false;
    value = TrimBlanks(value.substr(5));
    const size_t slash = value.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string_view span = TrimBlanks(value.substr(0, slash));
    const std::string_view completeText = TrimBlanks(value.substr(slash + 1));
    std::optional<int64_t> complete;
    if (completeText != "*") {
        complete = Decimal(completeText);
        if (!complete) return false;
    }
    if (span == "*") {
        if (!complete) return false;
        head.unsatisfiedComplete = complete;
        return true;
    }
    const size_t dash = span.find('-');
    if (dash == std::string_view::npos) return false;
    const std::optional<int64_t> first = Decimal(span.substr(0, dash));
    const std::optional<int64_t> last = Decimal(span.substr(dash + 1));
    // The span must be in order and lie inside the total. "bytes 100-199/1000" gives first 100,
    // last 199 and complete 1000, while "200-100/1000" and "0-1000/1000" are rejected.
    if (!first || !last || *last < *first || (complete && *last >= *complete)) return false;
    head.contentRange = ReplyHead::Range{*first, *last, complete};
    return true;
}

}  // namespace

size_t FindReplyHeadEnd(std::string_view bytes) {
    const size_t crlf = bytes.find("\r\n\r\n");
    const size_t lf = bytes.find("\n\n");
    if (crlf == std::string_view::npos && lf == std::string_view::npos) return std::string_view::npos;
    // Whichever terminator comes first wins, so a head that ends in bare LF LF is not read past.
    // For "HTTP/1.1 200 OK\r\n\r\n" the CR LF CR LF at 15 gives 19.
    if (lf == std::string_view::npos || (crlf != std::string_view::npos && crlf < lf)) return crlf + 4;
    return lf + 2;
}

ReplyHead ParseReplyHead(std::string_view head) {
    ReplyHead reply;
    const size_t lineEnd = std::min(head.find('\n'), head.size());
    std::string_view statusLine = head.substr(0, lineEnd);
    if (!statusLine.empty() && statusLine.back() == '\r') statusLine.remove_suffix(1);
    // "HTTP/1.x NNN", then a blank and a reason or nothing.
    if (statusLine.size() < 12 || statusLine.substr(0, 7) != "HTTP/1." || !IsDigit(statusLine[7]) ||
        statusLine[8] != ' ' || !std::all_of(statusLine.begin() + 9, statusLine.begin() + 12, IsDigit) ||
        (statusLine.size() > 12 && statusLine[12] != ' '))
        return reply;
    // For "HTTP/1.1 404 Not Found" the digits at 9 to 11 give 404. A bad status line has already
    // returned, with valid false and status 0.
    reply.status = (statusLine[9] - '0') * 100 + (statusLine[10] - '0') * 10 + (statusLine[11] - '0');

    bool wellFormed = true;
    for (std::string_view line : http::HeaderLines(head.substr(lineEnd))) {
        if (line.find(':') == std::string_view::npos) continue;
        const std::string name = HeaderLineName(line);
        const std::string value = HeaderLineValue(line);
        if (EqualsIgnoreCase(name, "Content-Length")) {
            const std::optional<int64_t> length = Decimal(value);
            // A second Content-Length that differs, or a value such as "12abc", marks the head
            // invalid. The last value read is kept either way.
            if (!length || (reply.contentLength && *reply.contentLength != *length)) wellFormed = false;
            reply.contentLength = length;
        } else if (EqualsIgnoreCase(name, "Transfer-Encoding")) {
            // Only exactly "chunked" or "identity" is accepted, so a list such as "gzip, chunked"
            // counts as unsupported.
            if (EqualsIgnoreCase(value, "chunked"))
                reply.chunked = true;
            else if (!EqualsIgnoreCase(value, "identity"))
                reply.unsupportedCoding = true;
        } else if (EqualsIgnoreCase(name, "Location")) {
            reply.location = value;
        } else if (EqualsIgnoreCase(name, "Content-Range")) {
            if (!ReadContentRange(value, reply)) wellFormed = false;
        }
    }
    if (reply.chunked) reply.contentLength.reset();
    reply.valid = wellFormed;
    return reply;
}

// Collects one line of input; complete is true once its LF came (the line,
// without CR LF, is then in line_). False when the line grows too long.
bool ChunkedBody::TakeLine(std::string_view& input, bool& complete) {
    const size_t lf = input.find('\n');
    const size_t take = lf == std::string_view::npos ? input.size() : lf;
    line_.append(input.substr(0, take));
    input.remove_prefix(lf == std::string_view::npos ? take : take + 1);
    complete = lf != std::string_view::npos;
    // The CR is stripped only once the LF has come, because a CR at the end of one piece may have
    // its LF at the start of the next.
    if (complete && !line_.empty() && line_.back() == '\r') line_.pop_back();
    return line_.size() <= kLongestChunkLine;
}

// "hex-size" with optional blanks and ";extensions" after it.
bool ChunkedBody::EndOfSizeLine() {
    std::string_view text = line_;
    text = text.substr(0, std::min(text.find(';'), text.size()));
    text = TrimBlanks(text);
    // Fifteen hex digits make at most 60 bits, so the size always fits left_. "1a;name=x" reads as
    // 26, and a size of zero leads to the trailer.
    if (text.empty() || text.size() > 15) return false;
    uint64_t size = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), size, 16);
    if (error != std::errc() || stop != text.data() + text.size()) return false;
    left_ = size;
    state_ = size == 0 ? State::Trailer : State::Data;
    return true;
}

bool ChunkedBody::Feed(std::string_view input, std::string& out) {
    while (!input.empty() && state_ != State::Done && state_ != State::Broken) {
        bool complete = false;
        switch (state_) {
            case State::SizeLine:
                // An unfinished line stays in line_ for the next call. Its size is read only once
                // the whole line is there.
                if (!TakeLine(input, complete) || (complete && !EndOfSizeLine())) state_ = State::Broken;
                break;
            case State::Data: {
                const size_t take = static_cast<size_t>(std::min<uint64_t>(left_, input.size()));
                out.append(input.substr(0, take));
                input.remove_prefix(take);
                left_ -= take;
                if (left_ == 0) state_ = State::DataEnd;
                break;
            }
            case State::DataEnd:
                // Exactly CR LF (or a bare LF) follows the data of a chunk.
                if (input.front() == '\r' && line_.empty()) {
                    // line_ keeps a CR seen at the end of a piece. A second CR finds line_ not
                    // empty and breaks the framing.
                    line_.push_back('\r');
                } else if (input.front() == '\n') {
                    line_.clear();
                    state_ = State::SizeLine;
                } else {
                    state_ = State::Broken;
                }
                input.remove_prefix(1);
                break;
            case State::Trailer:
                // Trailer lines are read and dropped until the empty line, which ends the body. An
                // overlong trailer line breaks it.
                if (!TakeLine(input, complete))
                    state_ = State::Broken;
                else if (complete && line_.empty())
                    state_ = State::Done;
                break;
            case State::Done:
            case State::Broken:
                break;
        }
        // DataEnd never sets complete, so a CR it kept in line_ lasts until the next byte or call.
        if (complete) line_.clear();
    }
    // Done stops the loop, so bytes after the final empty line are left unread and the result is
    // still true.
    return state_ != State::Broken;
}

}  // namespace net
