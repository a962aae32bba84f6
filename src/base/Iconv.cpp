#include "base/Iconv.h"

#include <iconv.h>

#include <cerrno>
#include <iterator>
#include <map>
#include <utility>

namespace base::iconv {
namespace {

// iconv_t handles are not safe to share between threads, so each thread
// keeps its own, opened on first use and closed when the thread ends.
class Converters {
public:
    ~Converters() {
        for (auto& [key, cd] : handles_) {
            if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
        }
    }
    iconv_t Get(const char* from, const char* to) {
        // Callers name their encodings with string literals: the last few
        // pairs are found by address, sparing the map's string keys on
        // every call of a hot loop (tag text is converted text by text).
        for (const Recent& recent : recent_) {
            if (recent.from == from && recent.to == to) return recent.cd;
        }
        auto key = std::make_pair(std::string(from), std::string(to));
        auto it = handles_.find(key);
        if (it == handles_.end()) it = handles_.emplace(key, iconv_open(to, from)).first;
        recent_[next_] = {from, to, it->second};
        next_ = (next_ + 1) % std::size(recent_);
        return it->second;
    }

private:
    struct Recent {
        const char* from = nullptr;
        const char* to = nullptr;
        iconv_t cd = reinterpret_cast<iconv_t>(-1);
    };
    std::map<std::pair<std::string, std::string>, iconv_t> handles_;
    Recent recent_[4];
    size_t next_ = 0;
};

thread_local Converters tConverters;

}  // namespace

Result Convert(const char* from, const char* to, std::string_view in, std::string& out, size_t& consumed) {
    consumed = 0;
    iconv_t cd = tConverters.Get(from, to);
    if (cd == reinterpret_cast<iconv_t>(-1)) return Result::Invalid;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);

    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t rc = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        int err = errno;
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        consumed = in.size() - inLeft;
        if (rc != static_cast<size_t>(-1)) continue;
        if (err == E2BIG) continue;
        return err == EINVAL ? Result::Incomplete : Result::Invalid;
    }
    // Flush any shift state (none for the encodings we use, but harmless).
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    return Result::Ok;
}

}  // namespace base::iconv
