// Decodes many byte strings in one process, for measuring how 8-bit text
// is read. Each input line is "MODE HEX": the bytes as an ID3v2 frame of
// encoding 0 (frame), as a fixed-width ID3v1 field (field), or as the whole
// of one of the program's own files (file); or UTF-8 text whose plausibility
// score is printed instead (score). Each output line is the hex of
// "ENCODING HEX": the encoding the text was read in (A ASCII, G GBK, U UTF-8,
// W Windows-1252; F for a file, read line by line) and the hex of the UTF-8
// text read; "-" for an input line that is not understood.
#include "base/EightBitText.h"
#include "base/Text.h"
#include "media/Tag8BitText.h"

#include <iostream>
#include <optional>
#include <string>

namespace {

std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

std::string ToHex(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        hex += kHex[static_cast<unsigned char>(c) >> 4];
        hex += kHex[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

std::optional<std::string> Decode(std::string_view mode, const std::string& bytes) {
    static constexpr char kEncodings[] = {'A', 'G', 'U', 'W'};
    const auto tag = [&bytes](media::Tag8BitField field) {
        const char encoding = kEncodings[static_cast<int>(media::Decide8BitTagEncoding(bytes, field))];
        return std::string(1, encoding) + ' ' + ToHex(media::Decode8BitTagText(bytes, field));
    };
    if (mode == "frame") return tag(media::Tag8BitField::Frame);
    if (mode == "field") return tag(media::Tag8BitField::FixedWidth);
    if (mode == "file") return "F " + ToHex(base::DecodeOwnFileText(bytes));
    if (mode == "score") return std::to_string(base::TextPlausibility(bytes));
    if (mode == "margin") return std::to_string(base::Read8BitMargin(bytes, {.windows1252 = true, .fixedWidth = true}));
    return std::nullopt;
}

}  // namespace

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        const size_t space = line.find(' ');
        std::optional<std::string> text;
        if (space != std::string::npos) {
            if (std::optional<std::string> bytes = FromHex(std::string_view(line).substr(space + 1)))
                text = Decode(std::string_view(line).substr(0, space), *bytes);
        }
        std::cout << (text ? *text : std::string("-")) << '\n';
    }
    return 0;
}
