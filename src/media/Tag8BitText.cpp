/*
 * Maps base's 8-bit text judgement onto tag encodings and uses it to decode and encode tag text.
 * Every reading goes through Read, with candidates that always include Windows-1252 and, for
 * fixed-width fields, allow a cut last character. Certainty, encoding and text therefore all come
 * from the same judgement. Several values get one encoding, decided on their "/"-joined bytes.
 * Encoding tries Windows-1252, then GBK, then UTF-8, and keeps the first whose bytes decode back
 * to the same text.
 */
#include "media/Tag8BitText.h"

#include "base/EightBitText.h"
#include "base/Text.h"

#include <algorithm>
#include <optional>

namespace media {
namespace {

Tag8BitEncoding FromBase(base::EightBitEncoding encoding) {
    switch (encoding) {
        case base::EightBitEncoding::Ascii:
            return Tag8BitEncoding::Ascii;
        case base::EightBitEncoding::Gbk:
            return Tag8BitEncoding::Gbk;
        case base::EightBitEncoding::Utf8:
            return Tag8BitEncoding::Utf8;
        case base::EightBitEncoding::Windows1252:
            return Tag8BitEncoding::Windows1252;
    }
    // Reached only for a value outside the four listed enumerators; such a value maps to
    // Windows-1252.
    return Tag8BitEncoding::Windows1252;
}

base::EightBitCandidates CandidatesOf(Tag8BitField field) {
    return {.windows1252 = true, .fixedWidth = field == Tag8BitField::FixedWidth};
}

base::EightBitText Read(std::string_view bytes, Tag8BitField field) {
    return base::Read8BitText(bytes, CandidatesOf(field));
}

// The least margin of a certain reading: on the catalogues, texts read with
// a margin of 6 were still misread now and then, none from 8 on.
constexpr int kCertainMargin = 8;

bool IsAsciiText(std::string_view bytes) {
    // ASCII means no byte has its top bit set; an empty text counts as ASCII.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
}

}  // namespace

Tag8BitField FixedFieldKind(std::string_view bytes, size_t width) {
    // With width 30, 30 bytes ending in a non-space are FixedWidth; 29 bytes, or bytes ending in a
    // space, are read as Frame.
    return bytes.size() == width && bytes.back() != ' ' ? Tag8BitField::FixedWidth : Tag8BitField::Frame;
}

bool Is8BitTagReadingCertain(std::string_view bytes, Tag8BitField field) {
    return base::Read8BitMargin(bytes, CandidatesOf(field)) >= kCertainMargin;
}

Tag8BitEncoding Decide8BitTagEncoding(std::string_view bytes, Tag8BitField field) {
    return FromBase(Read(bytes, field).encoding);
}

std::string Decode8BitTagText(std::string_view bytes, Tag8BitField field) { return Read(bytes, field).text; }

std::vector<std::string> Decode8BitTagValues(const std::vector<std::string_view>& values) {
    std::vector<std::string> texts;
    // A single value is decoded on its own; an empty list returns an empty vector.
    if (values.size() == 1) texts.push_back(Decode8BitTagText(values.front()));
    if (values.size() <= 1) return texts;
    std::string joined;
    for (std::string_view value : values) {
        // For example, "a" and "b" are joined as "a/b", the same form the frame takes when it is
        // written as one value.
        if (!joined.empty()) joined += '/';
        joined += value;
    }
    const Tag8BitEncoding encoding = Decide8BitTagEncoding(joined);
    for (std::string_view value : values) {
        switch (encoding) {
            case Tag8BitEncoding::Ascii:
            case Tag8BitEncoding::Utf8:
                // Valid as a whole, so valid in each piece: "/" and the
                // zero byte between values are never inside a character.
                texts.emplace_back(value);
                break;
            case Tag8BitEncoding::Gbk:
                // A piece that strict GBK rejects on its own falls back to a Windows-1252 reading
                // of that piece.
                texts.push_back(base::GbkToUtf8Strict(value).value_or(base::Windows1252ToUtf8(value)));
                break;
            case Tag8BitEncoding::Windows1252:
                texts.push_back(base::Windows1252ToUtf8(value));
                break;
        }
    }
    return texts;
}

Tag8BitBytes Encode8BitTagText(std::string_view text, Tag8BitField field) {
    if (IsAsciiText(text)) return {std::string(text), Tag8BitEncoding::Ascii};
    const auto readsBack = [text, field](const std::string& bytes) { return Decode8BitTagText(bytes, field) == text; };
    // Windows-1252 bytes are kept only if the decision reads them back as the same text, since it
    // may judge those bytes to be GBK.
    if (std::optional<std::string> latin = base::Utf8ToWindows1252(text); latin && readsBack(*latin))
        return {std::move(*latin), Tag8BitEncoding::Windows1252};
    std::string gbk = base::Utf8ToGbk(text);
    if (readsBack(gbk)) return {std::move(gbk), Tag8BitEncoding::Gbk};
    // UTF-8 is used only for valid UTF-8 that also reads back unchanged.
    if (base::IsValidUtf8(text) && readsBack(std::string(text))) return {std::string(text), Tag8BitEncoding::Utf8};
    // When no encoding reads back, the GBK bytes are returned anyway.
    return {std::move(gbk), Tag8BitEncoding::Gbk};
}

}  // namespace media
