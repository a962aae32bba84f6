// The frames of an ID3v2.4 tag rewritten for version 2.3.
#pragma once

#include "media/Id3v2Frames.h"

#include <string>
#include <vector>

namespace media::id3v2 {

// Turns the frames kept from a 2.4 tag (taken apart into the 2.3 form by
// ParseTag), in their order, into frames that 2.3 readers read as 2.4
// readers read the originals:
// - every frame whose layout carries an encoding byte (text, comment,
//   lyrics, described URL, picture, object, synchronised lyrics, terms of
//   use, ownership, commercial and people-list frames, and the frames
//   inside chapters) and holds UTF-8 or UTF-16BE, which 2.3 does not know,
//   gets all its strings in encoding 0 where they are ASCII, else in UTF-16
//   with a byte-order mark; its other bytes stay as they are;
// - frames in encodings 0 and 1, which 2.3 knows, keep their bytes, except
//   that several values of a text frame become one value joined by "/";
// - TIPL and TMCL (lists of pairs) become one IPLS with their pairs, and a
//   TDOR holding a date a TORY with its year; the frames of 2.4 that 2.3
//   has no counterpart for stay as they are.
// False, with the reason in `why`, when a frame cannot be written as 2.3:
// its text is not valid in its 2.4 encoding, a comment or lyrics frame in
// such an encoding has no descriptor, a frame whose ID carries text is
// compressed or encrypted (its encoding cannot be seen), or the frames
// inside a chapter frame cannot be taken apart.
bool DowngradeFrames(std::vector<Frame>& frames, std::string& why);

}  // namespace media::id3v2
