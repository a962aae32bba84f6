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
// decided from all of it, and each line is then read in it.
enum class OwnFileEncoding { Utf8, Gbk };

// The byte-order mark that may open a UTF-8 file.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The encoding of a whole file. Lines that are not valid UTF-8 but valid
// GBK vote GBK. Valid UTF-8 lines vote UTF-8, except those whose every
// non-ASCII character has the two-byte shape that GBK text takes when its
// bytes happen to be valid UTF-8 (see LooksLikeGbkText): such lines count
// only in a file without any other vote, and there lean UTF-8 when they
// read as words of one alphabet ("café", "где") and GBK otherwise (GBK 小说
// reads "С˵", a Cyrillic letter beside a spacing modifier). (Whether a
// UTF-8 line is valid GBK says nothing: UTF-8 Chinese mostly is.) GBK wins
// only with more votes, so a file with no evidence, or with a leading UTF-8
// BOM, is UTF-8.
OwnFileEncoding DecideOwnFileEncoding(std::string_view bytes);

// True when the UTF-8 text's every non-ASCII character is two bytes long
// with a second byte of A1 to BF: what GBK Chinese looks like when its bytes
// are read as UTF-8 (the second byte of a GB2312 character is A1 or above).
// Other UTF-8 (three-byte characters such as Chinese; Cyrillic letters
// such as П or р) is not GBK read as UTF-8. Accented Latin letters such as
// é have the shape too.
bool LooksLikeGbkText(std::string_view utf8);

struct OwnFileLine {
    std::string text;          // UTF-8
    OwnFileEncoding encoding;  // the encoding it was read in
    bool valid = true;         // false: valid in neither, read with U+FFFD
};

// One line of a file in `fileEncoding` (or a field of such a line): in that
// encoding when the line is valid in it, else in the other one when valid
// there (a line another program added), else in the file's encoding with
// U+FFFD for what cannot be read.
OwnFileLine DecodeOwnFileLine(std::string_view line, OwnFileEncoding fileEncoding);

// The whole text of one of the program's own files: its encoding decided,
// then each line read as DecodeOwnFileLine says (a leading BOM is dropped;
// line endings stay).
std::string DecodeOwnFileText(std::string_view bytes);

// Length in bytes of the longest prefix of at most maxBytes that does not
// cut a UTF-8 character in two.
size_t Utf8PrefixLength(std::string_view utf8, size_t maxBytes);

// Decodes one code point at pos; on invalid input returns U+FFFD and
// advances by one byte. Advances pos past what it consumed.
char32_t DecodeUtf8At(std::string_view utf8, size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace base
