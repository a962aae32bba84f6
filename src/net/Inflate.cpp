/*
 * Maps a trimmed Content-Encoding value, in any letter case, to an inflater kind (gzip or x-gzip,
 * deflate); any other coding returns false and leaves kind unchanged.
 */
#include "net/Inflate.h"

#include "net/TextHelpers.h"

namespace net {

bool InflaterKindFor(std::string_view contentEncoding, Inflater::Kind& kind) {
    const std::string_view coding = TrimBlanks(contentEncoding);
    if (EqualsIgnoreCase(coding, "gzip") || EqualsIgnoreCase(coding, "x-gzip")) {
        kind = Inflater::Kind::Gzip;
        return true;
    }
    if (EqualsIgnoreCase(coding, "deflate")) {
        kind = Inflater::Kind::Deflate;
        return true;
    }
    return false;
}

}  // namespace net
