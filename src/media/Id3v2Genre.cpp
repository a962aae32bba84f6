/*
 * Turns a content-type frame's text into the genre shown: a whole reference gives its name, a run
 * of parenthesised references gives their names joined by "/" or the refinement after them, and
 * anything it cannot read comes back as it stands.
 */
#include "media/Id3v2Genre.h"

#include "media/FormatTables.h"

#include <charconv>
#include <optional>
#include <vector>

namespace media {
namespace {

// The name a reference stands for: an ID3v1 genre number, RX or CR.
std::optional<std::string_view> ReferredGenre(std::string_view reference) {
    if (reference == "RX") return "Remix";
    if (reference == "CR") return "Cover";
    unsigned number = 0;
    const char* end = reference.data() + reference.size();
    const auto [stop, error] = std::from_chars(reference.data(), end, number);
    // Only an exact number counts: "17a" stops before the end and is refused.
    if (reference.empty() || error != std::errc{} || stop != end || number >= kGenreCount) return std::nullopt;
    return kGenreNames[number];
}

}  // namespace

std::string ShownGenre(std::string_view text) {
    if (std::optional<std::string_view> whole = ReferredGenre(text)) return std::string(*whole);
    std::vector<std::string_view> names;
    std::string_view rest = text;
    // A second "(" is the escape for a literal parenthesis, so the run stops there.
    while (rest.size() >= 2 && rest[0] == '(' && rest[1] != '(') {
        const size_t close = rest.find(')');
        if (close == std::string_view::npos) return std::string(text);
        const std::optional<std::string_view> name = ReferredGenre(rest.substr(1, close - 1));
        if (!name) return std::string(text);
        names.push_back(*name);
        rest.remove_prefix(close + 1);
    }
    // A refinement is shown instead of the names: "(17)Rock" gives "Rock", and "(17)((x" gives
    // "(x".
    if (names.empty() || !rest.empty()) return std::string(rest.substr(0, 2) == "((" ? rest.substr(1) : rest);
    std::string shown;
    for (const std::string_view name : names) {
        if (!shown.empty()) shown += '/';
        shown += name;
    }
    return shown;
}

}  // namespace media
