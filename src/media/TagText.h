// Text helpers shared by the tag readers and writers.
//
// Our text is UTF-8. Media files carry UTF-16LE ("wide") text, UTF-8 or
// 8-bit text (GBK, UTF-8 or Windows-1252); these helpers convert at that boundary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace media {

struct TagFields;

// UTF-16LE bytes to text, up to the first zero unit (or the end). A
// trailing odd byte is ignored; surrogate pairs are joined; a lone
// surrogate becomes U+FFFD (for names, which are matched, not shown).
std::string WideToText(std::string_view utf16le);

// Text to UTF-16LE bytes, up to the first zero byte of the text (or its
// end), followed by one zero unit as terminator. Invalid UTF-8 becomes
// U+FFFD.
std::string TextToWide(std::string_view text);

// Text of bytes in the encoding a tag declares for them, or nothing when
// they are not valid in it (a field that shows such bytes shows empty
// rather than replacement characters): UTF-16 in either byte order (a
// trailing odd byte is ignored), UTF-8. 8-bit text whose encoding the tag
// does not tell goes through Decode8BitTagText.
std::optional<std::string> Utf16BytesToText(std::string_view bytes, bool bigEndian);
std::optional<std::string> ValidUtf8BytesToText(std::string_view bytes);

// The same for text stored with a terminator: UTF-8 up to the first zero
// byte, UTF-16LE up to the first zero unit (a trailing odd byte is
// ignored).
std::optional<std::string> Utf8BytesToText(std::string_view bytes);
std::optional<std::string> WideBytesToText(std::string_view utf16le);

// Bytes up to (not including) the first zero byte.
std::string_view CutAtNul(std::string_view bytes);

// "mm:ss": minutes and seconds, each with at least two digits; minutes are
// not limited to 59. Negative values count as 0.
std::string FormatMinutesSeconds(long long seconds);

// Duration ("mm:ss") and Bitrate (kbit/s: audio bytes × 8 / playing time)
// of a stream of `samples` at `rate` Hz stored in `audioBytes`. Both are
// left empty (unknown) when the rate is not plausible or those bytes could
// not hold that playing time at `lowestBitRate` bit/s (a junk header); the
// bit rate alone when it is beyond any stored audio.
void SetLengthAndBitRate(std::uint64_t samples, std::uint64_t rate, std::uint64_t audioBytes, double lowestBitRate,
                         TagFields& fields);

// One part of a file path or URL; both "/" and "\" separate folders.
enum class PathPart {
    BaseName = 1,      // file name without its extension
    FileName = 2,      // file name
    Extension = 3,     // extension of the file name, without the dot
    Folder = 4,        // everything before the last separator
    LastFolder = 5,    // name of the folder that holds the file
    UrlExtension = 6,  // extension of a URL's path, before any "?"
};
std::string GetPathPart(std::string_view path, PathPart kind);
std::string GetPathPart(std::string_view path, int kind);

// MIME type of a picture, from its first bytes (JPEG when unknown).
std::string_view PictureMime(std::string_view data);

// ASCII upper-case copy.
std::string AsciiUpper(std::string_view text);

}  // namespace media
