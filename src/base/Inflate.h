// zlib's inflate, the one place the program reaches zlib: a streaming
// decoder of gzip, zlib-wrapped and raw deflate data with a bound on what
// it puts out (HTTP bodies, compressed ID3v2 frames).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace base {

class Inflater {
public:
    enum class Kind { Gzip, Deflate };
    explicit Inflater(Kind kind);
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Decodes the next piece of the body, appending to out. False once the
    // data turned out not to be valid for the coding, or once out would grow
    // past maxOut bytes (LimitReached then tells): a small body that inflates
    // without end is stopped as it inflates, holding at most maxOut bytes.
    bool Feed(std::string_view data, std::string& out, size_t maxOut = SIZE_MAX);
    // True when the coded data ended properly.
    bool Finished() const;
    bool LimitReached() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The whole of one zlib-wrapped (or raw) deflate stream, at most `maxOut`
// bytes of it: nothing when the data is not such a stream, ends before
// the stream does, or would inflate past `maxOut`.
std::optional<std::string> InflateWhole(std::string_view data, size_t maxOut);

}  // namespace base
