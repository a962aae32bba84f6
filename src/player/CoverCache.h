// The cover cache in the program's Pic folder. A downloaded cover is kept as
// Pic/<name>.dpc while it is re-encoded into the display copy
// Pic/d<name>.dpc: a JPEG whose quality depends on the download's size, or,
// for covers wider or higher than 2000 pixels, a 90 x 90 thumbnail. The
// ".dpc" files may hold any picture format; readers look at the bytes.
// Names are display names made safe as file names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class GdiImage;

namespace player {

inline constexpr int kLargeCoverSide = 2000;
inline constexpr int kCoverThumbnailSide = 90;

std::string CoverCacheFolder();                        // <program folder>/Pic/
std::string CoverDownloadPath(std::string_view name);  // Pic/<safe name>.dpc
std::string CoverDisplayPath(std::string_view name);   // Pic/d<safe name>.dpc

// JPEG quality for a download of size bytes: 20 from 9 MB on, 70 below
// 8 MB; a size in the 8 MB band keeps the previous quality.
int CoverJpegQualityFor(int64_t size, int previous);

// What became of a download.
enum class CoverMade {
    kNothing,      // no picture: no display copy (the next play downloads again)
    kCopy,         // a JPEG display copy
    kThumbnail,    // a large cover: the thumbnail is the display copy
    kNoThumbnail,  // a large cover that cannot be decoded, not even to the thumbnail: no display copy
};

// Re-encodes the download of name into its display copy with image, then
// deletes the download. A large cover is decoded straight to the
// thumbnail's size, never whole. Workers are serialised: image is shared by
// all of them.
CoverMade ReencodeCover(GdiImage& image, std::string_view name, int quality);

}  // namespace player
