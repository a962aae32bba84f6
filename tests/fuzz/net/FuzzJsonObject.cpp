// Feeds arbitrary bytes to JsonObject as a reply and as member paths.
// Input: the first line is a path, the rest the document.
#include "net/JsonObject.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string_view path = input.substr(0, newline == std::string_view::npos ? 0 : newline);
    const std::string_view text = newline == std::string_view::npos ? input : input.substr(newline + 1);

    net::JsonObject doc;
    if (!doc.Parse(text)) return 0;
    (void)doc.ToText();
    (void)doc.GetText(path);
    (void)doc.GetJson(path);
    (void)doc.Count(path);
    (void)doc.GetType(path);
    (void)doc.GetNumber(path);
    (void)doc.GetObject(path).ToText();
    std::vector<std::string> keys;
    (void)doc.GetKeys(keys, path);
    doc.SetJson(path, "[1]");
    doc.RemoveIndexedPath(path);
    return 0;
}
