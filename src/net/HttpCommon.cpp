/*
 * Header-text helpers and reply decoding used by the request routines. Most functions split a
 * header block with HeaderLines, which yields views into the caller's text, so that text must
 * outlive the views. The edit functions (NormalizeContentTypeName, AddMissingLines,
 * AddFormContentType) build the outgoing header text in place. The read functions
 * (ResponseHeaderValue, CollectReceivedCookies, StatusTextOf, HeaderLinesOnly, TakeCookies) pull
 * pieces from a received raw header block. PageTextInUtf8 looks for a meta charset in the first
 * kCharsetProbeBytes of a page and converts the page to UTF-8 when it finds one.
 */
#include "net/HttpCommon.h"

#include "base/Iconv.h"
#include "base/Text.h"
#include "net/RegexObject.h"
#include "net/TextHelpers.h"
#include "net/UrlHelpers.h"

namespace net::http {

namespace {

// The meta tag that names an HTML page's character set.
constexpr const char* kCharsetMetaPattern = R"(<meta.+?charset=[^\w]?([-\w]+))";
// A meta charset tag that starts past this many bytes is not seen, and the page is returned
// unconverted.
constexpr size_t kCharsetProbeBytes = 1024;

// Removes at most one trailing CR, so lines ending in CR LF and lines ending in LF alone come out
// the same.
std::string_view WithoutCr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

// Empty lines are dropped, including the blank line that closes a header block. Each returned view
// points into text.
std::vector<std::string_view> HeaderLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::string_view line : SplitText(text, "\n")) {
        line = WithoutCr(line);
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

bool HasHeaderLine(std::string_view text, std::string_view name) {
    for (std::string_view line : HeaderLines(text)) {
        // Requiring a colon keeps the status line, such as "HTTP/1.1 200 OK", from matching any
        // header name.
        if (line.find(':') != std::string_view::npos && EqualsIgnoreCase(HeaderLineName(line), name)) return true;
    }
    return false;
}

void AppendHeaderLine(std::string& text, std::string_view line) {
    if (!text.empty()) text += "\r\n";
    text += line;
}

void NormalizeContentTypeName(std::string& text) {
    constexpr std::string_view kName = "Content-Type";
    for (size_t lineStart = 0; lineStart < text.size();) {
        // The last line may have no '\n'; find then gives npos, and min clamps the end to the text
        // size.
        const size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
        const std::string_view line = std::string_view(text).substr(lineStart, lineEnd - lineStart);
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos && EqualsIgnoreCase(TrimBlanks(line.substr(0, colon)), kName)) {
            // Overwrites exactly kName.size() characters, starting at the first non-blank
            // character of the line. For example, "content-type: text/plain" becomes
            // "Content-Type: text/plain".
            text.replace(lineStart + line.find_first_not_of(" \t"), kName.size(), kName);
        }
        // Past the last line this index goes beyond the size, which ends the loop.
        lineStart = lineEnd + 1;
    }
}

void AddMissingLines(std::string& text, std::initializer_list<std::string> lines) {
    for (const std::string& line : lines) {
        // Each name is checked against the text as it grows, so a caller's line with the same name
        // always wins over the default.
        if (!HasHeaderLine(text, HeaderLineName(line))) AppendHeaderLine(text, line);
    }
}

void AddFormContentType(std::string& text) {
    NormalizeContentTypeName(text);
    AddMissingLines(text, {"Content-Type: application/x-www-form-urlencoded"});
}

std::string ResponseHeaderValue(std::string_view rawHeaders, std::string_view name) {
    std::string value;
    for (std::string_view line : HeaderLines(rawHeaders)) {
        // There is no early return: a later line with the same name overwrites an earlier one, so
        // the last one counts.
        if (EqualsIgnoreCase(HeaderLineName(line), name)) value = HeaderLineValue(line);
    }
    return value;
}

std::string CollectReceivedCookies(std::string_view rawHeaders) {
    std::string cookies;
    for (std::string_view line : HeaderLines(rawHeaders)) {
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || !EqualsIgnoreCase(TrimBlanks(line.substr(0, colon)), "Set-Cookie")) {
            continue;
        }
        std::string_view pair = line.substr(colon + 1);
        // Keeps only the part before the first ';'. For example, "Set-Cookie: sid=abc; Path=/"
        // gives "sid=abc".
        pair = TrimBlanks(pair.substr(0, std::min(pair.find(';'), pair.size())));
        if (pair.empty()) continue;
        if (!cookies.empty()) cookies += "; ";
        cookies += pair;
    }
    return cookies;
}

std::string StatusTextOf(std::string_view rawHeaders) {
    // The status line runs up to the first CR LF. For "HTTP/1.1 404 Not Found" the result is "404
    // Not Found". A line with no space gives "".
    std::string_view statusLine = rawHeaders.substr(0, std::min(rawHeaders.find("\r\n"), rawHeaders.size()));
    const size_t space = statusLine.find(' ');
    return space == std::string_view::npos ? std::string() : std::string(statusLine.substr(space + 1));
}

std::string HeaderLinesOnly(std::string_view rawHeaders) {
    const size_t end = rawHeaders.find("\r\n");
    // Skips the status line and its CR LF. A block with no CR LF gives "".
    return end == std::string_view::npos ? std::string() : std::string(rawHeaders.substr(end + 2));
}

void TakeCookies(std::string_view rawHeaders, std::string& cookies, std::string& received, bool merge) {
    received = CollectReceivedCookies(rawHeaders);
    // The merged result replaces received; the cookies argument itself is not changed here.
    if (merge) received = MergeCookies(cookies, received);
}

std::string PageTextInUtf8(std::string bytes) {
    RegexObject regex;
    const std::string_view head = std::string_view(bytes).substr(0, kCharsetProbeBytes);
    if (!regex.Execute(kCharsetMetaPattern, head) || regex.MatchCount() == 0) return bytes;
    // Sub-match 1 is the charset name, lowercased so the comparisons below match "GB2312" as well
    // as "gb2312".
    const std::string charset = ToLowerAscii(regex.GetSubMatch(1, 1));
    if (charset.empty()) return bytes;
    // A page declared as UTF-8 is still passed through SanitizeUtf8.
    if (charset == "utf-8" || charset == "utf8") return base::SanitizeUtf8(bytes);
    if (charset == "gbk" || charset == "gb2312" || charset == "gb18030" || charset == "x-gbk" || charset == "cp936") {
        return base::GbkToUtf8(bytes);
    }
    std::string converted;
    size_t consumed = 0;
    // Any other name goes to iconv; if the conversion does not succeed, the original bytes are
    // returned.
    if (base::iconv::Convert(charset.c_str(), "UTF-8", bytes, converted, consumed) != base::iconv::Result::Ok) {
        return bytes;  // a set we cannot read: the page as it came
    }
    return converted;
}

}  // namespace net::http
