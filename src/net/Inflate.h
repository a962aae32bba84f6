// Streaming decoder of gzip and deflate response bodies (zlib).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace net {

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

// The coding of a Content-Encoding value that we decode, if any.
bool InflaterKindFor(std::string_view contentEncoding, Inflater::Kind& kind);

}  // namespace net
