// Text and code-page conversions.
//
// The program's own text is UTF-8. Bytes that a file format or a service
// defines as GBK (code page 936) or UTF-16LE are converted at that boundary
// with these routines. The plain conversions never fail: invalid input is
// replaced (U+FFFD when decoding, "?" when encoding to GBK), never dropped
// silently or cut short. The Strict forms fail instead (no value), for
// callers that must tell whether bytes are valid in an encoding at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// GBK bytes to UTF-8. Decodes as CP936; sequences CP936 rejects are tried as
// GB18030 (which covers the user-defined areas); what neither accepts
// becomes U+FFFD, one per undecodable byte.
std::string GbkToUtf8(std::string_view gbk);
// The same, but bytes that neither CP936 nor GB18030 decodes fail the whole
// text (no value) instead of becoming U+FFFD: for deciding whether bytes
// are GBK at all.
std::optional<std::string> GbkToUtf8Strict(std::string_view gbk);

// Splits GBK bytes at each `separator` (an ASCII character) that stands as a
// character of its own, not as the second byte of a two-byte character (東
// is 96 7C, so "|" can be one). The pieces keep their bytes.
std::vector<std::string> SplitGbkText(std::string_view gbk, char separator);

// UTF-8 to GBK bytes. Characters GBK cannot represent become "?"; invalid
// UTF-8 sequences become "?" as well.
std::string Utf8ToGbk(std::string_view utf8);

// Windows-1252 bytes to UTF-8. Every byte decodes: 80 to 9F as the code
// page's punctuation and letters, and its five unassigned bytes (81, 8D,
// 8F, 90, 9D) as the C1 controls of the same value, as ISO-8859-1 reads
// them; so Latin-1 text reads the same in both.
std::string Windows1252ToUtf8(std::string_view bytes);
// The characters of Windows-1252 bytes 80 to 9F; the unassigned ones are
// the C1 controls of the same value.
inline constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
// The character of one Windows-1252 byte, as Windows1252ToUtf8 reads it.
inline char32_t Windows1252CodePoint(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
}
// UTF-8 to Windows-1252 bytes, or nothing when a character (or an invalid
// sequence) has no byte there.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);

// UTF-8 to UTF-16 code units and back. Invalid UTF-8 decodes to U+FFFD;
// lone surrogates encode to U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// The same for UTF-16LE as raw bytes (an odd final byte becomes U+FFFD).
std::string Utf16LeBytesToUtf8(std::string_view bytes);
std::string Utf8ToUtf16LeBytes(std::string_view utf8);
// UTF-16BE raw bytes (ID3v2 encoding 2).
std::string Utf16BeBytesToUtf8(std::string_view bytes);
// Strict forms: a lone surrogate or an odd final byte fails the whole text.
std::optional<std::string> Utf16LeBytesToUtf8Strict(std::string_view bytes);
std::optional<std::string> Utf16BeBytesToUtf8Strict(std::string_view bytes);

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Well-formed UTF-8 copy: each invalid sequence becomes U+FFFD.
std::string SanitizeUtf8(std::string_view bytes);

// The program's own files (the settings file, the play list, lyric files)
// are written in UTF-8; the Windows program wrote them in GBK. Short GBK
// texts are often valid UTF-8 as well (小说 is D0 A1 CB B5, which reads
// "С˵"), so one line never tells the two apart: a file's encoding is
// decided from all of it, and each line is then read in it, except a line
// that is certainly UTF-8 by itself (see EightBitText.h).
enum class OwnFileEncoding { Utf8, Gbk };

// The byte-order marks that may open such a file.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
inline constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// The text of a file that opens with a UTF-16 byte-order mark (Windows
// Notepad's "Unicode" and "Unicode big endian"), in UTF-8 and without the
// mark; nothing for other files.
std::optional<std::string> DecodeUtf16File(std::string_view bytes);

// Splits off the first line: a line ends at CR LF, LF, or a CR alone (old
// Mac files). `ending` gets the line's ending, "" for a last line without
// one. Neither CR nor LF stands inside a GBK character (its second byte is
// 0x40 or above), so the bytes split into lines before decoding in either
// encoding.
std::string_view TakeOwnFileLine(std::string_view& bytes, std::string_view* ending = nullptr);

// The encoding of a whole file. Each line with non-ASCII characters votes
// for the reading that the 8-bit text judgement (EightBitText.h, GBK and
// UTF-8 the candidates) finds more plausible; a line valid in neither does
// not vote. GBK wins only with more votes, so a file with no evidence, or
// with a leading UTF-8 BOM, is UTF-8.
OwnFileEncoding DecideOwnFileEncoding(std::string_view bytes);

struct OwnFileLine {
    std::string text;          // UTF-8
    OwnFileEncoding encoding;  // the encoding it was read in
    bool valid = true;         // false: valid in neither, read with U+FFFD
};

// One line of a file in `fileEncoding` (or a field of such a line): as
// UTF-8 when it is certainly UTF-8 by itself, else in the file's encoding
// when the line is valid in it, else in the other one when valid there (a
// line another program added), else in the file's encoding with U+FFFD for
// what cannot be read.
OwnFileLine DecodeOwnFileLine(std::string_view line, OwnFileEncoding fileEncoding);

// The whole text of one of the program's own files: a UTF-16 file by its
// byte-order mark, else its encoding decided and each line read as
// DecodeOwnFileLine says (a leading BOM is dropped). Line endings stay,
// except that a CR alone becomes LF, so that every reader of the text
// finds its lines.
std::string DecodeOwnFileText(std::string_view bytes);

// Length in bytes of the longest prefix of at most maxBytes that does not
// cut a UTF-8 character in two.
size_t Utf8PrefixLength(std::string_view utf8, size_t maxBytes);

// Decodes one code point at pos; on invalid input returns U+FFFD and
// advances by one byte. Advances pos past what it consumed.
char32_t DecodeUtf8At(std::string_view utf8, size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace base
