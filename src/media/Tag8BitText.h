// 8-bit tag text: ID3v1 fields and ID3v2 text of encoding 0.
//
// The formats call these bytes ISO-8859-1, but writers disagree: Chinese
// taggers put GBK there, lame and id3lib Latin-1 (or Windows-1252), ffmpeg
// UTF-8. One judgement reads them all, and every reader and every copy of
// such text goes through it, so a value shows the same wherever it is read
// and is carried into other tags as shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace media {

enum class Tag8BitEncoding { Ascii, Gbk, Utf8, Windows1252 };

// Where the bytes come from: a frame or value of its own length, or a
// fixed-width field (ID3v1) that its writer may have cut inside the last
// character, which then reads without that character. Pass FixedWidth only
// for a field the bytes fill to its end.
enum class Tag8BitField { Frame, FixedWidth };

// The encoding the bytes are read in: ASCII as is, else the most plausible
// of the GBK, UTF-8 and Windows-1252 readings, as base::Read8BitText judges
// them (see base/EightBitText.h).
// How the bytes of a fixed-width field `width` bytes wide read (the bytes
// up to its first zero byte): cut inside their last character only where
// they fill the field to its end. A writer that padded them with spaces or
// zero bytes did not cut them.
Tag8BitField FixedFieldKind(std::string_view bytes, size_t width);

// Whether the reading the decision takes is certain: every other reading
// of the bytes scores far below it. Measured on the translation
// catalogues, no text so judged was misread; about 99 % of Chinese,
// Japanese and Korean texts and 70 % of Western ones are (the rest read
// nearly as well some other way).
bool Is8BitTagReadingCertain(std::string_view bytes, Tag8BitField field = Tag8BitField::Frame);

Tag8BitEncoding Decide8BitTagEncoding(std::string_view bytes, Tag8BitField field = Tag8BitField::Frame);

// The text of 8-bit tag bytes in the encoding decided above. Never fails.
std::string Decode8BitTagText(std::string_view bytes, Tag8BitField field = Tag8BitField::Frame);

// The values of one frame (several, as a 2.4 text frame holds them), read
// in one encoding: the one decided for them joined by "/", as they are
// joined when the frame is written as one value. Each value alone could
// decide otherwise ("a°" Latin-1 beside a GBK character), and would then
// read differently once joined.
std::vector<std::string> Decode8BitTagValues(const std::vector<std::string_view>& values);

// Bytes for text that Decode8BitTagText reads back as the same text (read
// as `field`: a fixed-width field is read back as one), in the
// first of Windows-1252, GBK and UTF-8 that holds it and reads back so
// (Windows-1252 first, as every other reader of these tags takes Latin-1).
// Text none of them reads back (a text that GBK alone holds, but reads
// otherwise) goes in GBK, "?" for what GBK lacks.
struct Tag8BitBytes {
    std::string bytes;
    Tag8BitEncoding encoding = Tag8BitEncoding::Ascii;
};
Tag8BitBytes Encode8BitTagText(std::string_view text, Tag8BitField field = Tag8BitField::Frame);

}  // namespace media
