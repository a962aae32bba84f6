// Text and code-page conversions.
//
// The program's own text is UTF-8. Bytes that a file format or a service
// defines as GBK (code page 936) or UTF-16LE are converted at that boundary
// with these routines. No conversion ever fails: invalid input is replaced
// (U+FFFD when decoding, "?" when encoding to GBK), never dropped silently
// or cut short.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// GBK bytes to UTF-8. Decodes as CP936; sequences CP936 rejects are tried as
// GB18030 (which covers the user-defined areas); what neither accepts
// becomes U+FFFD, one per undecodable byte.
std::string GbkToUtf8(std::string_view gbk);
// The same, but bytes that neither CP936 nor GB18030 decodes fail the whole
// text (no value) instead of becoming U+FFFD: for deciding whether bytes
// are GBK at all.
std::optional<std::string> GbkToUtf8Strict(std::string_view gbk);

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

// One line of one of the program's own files (or one field of such a
// line): UTF-8 when the bytes are valid UTF-8, otherwise GBK. A file holds
// both when another program wrote a line of it: each line is read alone,
// so one stray byte never turns the rest of the file into mojibake.
std::string DecodeOwnFileLine(std::string_view line);

// Text of one of the program's own files, each line decoded by itself as
// DecodeOwnFileLine says (a leading BOM is dropped; line endings stay).
std::string DecodeOwnFileText(std::string_view bytes);

// Length in bytes of the longest prefix of at most maxBytes that does not
// cut a UTF-8 character in two.
size_t Utf8PrefixLength(std::string_view utf8, size_t maxBytes);

// Decodes one code point at pos; on invalid input returns U+FFFD and
// advances by one byte. Advances pos past what it consumed.
char32_t DecodeUtf8At(std::string_view utf8, size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace base
