// Thin wrapper over PCRE2 (8-bit, UTF): one compiled pattern, JIT-compiled
// when available, matched with limits so that a hostile pattern or subject
// ends in an error instead of running away.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace net::pcre {

struct CompileOptions {
    bool caseless = false;
    bool multiline = false;
};

// Byte range of a group in the subject; begin is npos for a group that did
// not take part in the match.
struct Group {
    size_t begin = std::string_view::npos;
    size_t end = std::string_view::npos;
    bool matched() const { return begin != std::string_view::npos; }
};

// groups[0] is the whole match, groups[i] capture group i.
struct Match {
    std::vector<Group> groups;
};

class Pattern {
public:
    ~Pattern();
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // nullptr when the pattern does not compile; error then says why.
    static std::unique_ptr<Pattern> Compile(std::string_view pattern, CompileOptions options,
                                            std::string* error = nullptr);

    // Appends the first match, or every match from left to right when all
    // is true (an empty match is followed by a search one character on).
    // The subject may hold invalid UTF-8: it never matches a pattern
    // character. False when matching stopped on an error (a limit).
    bool Find(std::string_view subject, bool all, std::vector<Match>& out) const;

    int CaptureCount() const { return captureCount_; }

private:
    struct Code;
    Pattern(std::unique_ptr<Code> strict, std::unique_ptr<Code> tolerant, int captureCount);

    std::unique_ptr<Code> strict_;    // for subjects validated as UTF-8
    std::unique_ptr<Code> tolerant_;  // for subjects holding invalid UTF-8
    int captureCount_ = 0;
};

}  // namespace net::pcre
