/*
 * Runs a PCRE pattern over a subject and keeps the match offsets, so later calls can read matches
 * and groups or build a replaced text. Execute must come first: it copies the pattern and subject
 * into pattern_ and subject_. matches_ holds begin and end offsets into that stored copy, which
 * GroupText and Replace slice. Match indexes in the accessors start at 1, and group 0 means the
 * whole match.
 */
#include "net/RegexObject.h"

#include "net/TextHelpers.h"

namespace net {

bool RegexObject::Execute(std::string_view pattern, std::string_view subject, bool caseSensitive, bool multiline,
                          bool global, bool quoteToken) {
    // Earlier results are dropped first, so a pattern that fails to compile leaves no matches and
    // a capture count of 0.
    matches_.clear();
    captureCount_ = 0;
    // With quoteToken, the token in the pattern is turned into a double quote before compiling.
    pattern_ = quoteToken ? ReplacePairs(pattern, std::nullopt, 1, true, {{"#引号", "\""}}) : std::string(pattern);
    subject_ = std::string(subject);
    const auto compiled = pcre::Pattern::Compile(pattern_, {.caseless = !caseSensitive, .multiline = multiline});
    if (!compiled) return false;
    captureCount_ = compiled->CaptureCount();
    // global asks for every match, otherwise only the first. With no match, SubMatchCount still
    // reads 0 because matches_ is empty.
    if (!compiled->Find(subject_, global, matches_)) {
        matches_.clear();
        return false;
    }
    return true;
}

std::string RegexObject::GroupText(int index, int group, int* position) const {
    if (position) *position = -1;
    // position is -1 for an index or group out of range and for a group that took no part in the
    // match; otherwise it is a byte offset into subject_.
    if (index < 1 || index > MatchCount() || group < 0 || group > captureCount_) return {};
    const pcre::Group& range = matches_[static_cast<size_t>(index - 1)].groups[static_cast<size_t>(group)];
    if (!range.matched()) return {};
    if (position) *position = static_cast<int>(range.begin);
    return subject_.substr(range.begin, range.end - range.begin);
}

std::string RegexObject::GetMatch(int index, int* position) const { return GroupText(index, 0, position); }

std::string RegexObject::GetSubMatch(int index, int subIndex, int* position) const {
    // Group 0 is refused here, so only capture groups can be reached.
    if (subIndex < 1) {
        if (position) *position = -1;
        return {};
    }
    return GroupText(index, subIndex, position);
}

int RegexObject::SubMatchCount() const { return matches_.empty() ? 0 : captureCount_; }

std::string RegexObject::Replace(std::string_view replacement) const {
    std::string out;
    size_t copied = 0;
    // Text between matches is copied unchanged; with no matches the subject comes back as it was.
    for (const pcre::Match& match : matches_) {
        const pcre::Group whole = match.groups[0];
        out.append(subject_, copied, whole.begin - copied);
        for (size_t i = 0; i < replacement.size(); ++i) {
            const char c = replacement[i];
            // A lone $ at the end of the replacement stays literal.
            if (c != '$' || i + 1 == replacement.size()) {
                out += c;
                continue;
            }
            const char next = replacement[i + 1];
            if (next == '$') {
                out += '$';
                ++i;
            } else if (next == '&') {
                out.append(subject_, whole.begin, whole.end - whole.begin);
                ++i;
            } else if (next == '`') {
                // $` and $' take from the original subject, not from the text built so far.
                out.append(subject_, 0, whole.begin);
                ++i;
            } else if (next == '\'') {
                out.append(subject_, whole.end);
                ++i;
            } else if (next >= '0' && next <= '9') {
                // Two digits when they name an existing group, else one.
                int group = next - '0';
                size_t used = 1;
                if (i + 2 < replacement.size() && replacement[i + 2] >= '0' && replacement[i + 2] <= '9') {
                    const int twoDigits = group * 10 + (replacement[i + 2] - '0');
                    // With 3 groups, $12 is group 1 followed by a literal 2; with 12 groups it is
                    // group 12.
                    if (twoDigits >= 1 && twoDigits <= captureCount_) {
                        group = twoDigits;
                        used = 2;
                    }
                }
                // For $0 alone or a group past captureCount_, the $ stays as text and the digits
                // follow as ordinary characters on later turns.
                if (group < 1 || group > captureCount_) {
                    out += c;
                    continue;
                }
                const pcre::Group& range = match.groups[static_cast<size_t>(group)];
                // A group that did not take part adds nothing.
                if (range.matched()) out.append(subject_, range.begin, range.end - range.begin);
                i += used;
            } else {
                out += c;
            }
        }
        copied = whole.end;
    }
    out.append(subject_, copied);
    return out;
}

}  // namespace net
