/*
 * Converts tag text between UTF-8 and the UTF-16LE bytes media files carry, with lenient
 * converters that cut at a terminator and strict ones that return nothing for bytes that do not
 * decode. It also turns sample counts into the Duration and Bitrate fields, splits paths and URLs
 * into named parts, and guesses a picture's MIME type from its leading bytes. No function keeps
 * state between calls.
 */
#include "media/TagText.h"

#include "base/Text.h"
#include "media/FormatTables.h"
#include "media/TagFields.h"

#include <cmath>
#include <cstdio>

namespace media {

std::string_view CutAtNul(std::string_view bytes) {
    const size_t end = bytes.find('\0');
    return end == std::string_view::npos ? bytes : bytes.substr(0, end);
}

namespace {

// The whole units before the first zero unit.
std::string_view CutAtZeroUnit(std::string_view utf16le) {
    // Whole units only: 5 bytes give 2 units, so a trailing odd byte never reaches the decoder; a
    // zero unit at index 1 then cuts that to 2 bytes.
    size_t units = utf16le.size() / 2;
    for (size_t i = 0; i < units; ++i) {
        // Both bytes must be zero: the single zero byte in the encoding of an ASCII letter, such
        // as 'A' followed by 00, is not a terminator.
        if (utf16le[2 * i] == 0 && utf16le[2 * i + 1] == 0) {
            units = i;
            break;
        }
    }
    return utf16le.substr(0, units * 2);
}

}  // namespace

std::string WideToText(std::string_view utf16le) { return base::Utf16LeBytesToUtf8(CutAtZeroUnit(utf16le)); }

std::string TextToWide(std::string_view text) {
    std::string wide = base::Utf8ToUtf16LeBytes(CutAtNul(text));
    // Two zero bytes form the one terminating unit, so even empty text yields 2 bytes.
    wide.append(2, '\0');
    return wide;
}

// Strict conversions: a single byte or unit that does not decode fails the
// whole text, so text that holds U+FFFD itself stays apart from bytes that
// are not text.

std::optional<std::string> Utf16BytesToText(std::string_view bytes, bool bigEndian) {
    // Clearing the lowest bit of the size drops an odd last byte: 7 bytes become 6.
    bytes = bytes.substr(0, bytes.size() & ~size_t{1});
    return bigEndian ? base::Utf16BeBytesToUtf8Strict(bytes) : base::Utf16LeBytesToUtf8Strict(bytes);
}

std::optional<std::string> ValidUtf8BytesToText(std::string_view bytes) {
    if (!base::IsValidUtf8(bytes)) return std::nullopt;
    return std::string(bytes);
}

// Bytes after the first zero byte are cut before validation, so they cannot fail the text.
std::optional<std::string> Utf8BytesToText(std::string_view bytes) { return ValidUtf8BytesToText(CutAtNul(bytes)); }

std::optional<std::string> WideBytesToText(std::string_view utf16le) {
    return Utf16BytesToText(CutAtZeroUnit(utf16le), false);
}

std::string FormatMinutesSeconds(long long seconds) {
    if (seconds < 0) seconds = 0;
    char buffer[32];
    // 125 gives "02:05"; 3725 gives "62:05", since minutes are the whole quotient and never wrap.
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", seconds / 60, seconds % 60);
    return buffer;
}

void SetLengthAndBitRate(std::uint64_t samples, std::uint64_t rate, std::uint64_t audioBytes, double lowestBitRate,
                         TagFields& fields) {
    // Both fields are cleared first, so each early return below leaves them empty rather than
    // holding an earlier value.
    fields.Duration.clear();
    fields.Bitrate.clear();
    if (!IsPlausibleSampleRate(rate)) return;
    const double seconds = double(samples) / double(rate);
    if (!CouldHold(audioBytes, seconds, lowestBitRate)) return;
    // Whole seconds by integer division: 450000 samples at 44100 Hz give 10 s, shown as "00:10".
    fields.Duration = FormatMinutesSeconds(static_cast<long long>(samples / rate));
    // The seconds > 0 test keeps a zero-sample stream from dividing by zero; 1,280,000 bytes over
    // 80 s give 128000 bit/s, stored as "128".
    const double bitsPerSecond = seconds > 0 ? double(audioBytes) * 8 / seconds : -1;
    if (seconds > 0 && IsPlausibleBitRate(bitsPerSecond))
        fields.Bitrate = std::to_string(std::llround(bitsPerSecond / 1000));
}

namespace {

size_t LastSeparator(std::string_view path) { return path.find_last_of("/\\"); }

std::string_view FileNameOf(std::string_view path) {
    const size_t sep = LastSeparator(path);
    return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

std::string_view FolderOf(std::string_view path) {
    const size_t sep = LastSeparator(path);
    return sep == std::string_view::npos ? path : path.substr(0, sep);
}

std::string_view ExtensionOf(std::string_view path) {
    const std::string_view name = FileNameOf(path);
    const size_t dot = name.rfind('.');
    // Only the file name is searched, so a dot in a folder name is ignored: "d.x/a.b.mp3" gives
    // "mp3", and a name without a dot gives empty.
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

}  // namespace

std::string GetPathPart(std::string_view path, PathPart kind) {
    switch (kind) {
        case PathPart::BaseName: {
            const std::string_view name = FileNameOf(path);
            const size_t dot = name.rfind('.');
            return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
        }
        case PathPart::FileName:
            return std::string(FileNameOf(path));
        case PathPart::Extension:
            return std::string(ExtensionOf(path));
        case PathPart::Folder:
            return std::string(FolderOf(path));
        case PathPart::LastFolder:
            return std::string(FileNameOf(FolderOf(path)));
        case PathPart::UrlExtension: {
            const size_t query = path.rfind('?');
            // Without a query this is the plain file extension; with one, the dot is sought only
            // before the last '?': "h/x.mp3?a=b" gives "mp3".
            if (query == std::string_view::npos) return std::string(ExtensionOf(path));
            const std::string_view before = path.substr(0, query);
            const size_t dot = before.rfind('.');
            if (dot == std::string_view::npos) return {};
            // In "h/d.x/file?q" the last dot sits in a folder name, so ext is "x/file" and the
            // check below returns empty.
            const std::string_view ext = before.substr(dot + 1);
            // A dot in a folder name of the URL is not an extension.
            if (ext.find_first_of("/\\") != std::string_view::npos) return {};
            return std::string(ext);
        }
    }
    return {};
}

std::string GetPathPart(std::string_view path, int kind) {
    if (kind < 1 || kind > 6) return {};
    return GetPathPart(path, static_cast<PathPart>(kind));
}

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

std::string_view PictureMime(std::string_view data) {
    auto startsWith = [&](std::string_view prefix) { return data.substr(0, prefix.size()) == prefix; };
    if (startsWith("\x89PNG")) return "image/png";
    if (startsWith("GIF8")) return "image/gif";
    if (startsWith("BM")) return "image/bmp";
    // WebP needs both the RIFF signature and "WEBP" at offset 8, after the 4-byte chunk size.
    if (startsWith("RIFF") && data.substr(8, 4) == "WEBP") return "image/webp";
    return "image/jpeg";
}

}  // namespace media
