#include "base/Inflate.h"

#include <zlib.h>

namespace base {

struct Inflater::State {
    Kind kind;
    z_stream stream{};
    bool started = false;  // deflate: zlib or raw decided after the first bytes
    bool ready = false;
    bool ended = false;  // the current stream reached its end
    bool failed = false;
    bool limitReached = false;
    std::string pending;  // deflate: bytes held until the header is known

    ~State() {
        if (ready) inflateEnd(&stream);
    }

    bool Start(int windowBits) {
        ready = inflateInit2(&stream, windowBits) == Z_OK;
        return ready;
    }
};

Inflater::Inflater(Kind kind) : state_(std::make_unique<State>()) {
    state_->kind = kind;
    if (kind != Kind::Deflate) {
        state_->started = true;
        state_->failed = !state_->Start(kind == Kind::Gzip ? 15 + 16 : 15);
    }
}

Inflater::~Inflater() = default;

bool Inflater::Feed(std::string_view data, std::string& out, size_t maxOut) {
    State& s = *state_;
    if (s.failed) return false;
    if (!s.started) {
        // "deflate" is meant to be zlib-wrapped, but servers also send raw
        // deflate data: a zlib header tells the two apart.
        s.pending.append(data);
        if (s.pending.size() < 2) return true;
        const auto b0 = static_cast<unsigned char>(s.pending[0]);
        const auto b1 = static_cast<unsigned char>(s.pending[1]);
        const bool zlibHeader = (b0 & 0x0F) == 8 && ((b0 << 8) | b1) % 31 == 0;
        s.started = true;
        if (!s.Start(zlibHeader ? 15 : -15)) return !(s.failed = true);
        std::string held = std::move(s.pending);
        return Feed(held, out, maxOut);
    }
    s.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.stream.avail_in = static_cast<uInt>(data.size());
    while (s.stream.avail_in > 0 || !s.ended) {
        if (s.ended) {
            // A zlib stream is the whole of the data.
            if (s.kind == Kind::Zlib) {
                s.failed = true;
                return false;
            }
            // Another gzip member may follow; anything else behind the end is ignored.
            if (s.kind != Kind::Gzip || *s.stream.next_in != 0x1F) break;
            inflateReset(&s.stream);
            s.ended = false;
        }
        unsigned char buffer[64 * 1024];
        s.stream.next_out = buffer;
        s.stream.avail_out = sizeof buffer;
        const int rc = inflate(&s.stream, Z_NO_FLUSH);
        const size_t produced = sizeof buffer - s.stream.avail_out;
        if (produced > maxOut || out.size() > maxOut - produced) {
            s.failed = s.limitReached = true;
            return false;
        }
        out.append(reinterpret_cast<const char*>(buffer), produced);
        if (rc == Z_STREAM_END) {
            s.ended = true;
            continue;
        }
        if (rc == Z_BUF_ERROR) break;  // needs more input
        if (rc != Z_OK) {
            s.failed = true;
            return false;
        }
        if (s.stream.avail_in == 0 && s.stream.avail_out != 0) break;
    }
    return true;
}

bool Inflater::Finished() const { return !state_->failed && state_->ended; }

bool Inflater::LimitReached() const { return state_->limitReached; }

std::optional<std::string> InflateZlibStream(std::string_view data, size_t maxOut) {
    Inflater inflater(Inflater::Kind::Zlib);
    std::string out;
    if (!inflater.Feed(data, out, maxOut) || !inflater.Finished()) return std::nullopt;
    return out;
}

}  // namespace base
