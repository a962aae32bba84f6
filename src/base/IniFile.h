// An INI file held in memory as its lines, so that an edit changes only the
// line of the item it sets and every other line (comments, blank lines,
// odd lines, duplicates, line endings) is written back with the same text:
// byte for byte where it was read as UTF-8, in UTF-8 where it was GBK.
//
//   base::IniFile ini = base::IniFile::Parse(bytes);
//   std::string mode = ini.Get("Orther", "Mode");     // "" when missing
//   ini.Set("Orther", "Mode", "2");
//   std::string out = ini.Serialize();
//
// Rules, as the program's settings file has always been read:
//   - "[name]" starts a section; section and key names match without regard
//     to ASCII letter case and without the blanks around them;
//   - "key=value": the key is what stands before the first "=", the value
//     what follows it, both without surrounding blanks and tabs;
//   - lines starting with ";" or "#", lines without "=", and items before
//     the first section are kept but never match;
//   - when a section or key appears twice, the first one counts.
// For items by path, with caching and atomic saves, see IniItems.h.
#pragma once

#include "base/Text.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

class IniFile {
public:
    // Bytes of a file. Its encoding is decided from all of it (ours is
    // UTF-8, the Windows program's GBK) and each line is read in it, a line
    // that is not valid there in the other one, a line that is certainly
    // UTF-8 by itself as UTF-8 (see DecideOwnFileEncoding and
    // DecodeOwnFileLine in Text.h). Serialize() writes every line in UTF-8: lines read as UTF-8
    // come back byte for byte, lines read as GBK (in a GBK file, all of
    // them) are written in UTF-8 with the same text, so that a line an edit
    // writes never stands beside GBK lines it could be taken for, and the
    // saved file reads as UTF-8 on the next start. A line valid in neither
    // encoding keeps its bytes in a UTF-8 file and is written as it was read
    // in a GBK one; either way it reads back as it read before. Lines end
    // at CR LF, LF or a CR alone, and keep their endings. A UTF-16 file (by
    // its byte-order mark) is read whole and written in UTF-8 with a BOM.
    static IniFile Parse(std::string_view bytes);

    // The value, or nothing when the section or key is missing.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // The value, or "" when missing.
    std::string Get(std::string_view section, std::string_view key) const;

    // Sets a value: replaces the value of the existing line, or adds the
    // key after the last item of its section, or adds the section at the
    // end. A value is cut at its first line break, so it cannot add lines,
    // and invalid UTF-8 in it becomes U+FFFD, so the file stays UTF-8.
    // Refuses (false) a section or key name that could not be read back:
    // empty, not UTF-8, or holding "]", "=" or a line break, or a key
    // starting with ";" or "#".
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    // Remove the first matching key line, or the first matching section
    // (its header and every line up to the next section). False when there
    // is nothing to remove.
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

    // The file's bytes.
    std::string Serialize() const;

    // The encoding the file was read in.
    OwnFileEncoding Encoding() const { return encoding_; }

private:
    struct Line {
        std::string text;    // UTF-8, without its line ending
        std::string end;     // "\r\n", "\n", "\r" or "" (last line)
        std::string stored;  // the bytes read, for a line that is kept as bytes until it is edited
    };

    // Index of the header line of the first matching section, or npos.
    size_t FindSection(std::string_view section) const;
    // Index of the first matching key line of the section at `header`.
    size_t FindKey(size_t header, std::string_view key) const;
    // One past the last line of the section at `header`.
    size_t SectionEnd(size_t header) const;
    std::string NewLineEnding() const;
    void InsertLine(size_t at, std::string text);

    std::vector<Line> lines_;
    bool bom_ = false;
    OwnFileEncoding encoding_ = OwnFileEncoding::Utf8;
};

}  // namespace base
