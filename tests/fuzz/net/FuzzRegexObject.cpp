// Runs the program's reply patterns over arbitrary bytes, and the bytes'
// first line as a pattern over the rest.
#include "net/RegexObject.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    net::RegexObject re;
    for (const char* pattern : {R"(<meta.+?charset=[^\w]?([-\w]+))", R"(\[(.*?)\\n)"}) {
        if (re.Execute(pattern, input)) {
            for (int i = 1; i <= re.MatchCount(); ++i) (void)re.GetSubMatch(i, 1);
        }
    }
    const size_t newline = input.find('\n');
    if (newline != std::string_view::npos && re.Execute(input.substr(0, newline), input.substr(newline + 1))) {
        (void)re.Replace("<$1$&$'>");
        int position = 0;
        for (int i = 1; i <= re.MatchCount(); ++i) (void)re.GetMatch(i, &position);
    }
    return 0;
}
