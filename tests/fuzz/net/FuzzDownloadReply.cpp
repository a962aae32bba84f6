// Reply bytes as the downloader reads them: the head up to its empty line,
// then the rest as a chunked body, fed in pieces of a few sizes.
#include "net/DownloadReply.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t end = net::FindReplyHeadEnd(input);
    const std::string_view head = end == std::string_view::npos ? input : input.substr(0, end);
    const std::string_view body = end == std::string_view::npos ? std::string_view() : input.substr(end);

    const net::ReplyHead reply = net::ParseReplyHead(head);
    if (reply.contentRange && reply.contentRange->last < reply.contentRange->first) __builtin_trap();

    for (const size_t piece : {size_t{1}, size_t{7}, body.size() + 1}) {
        net::ChunkedBody chunks;
        std::string out;
        for (size_t at = 0; at < body.size(); at += piece) {
            if (!chunks.Feed(body.substr(at, piece), out)) break;
        }
        if (out.size() > body.size()) __builtin_trap();
    }
    return 0;
}
