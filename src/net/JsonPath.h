// Member paths of JsonObject: dotted names with square-bracket indexes,
// "result.songs[0].artists[0].name", "[2].id", or a quoted key in brackets
// (a["x y"]). Paths are only ever read as data, never evaluated.
#pragma once

#include "net/JsonText.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net::json {

struct PathStep {
    std::string key;                 // member name; for an index step its decimal text
    std::optional<long long> index;  // set for a numeric [n] step
};
using Path = std::vector<PathStep>;

// nullopt when the path is not well formed. The empty path is the root.
std::optional<Path> ParsePath(std::string_view text);

// The member a path names, or nullptr when it does not exist. On an array
// or a string, "length" reads its length (kept in scratch).
const Value* Find(const Value& root, const Path& path, Value& scratch);

// The slot a write to the path fills: every step but the last must exist;
// the last creates an object member, or extends an array with nulls up to
// its index. nullptr when the path cannot be written.
Value* Slot(Value& root, const Path& path);

}  // namespace net::json
