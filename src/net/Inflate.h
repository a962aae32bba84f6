// Streaming decoder of gzip and deflate response bodies (zlib).
#pragma once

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
    // data turned out not to be valid for the coding.
    bool Feed(std::string_view data, std::string& out);
    // True when the coded data ended properly.
    bool Finished() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The coding of a Content-Encoding value that we decode, if any.
bool InflaterKindFor(std::string_view contentEncoding, Inflater::Kind& kind);

}  // namespace net
