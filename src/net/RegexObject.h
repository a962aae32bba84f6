// RegexObject: executes one regular expression on one subject text, then
// hands out the matches and their groups by 1-based number. Script-style
// syntax (lazy quantifiers, \w, groups, \uhhhh); "." does not match a line
// feed. Positions are 0-based byte offsets into the subject.
#pragma once

#include "net/pcre/Pattern.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace net {

class RegexObject {
public:
    // Runs pattern over subject: letter case ignored unless caseSensitive,
    // "^"/"$" at line ends with multiline, every match with global (else the
    // first). quoteToken turns each "#引号" of the pattern into a double
    // quote. True when the expression ran, also without any match; false for
    // an invalid pattern or a match that hit a limit (the readers then give
    // "" and 0).
    bool Execute(std::string_view pattern, std::string_view subject, bool caseSensitive = false, bool multiline = true,
                 bool global = true, bool quoteToken = false);
    void Noop() {}

    // The pattern of the last execution (quote tokens replaced).
    std::string GetPattern() const { return pattern_; }
    // The last subject with its matches replaced. In replacement, $1..$99
    // stand for a group, $& for the match, $` and $' for the text before and
    // behind it, $$ for "$".
    std::string Replace(std::string_view replacement) const;

    int MatchCount() const { return static_cast<int>(matches_.size()); }
    // Text of match index (1-based); position receives its byte offset.
    std::string GetMatch(int index, int* position = nullptr) const;
    // Text of group subIndex of match index (both 1-based); "" for a group
    // that took no part (position -1).
    std::string GetSubMatch(int index, int subIndex, int* position = nullptr) const;
    // Number of groups of the first match; 0 without a match.
    int SubMatchCount() const;

private:
    std::string GroupText(int index, int group, int* position) const;

    std::string pattern_;
    std::string subject_;
    int captureCount_ = 0;
    std::vector<pcre::Match> matches_;
};

}  // namespace net
