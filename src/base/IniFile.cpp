#include "base/IniFile.h"

#include "base/Strings.h"
#include "base/Text.h"

namespace base {
namespace {

constexpr size_t npos = std::string::npos;

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b) { return EqualsIgnoreCase(TrimBlanks(a), TrimBlanks(b)); }

// The name of a section header line, or nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = TrimBlanks(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    size_t close = line.find(']');
    if (close == npos) return std::nullopt;
    return line.substr(1, close - 1);
}

bool IsComment(std::string_view line) {
    line = TrimBlanks(line);
    return !line.empty() && (line.front() == ';' || line.front() == '#');
}

// Key and value of an item line.
bool SplitItem(std::string_view line, std::string_view& key, std::string_view& value) {
    if (IsComment(line) || SectionName(line)) return false;
    size_t eq = line.find('=');
    if (eq == npos) return false;
    key = TrimBlanks(line.substr(0, eq));
    value = TrimBlanks(line.substr(eq + 1));
    return true;
}

bool ValidName(std::string_view name) {
    name = TrimBlanks(name);
    return !name.empty() && name.find_first_of("]=\r\n") == npos && IsValidUtf8(name);
}

}  // namespace

IniFile IniFile::Parse(std::string_view bytes) {
    // A UTF-16 file is read as the UTF-8 file it stands for; the BOM keeps
    // it UTF-8 when saved.
    if (std::optional<std::string> text = DecodeUtf16File(bytes)) return Parse(std::string(kUtf8Bom) + *text);
    IniFile ini;
    ini.encoding_ = DecideOwnFileEncoding(bytes);
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        ini.bom_ = true;
        bytes.remove_prefix(kUtf8Bom.size());
    }
    while (!bytes.empty()) {
        Line line;
        std::string_view ending;
        const std::string_view raw = TakeOwnFileLine(bytes, &ending);
        line.end.assign(ending);
        OwnFileLine decoded = DecodeOwnFileLine(raw, ini.encoding_);
        line.text = std::move(decoded.text);
        if (!decoded.valid && ini.encoding_ == OwnFileEncoding::Utf8) line.stored.assign(raw);
        ini.lines_.push_back(std::move(line));
    }
    return ini;
}

size_t IniFile::FindSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto name = SectionName(lines_[i].text);
        if (name && SameName(*name, section)) return i;
    }
    return npos;
}

size_t IniFile::SectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && !SectionName(lines_[i].text)) ++i;
    return i;
}

size_t IniFile::FindKey(size_t header, std::string_view key) const {
    size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        std::string_view k, v;
        if (SplitItem(lines_[i].text, k, v) && SameName(k, key)) return i;
    }
    return npos;
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
    size_t header = FindSection(section);
    if (header == npos) return std::nullopt;
    size_t at = FindKey(header, key);
    if (at == npos) return std::nullopt;
    std::string_view k, v;
    SplitItem(lines_[at].text, k, v);
    return std::string(v);
}

std::string IniFile::Get(std::string_view section, std::string_view key) const {
    return Find(section, key).value_or("");
}

std::string IniFile::NewLineEnding() const {
    // New lines follow the file's own convention, told by its first line.
    for (const Line& line : lines_) {
        if (!line.end.empty()) return line.end;
    }
    return "\n";
}

void IniFile::InsertLine(size_t at, std::string text) {
    std::string end = NewLineEnding();
    // The line before gets a line ending if it was the unterminated last one.
    if (at > 0 && lines_[at - 1].end.empty()) lines_[at - 1].end = end;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), end, {}});
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    if (!ValidName(section) || !ValidName(key) || IsComment(key)) return false;
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    // A value in invalid UTF-8 would not read back as it was set.
    std::string cleanValue = SanitizeUtf8(value.substr(0, value.find_first_of("\r\n")));
    value = cleanValue;
    std::string item = std::string(key) + "=" + cleanValue;

    size_t header = FindSection(section);
    if (header == npos) {
        std::string header = "[";
        header.append(section).append("]");
        InsertLine(lines_.size(), std::move(header));
        InsertLine(lines_.size(), std::move(item));
        return true;
    }
    size_t at = FindKey(header, key);
    if (at != npos) {
        std::string_view k, v;
        SplitItem(lines_[at].text, k, v);
        if (v != TrimBlanks(value)) {
            // Keep the key as the file spells it; the line is UTF-8 from now on.
            std::string& text = lines_[at].text;
            text = text.substr(0, text.find('=') + 1) + std::string(value);
            lines_[at].stored.clear();
        }
        return true;
    }
    // After the section's last item (blank lines and comments that lead to
    // the next section stay where they are).
    size_t insertAt = header + 1;
    size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        std::string_view k, v;
        if (SplitItem(lines_[i].text, k, v)) insertAt = i + 1;
    }
    InsertLine(insertAt, std::move(item));
    return true;
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
    size_t header = FindSection(section);
    if (header == npos) return false;
    size_t at = FindKey(header, key);
    if (at == npos) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

bool IniFile::DeleteSection(std::string_view section) {
    size_t header = FindSection(section);
    if (header == npos) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
    return true;
}

std::string IniFile::Serialize() const {
    std::string out;
    for (const Line& line : lines_) {
        out += line.stored.empty() ? line.text : line.stored;
        out += line.end;
    }
    // What is written is UTF-8 and must be read back as UTF-8: where its
    // lines alone would look like GBK (texts such as "Ѧ֮ǫ", whose bytes are
    // GBK's 薛之谦), a BOM says which it is.
    if (bom_ || DecideOwnFileEncoding(out) != OwnFileEncoding::Utf8) out.insert(0, kUtf8Bom);
    return out;
}

}  // namespace base
