// Decoding of gzip and deflate response bodies: zlib's inflate through
// base::Inflater, chosen by the reply's Content-Encoding.
#pragma once

#include "base/Inflate.h"

#include <string_view>

namespace net {

using base::Inflater;

// The coding of a Content-Encoding value that we decode, if any.
bool InflaterKindFor(std::string_view contentEncoding, Inflater::Kind& kind);

}  // namespace net
