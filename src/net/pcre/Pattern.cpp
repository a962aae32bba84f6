// Compiles one pattern twice: a strict code for subjects already checked as UTF-8, and a tolerant
// code built with PCRE2_MATCH_INVALID_UTF for subjects that are not. Find uses whichever code fits
// the subject. Each code has its own match context holding the step, heap and depth limits. Each
// code also uses the JIT when pcre2_jit_compile succeeded, and pcre2_match otherwise. Find walks
// the subject left to right and appends one Match of byte offsets per hit. After an empty match it
// retries at the same place, anchored and non-empty, before stepping one character on.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "net/pcre/Pattern.h"

#include "base/Text.h"

#include <pcre2.h>

namespace net::pcre {

namespace {

// Backtracking steps and memory one match may use; a lyric page needs far
// less, a catastrophic pattern hits these in well under a second.
constexpr uint32_t kMatchLimit = 10'000'000;
// The heap limit is counted in KiB, so this allows 64 MiB.
constexpr uint32_t kHeapLimitKiB = 64 * 1024;
constexpr uint32_t kDepthLimit = 100'000;

// A negative length means there was no message for the code or it did not fit the 256-unit buffer,
// so the number is reported instead.
std::string ErrorText(int code) {
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
    return length < 0 ? "regular expression error " + std::to_string(code)
                      : std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
}

}  // namespace

// Owns one compiled pattern and its match context, freeing both together when it is destroyed.
struct Pattern::Code {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    bool jit = false;
    ~Code() {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }

    static std::unique_ptr<Code> Compile(std::string_view pattern, CompileOptions options, uint32_t extraFlags,
                                         std::string* error) {
        // Script-style syntax: \uhhhh escapes, unset back references match
        // empty, "$" without multiline only at the very end, "." stops at LF.
        uint32_t flags = PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF | PCRE2_DOLLAR_ENDONLY | extraFlags;
        if (options.caseless) flags |= PCRE2_CASELESS;
        if (options.multiline) flags |= PCRE2_MULTILINE;

        // LF is set as the only newline, so "$" with multiline and "." both treat only LF as a
        // line end.
        pcre2_compile_context* compileContext = pcre2_compile_context_create(nullptr);
        pcre2_set_newline(compileContext, PCRE2_NEWLINE_LF);
        pcre2_set_compile_extra_options(compileContext, PCRE2_EXTRA_ALT_BSUX);
        int errorCode = 0;
        PCRE2_SIZE offset = 0;
        auto compiled = std::make_unique<Code>();
        compiled->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &errorCode,
                                       &offset, compileContext);
        pcre2_compile_context_free(compileContext);
        // The offset gives where in the pattern compiling stopped.
        if (!compiled->code) {
            if (error) *error = ErrorText(errorCode) + " at offset " + std::to_string(offset);
            return nullptr;
        }
        // A failed JIT compile is not an error: jit stays false and Find uses the interpreter.
        compiled->jit = pcre2_jit_compile(compiled->code, PCRE2_JIT_COMPLETE) == 0;
        compiled->context = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(compiled->context, kMatchLimit);
        pcre2_set_heap_limit(compiled->context, kHeapLimitKiB);
        pcre2_set_depth_limit(compiled->context, kDepthLimit);
        return compiled;
    }
};

Pattern::Pattern(std::unique_ptr<Code> strict, std::unique_ptr<Code> tolerant, int captureCount)
    : strict_(std::move(strict)), tolerant_(std::move(tolerant)), captureCount_(captureCount) {}

Pattern::~Pattern() = default;

std::unique_ptr<Pattern> Pattern::Compile(std::string_view pattern, CompileOptions options, std::string* error) {
    auto strict = Code::Compile(pattern, options, 0, error);
    if (!strict) return nullptr;
    uint32_t captures = 0;
    // The capture count is read once, from the strict code.
    pcre2_pattern_info(strict->code, PCRE2_INFO_CAPTURECOUNT, &captures);
    // If this compile fails, error describes the tolerant failure, and the strict code is freed on
    // return.
    auto tolerant = Code::Compile(pattern, options, PCRE2_MATCH_INVALID_UTF, error);
    if (!tolerant) return nullptr;
    return std::unique_ptr<Pattern>(new Pattern(std::move(strict), std::move(tolerant), static_cast<int>(captures)));
}

bool Pattern::Find(std::string_view subject, bool all, std::vector<Match>& out) const {
    // The subject is validated once; the strict code then matches without
    // checking it again on every call of the loop.
    const bool valid = base::IsValidUtf8(subject);
    // A valid subject can skip PCRE2's own UTF check on every loop pass. An invalid one needs the
    // tolerant code, since the strict code would reject it.
    const Code& code = valid ? *strict_ : *tolerant_;
    const uint32_t checkFlag = valid ? PCRE2_NO_UTF_CHECK : 0;

    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code.code, nullptr);
    const auto* bytes = reinterpret_cast<PCRE2_SPTR>(subject.data());
    size_t offset = 0;
    uint32_t retryFlags = 0;
    bool ok = true;
    // The loop runs while offset <= size, so that an empty match at the very end can still be
    // found.
    while (offset <= subject.size()) {
        const uint32_t flags = checkFlag | retryFlags;
        const int rc = code.jit ? pcre2_jit_match(code.code, bytes, subject.size(), offset, flags, data, code.context)
                                : pcre2_match(code.code, bytes, subject.size(), offset, flags, data, code.context);
        if (rc == PCRE2_ERROR_NOMATCH) {
            // A plain no-match ends the search. Only after an empty match does a no-match mean
            // stepping on one character.
            if (retryFlags == 0) break;
            // No non-empty match at an empty match's place: step one character on.
            retryFlags = 0;
            size_t next = offset;
            base::DecodeUtf8At(subject, next);
            offset = next;
            continue;
        }
        if (rc < 0) {
            ok = false;
            break;
        }
        const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
        Match match;
        match.groups.resize(static_cast<size_t>(captureCount_) + 1);
        // rc is one more than the highest group set, so later groups keep npos. For example, rc 2
        // with three captures fills only groups 0 and 1.
        for (int i = 0; i < rc && i <= captureCount_; ++i) {
            if (vector[2 * i] != PCRE2_UNSET) match.groups[i] = Group{vector[2 * i], vector[2 * i + 1]};
        }
        const Group whole = match.groups[0];
        out.push_back(std::move(match));
        if (!all) break;
        offset = whole.end;
        // After an empty match at, say, offset 5, the next try is anchored at 5 and may not be
        // empty there. If that fails, the no-match branch moves past the character at 5.
        retryFlags = whole.begin == whole.end ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
        if (whole.begin == whole.end && offset == subject.size()) break;
    }
    pcre2_match_data_free(data);
    return ok;
}

}  // namespace net::pcre
