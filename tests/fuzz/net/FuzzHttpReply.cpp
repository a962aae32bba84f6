// Reply bytes as the request routines read them: a header block (up to the
// first empty line) and a body, decoded as gzip and as deflate in pieces,
// then taken through the character-set step.
#include "net/HttpCommon.h"
#include "net/Inflate.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t end = input.find("\r\n\r\n");
    const std::string_view headers = input.substr(0, end == std::string_view::npos ? input.size() : end + 4);
    const std::string_view body = end == std::string_view::npos ? std::string_view() : input.substr(end + 4);

    std::string cookies = "kept=1; other=2";
    std::string received;
    net::http::TakeCookies(headers, cookies, received, true);
    (void)net::http::StatusTextOf(headers);
    (void)net::http::ResponseHeaderValue(headers, "Location");
    (void)net::http::HeaderLinesOnly(headers);

    for (auto kind : {net::Inflater::Kind::Gzip, net::Inflater::Kind::Deflate}) {
        net::Inflater inflater(kind);
        std::string out;
        // Decoding stops at the limit, never past it.
        for (size_t at = 0; at < body.size(); at += 7) {
            if (!inflater.Feed(body.substr(at, 7), out, 1 << 16)) break;
        }
        if (out.size() > (1 << 16)) __builtin_trap();
        (void)inflater.Finished();
    }
    (void)net::http::PageTextInUtf8(std::string(body));
    return 0;
}
