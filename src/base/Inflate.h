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
    // Zlib: exactly one zlib-wrapped stream, nothing after its end (the
    // coding of compressed ID3v2 frames); Deflate: zlib-wrapped or raw, as
    // servers send "deflate" bodies.
    enum class Kind { Gzip, Deflate, Zlib };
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

// `data` inflated as exactly one zlib-wrapped stream, at most `maxOut`
// bytes of it: nothing when the data is not such a stream (raw deflate
// data included), ends before the stream does, holds bytes after its end,
// or would inflate past `maxOut`.
std::optional<std::string> InflateZlibStream(std::string_view data, size_t maxOut);

}  // namespace base
