// Pieces the three request routines share: header-text probes and edits,
// received-cookie collection, and the step from a routine's arguments to
// the transfer core.
#pragma once

#include "net/curl/Transfer.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace net::http {

// Non-empty lines of a header text (lines end with CR LF, or LF alone).
std::vector<std::string_view> HeaderLines(std::string_view text);

// True when a line of the header text starts with the header name (letter
// case ignored) followed by ":".
bool HasHeaderLine(std::string_view text, std::string_view name);

// Appends a line, with CR LF in front unless the text is empty.
void AppendHeaderLine(std::string& text, std::string_view line);

// Writes the name of a Content-Type line as "Content-Type".
void NormalizeContentTypeName(std::string& text);

// Appends each of the lines whose header name text does not have yet.
void AddMissingLines(std::string& text, std::initializer_list<std::string> lines);

// A POST's content type: the caller's line under its proper name, or the
// form type when the caller gave none.
void AddFormContentType(std::string& text);

// Value of the last line with this name in a response header block, or "".
std::string ResponseHeaderValue(std::string_view rawHeaders, std::string_view name);

// Cookies a response sets: "name=value" of every Set-Cookie line (name in
// any letter case), joined by "; ".
std::string CollectReceivedCookies(std::string_view rawHeaders);

// Status code and reason phrase of a header block: "404 Not Found".
std::string StatusTextOf(std::string_view rawHeaders);

// Header block without its status line (lines and the closing empty line).
std::string HeaderLinesOnly(std::string_view rawHeaders);

// The received cookies and the caller's cookie text after a response:
// received from the headers, merged into cookies when merge is true.
void TakeCookies(std::string_view rawHeaders, std::string& cookies, std::string& received, bool merge);

// An HTML page declaring a character set other than UTF-8 in a meta tag
// (within its first 1024 bytes) becomes UTF-8 text; anything else is kept.
std::string PageTextInUtf8(std::string bytes);

}  // namespace net::http
