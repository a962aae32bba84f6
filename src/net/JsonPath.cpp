/*
 * Turns path text into steps and walks them through a document. ParsePath checks the syntax once;
 * Find walks read-only through Step; Slot walks for a write.
 */
#include "net/JsonPath.h"

#include "net/TextHelpers.h"

#include <charconv>

namespace net::json {

namespace {

// A write may reach at most 1 << 20 places past an array's current end. With size 3, index 1048579
// is allowed and index 1048580 is refused.
constexpr long long kMaxArrayGrowth = 1 << 20;

// The whole text must be decimal. "-1" reads as -1, while "", " 1", "+1" and "1x" fail.
std::optional<long long> ParseIndex(std::string_view text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Reads "[...]" at pos; advances pos behind the "]".
std::optional<PathStep> ParseBracket(std::string_view text, size_t& pos) {
    // A key in matching quotes is taken literally, with no unescaping, so ["a.b"] names the key
    // "a.b". Anything else must be an integer, whose key is its normalised digits, so [007] gets
    // the key "7".
    const size_t close = text.find(']', pos);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view inside = TrimBlanks(text.substr(pos + 1, close - pos - 1));
    pos = close + 1;
    if (inside.size() >= 2 && (inside.front() == '"' || inside.front() == '\'') && inside.back() == inside.front()) {
        return PathStep{std::string(inside.substr(1, inside.size() - 2)), std::nullopt};
    }
    const auto index = ParseIndex(inside);
    if (!index) return std::nullopt;
    return PathStep{std::to_string(*index), index};
}

// Objects are looked up by key even for index steps, so [0] on an object finds the member "0".
// Indexing a string finds nothing; a string only answers to "length".
const Value* Step(const Value& node, const PathStep& step, Value& scratch) {
    if (node.is_object()) {
        const auto it = node.find(step.key);
        return it == node.end() ? nullptr : &*it;
    }
    if (node.is_array() || node.is_string()) {
        if (!step.index && step.key == "length") {
            scratch = node.is_array() ? node.size() : node.get_ref<const std::string&>().size();
            return &scratch;
        }
        if (!node.is_array()) return nullptr;
        const auto index = step.index ? step.index : ParseIndex(step.key);
        if (!index || *index < 0 || static_cast<size_t>(*index) >= node.size()) return nullptr;
        return &node[static_cast<size_t>(*index)];
    }
    return nullptr;
}

}  // namespace

// After the first step every name needs a leading dot. "a[0]b", ".a", "a..b" and "a]" are
// rejected, while "[0].a" and blanks around steps are accepted.
std::optional<Path> ParsePath(std::string_view text) {
    Path path;
    size_t pos = 0;
    text = TrimBlanks(text);
    while (pos < text.size()) {
        if (text[pos] == ' ' || text[pos] == '\t') {
            ++pos;
            continue;
        }
        if (text[pos] == '[') {
            auto step = ParseBracket(text, pos);
            if (!step) return std::nullopt;
            path.push_back(std::move(*step));
            continue;
        }
        if (text[pos] == '.') {
            if (path.empty()) return std::nullopt;
            ++pos;
        } else if (!path.empty()) {
            return std::nullopt;
        }
        // A name ends at the next '.', '[' or ']', or at the end of the text.
        const size_t end = std::min(text.find_first_of(".[]", pos), text.size());
        std::string_view name = TrimBlanks(text.substr(pos, end - pos));
        if (name.empty()) return std::nullopt;
        path.push_back(PathStep{std::string(name), std::nullopt});
        pos = end;
        if (pos < text.size() && text[pos] == ']') return std::nullopt;
    }
    return path;
}

const Value* Find(const Value& root, const Path& path, Value& scratch) {
    const Value* node = &root;
    for (const PathStep& step : path) {
        node = Step(*node, step, scratch);
        if (!node) return nullptr;
    }
    return node;
}

// A step through a null, number or string fails, and so does a missing member before the last
// step. Writing "a.b" when a is absent therefore gives nullptr, because no intermediate objects
// are created.
Value* Slot(Value& root, const Path& path) {
    Value* node = &root;
    for (size_t i = 0; i < path.size(); ++i) {
        const PathStep& step = path[i];
        const bool last = i + 1 == path.size();
        if (node->is_object()) {
            auto it = node->find(step.key);
            if (it == node->end()) {
                if (!last) return nullptr;
                // operator[] inserts the new member as null, and the caller then fills it.
                return &(*node)[step.key];
            }
            node = &*it;
        } else if (node->is_array()) {
            const auto index = step.index ? step.index : ParseIndex(step.key);
            if (!index || *index < 0) return nullptr;
            const size_t at = static_cast<size_t>(*index);
            if (at >= node->size()) {
                if (!last || *index - static_cast<long long>(node->size()) > kMaxArrayGrowth) return nullptr;
                while (node->size() <= at) node->push_back(nullptr);
            }
            node = &(*node)[at];
        } else {
            return nullptr;
        }
    }
    return node;
}

}  // namespace net::json
