// 8-bit tag text: ID3v1 fields and ID3v2 text of encoding 0.
//
// The formats call these bytes ISO-8859-1, but writers disagree: Chinese
// taggers put GBK there, lame and id3lib Latin-1 (or Windows-1252), ffmpeg
// UTF-8. One decision reads them all, and every reader and every copy of
// such text goes through it, so a value shows the same wherever it is read
// and is carried into other tags as shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace media {

enum class Tag8BitEncoding { Ascii, Gbk, Utf8, Windows1252 };

// The encoding the bytes are read in:
// - ASCII as is;
// - UTF-8 where the bytes are valid UTF-8 and hold a character of three or
//   more bytes (CJK, kana), or, with two-byte characters only, where every
//   one is a common letter (Latin, Greek, Cyrillic) and either one has a
//   shape GBK bytes cannot take ("É") or a word mixes ASCII and accented
//   letters in the case of a word ("Björk"), as UTF-8 Latin text does;
//   the same for UTF-8 cut inside its last character (as ffmpeg cuts it to
//   an ID3v1 field), which reads without that character;
// - GBK where the bytes are GBK and read as Chinese: no double-byte
//   character sits inside an ASCII word, no accented-letter-plus-letter
//   pair ("ö" + "r" of "Motörhead" is a GBK pair too) touches an ASCII
//   letter, and not every pair has that accented shape in a text with
//   ASCII words ("Ça va");
// - else UTF-8 where valid;
// - else Windows-1252, which takes every byte (its five unassigned bytes
//   as C1 controls, as ISO-8859-1 reads them).
// Bytes that read well both ways stay GBK: GBK 谢谢 is UTF-8 "лл", and
// UTF-8 "где" reads as GBK Chinese. Pure ASCII costs one scan; other text
// at most one GBK conversion.
Tag8BitEncoding Decide8BitTagEncoding(std::string_view bytes);

// The text of 8-bit tag bytes in the encoding decided above. Never fails.
std::string Decode8BitTagText(std::string_view bytes);

// The values of one frame (several, as a 2.4 text frame holds them), read
// in one encoding: the one decided for them joined by "/", as they are
// joined when the frame is written as one value. Each value alone could
// decide otherwise ("a°" Latin-1 beside a GBK character), and would then
// read differently once joined.
std::vector<std::string> Decode8BitTagValues(const std::vector<std::string_view>& values);

// Bytes for text that Decode8BitTagText reads back as the same text, in the
// first of Windows-1252, GBK and UTF-8 that holds it and reads back so
// (Windows-1252 first, as every other reader of these tags takes Latin-1).
// Text none of them reads back (a text that GBK alone holds, but reads
// otherwise) goes in GBK, "?" for what GBK lacks.
struct Tag8BitBytes {
    std::string bytes;
    Tag8BitEncoding encoding = Tag8BitEncoding::Ascii;
};
Tag8BitBytes Encode8BitTagText(std::string_view text);

}  // namespace media
