#include "player/PlaylistFile.h"

#include "base/Files.h"
#include "base/ProgramFolder.h"
#include "base/Strings.h"
#include "base/Text.h"

#include <algorithm>

namespace player {

namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kFullWidthBar = "｜";

std::string Join(const std::vector<std::string>& pieces, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) {
        if (i > from) out += '|';
        out += pieces[i];
    }
    return out;
}

// The fields of one row, split at "|". Our writer keeps "|" out of every
// field but the path, so in our own rows the path is everything before the
// last four separators. The Windows program could leave a "|" in a name,
// but its paths never hold one: there the path is the first field.
PlaylistEntry FieldsOf(const std::vector<std::string>& f, bool windowsRow) {
    PlaylistEntry entry;
    if (f.size() < 5) {
        entry.path = f.empty() ? std::string() : f[0];
        return entry;
    }
    const size_t n = f.size();
    entry.flag = f[n - 1];
    entry.duration = f[n - 2];
    if (windowsRow) {
        entry.path = f[0];
        entry.name = Join(f, 2, n - 2);
    } else {
        entry.path = Join(f, 0, n - 4);
        entry.name = f[n - 3];
    }
    return entry;
}

// True for the number column as our writer fills it ("%3s" of the number)
// or a hand edit leaves it: digits, maybe with blanks around them.
bool IsNumberField(std::string_view field) {
    const std::string digits = base::Trim(field);
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
}

// One row of a file in `fileEncoding`, decoded before it is split: a GBK
// row is split only where "|" is a character of GBK, not the second byte
// of one (東 is 96 7C).
PlaylistEntry ParseRow(std::string_view row, base::OwnFileEncoding fileEncoding) {
    using enum base::OwnFileEncoding;
    if (fileEncoding == Gbk) {
        // The Windows program's file: its paths are GBK text like the rest.
        // A row that is certainly UTF-8 is one of ours.
        const base::OwnFileLine decoded = base::DecodeOwnFileLine(row, Gbk);
        return FieldsOf(base::SplitText(decoded.text, "|"), decoded.encoding == Gbk);
    }
    // Our own file: a path holds the bytes the file system gave (UTF-8 or
    // not) and keeps them; our writer's fields after it are UTF-8, and the
    // number column stands fourth from the end.
    const std::vector<std::string> fields = base::SplitText(row, "|");
    PlaylistEntry entry = FieldsOf(fields, false);
    if (base::IsValidUtf8(row)) return entry;
    std::string* const textFields[] = {&entry.name, &entry.duration, &entry.flag};
    const bool ours = fields.size() >= 5 && IsNumberField(fields[fields.size() - 4]) &&
                      std::all_of(std::begin(textFields), std::end(textFields),
                                  [](const std::string* field) { return base::IsValidUtf8(*field); });
    if (ours) return entry;
    if (base::GbkToUtf8Strict(row)) {
        // A row another program wrote in GBK: split where GBK has a "|";
        // its path keeps its bytes, as paths in our file do.
        entry = FieldsOf(base::SplitGbkText(row, '|'), true);
        for (std::string* field : textFields) *field = base::GbkToUtf8(*field);
        return entry;
    }
    // Valid in neither encoding as a whole (a row pieced together from both,
    // or with a stray byte): each field after the path is read by itself.
    for (std::string* field : textFields) *field = base::DecodeOwnFileLine(*field, Utf8).text;
    return entry;
}

}  // namespace

std::string PlaylistFilePath() { return base::ProgramFolder() + "/" + std::string(kPlaylistFileName); }

std::string FormatEntryNumber(size_t number) { return base::PadLeft(std::to_string(number), 3); }

bool IsStorablePath(std::string_view path) {
    return !path.empty() && path.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string StorableField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '|')
            out += kFullWidthBar;
        else if (c == '\r' || c == '\n')
            out += ' ';
        else if (c != '\0')
            out += c;
    }
    return out;
}

std::string FormatPlaylistFile(const std::vector<PlaylistEntry>& entries) {
    std::string out(kPlaylistFileHeader);
    out.reserve(entries.size() * 96);
    size_t number = 0;
    for (const PlaylistEntry& e : entries) {
        if (!IsStorablePath(e.path)) continue;
        out += kLineBreak;
        out += e.path;
        out += '|';
        out += FormatEntryNumber(++number);
        out += '|';
        out += StorableField(e.name);
        out += '|';
        out += StorableField(e.duration);
        out += '|';
        out += StorableField(e.flag);
    }
    return out;
}

std::optional<std::vector<PlaylistEntry>> ParsePlaylistFile(std::string_view bytes) {
    // A UTF-16 file is read as the UTF-8 file it stands for.
    if (std::optional<std::string> text = base::DecodeUtf16File(bytes)) return ParsePlaylistFile(*text);
    if (bytes.substr(0, base::kUtf8Bom.size()) == base::kUtf8Bom) bytes.remove_prefix(base::kUtf8Bom.size());
    std::string_view rest = bytes;
    const std::string_view header = base::TakeOwnFileLine(rest);
    // The header's bytes tell our UTF-8 file from the Windows program's GBK.
    base::OwnFileEncoding encoding;
    if (header == kPlaylistFileHeader) {
        encoding = base::OwnFileEncoding::Utf8;
    } else if (header == base::Utf8ToGbk(kPlaylistFileHeader)) {
        encoding = base::OwnFileEncoding::Gbk;
    } else {
        return std::nullopt;
    }
    std::vector<PlaylistEntry> entries;
    while (!rest.empty()) {
        std::string_view line = base::TakeOwnFileLine(rest);
        if (line.empty()) continue;
        PlaylistEntry entry = ParseRow(line, encoding);
        entry.name = StorableField(entry.name);
        entry.duration = StorableField(entry.duration);
        entry.flag = StorableField(entry.flag);
        if (IsStorablePath(entry.path)) entries.push_back(std::move(entry));
    }
    return entries;
}

bool WritePlaylistFile(const std::string& path, const std::vector<PlaylistEntry>& entries) {
    return base::WriteWholeFile(path, FormatPlaylistFile(entries));
}

std::string MoveUnloadableAside(const std::string& path) {
    for (int attempt = 1; attempt < 1000; ++attempt) {
        std::string aside = path + ".bad" + (attempt == 1 ? std::string() : std::to_string(attempt));
        if (base::PathExists(aside)) continue;
        return base::RenameFile(path, aside) ? aside : std::string();
    }
    return {};
}

}  // namespace player
