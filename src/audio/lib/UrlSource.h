// A URL read by FFmpeg's network protocols on a download thread of its own;
// the decoder reads the bytes received so far.
#pragma once

#include <memory>
#include <string>

#include "audio/lib/AudioLibrary.h"
#include "audio/lib/ByteSource.h"

namespace audio::lib {

// Connects and waits for the first bytes, at most timeoutMs; nullptr with
// *error set when the URL cannot be read in time.
std::unique_ptr<ByteSource> OpenUrlSource(const std::string& url, int64_t offset, int timeoutMs, Error* error);

}  // namespace audio::lib
