#include "audio/lib/UrlSource.h"

namespace audio::lib {

std::unique_ptr<ByteSource> OpenUrlSource(const std::string&, int64_t, int, Error* error) {
    *error = Error::kNotAvailable;
    return nullptr;
}

}  // namespace audio::lib
