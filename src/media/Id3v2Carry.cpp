#include "media/Id3v2Carry.h"

#include "base/Text.h"
#include "media/FormatTables.h"
#include "media/Id3v1.h"
#include "media/Id3v2.h"
#include "media/Id3v2Frames.h"

#include <algorithm>

namespace media {
namespace {

bool IsAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

// Characters of the scripts a music library's names are written in:
// printable ASCII, Latin, Greek, Cyrillic, general punctuation, CJK
// punctuation, kana, the common CJK ideographs, Hangul syllables and full-
// width forms. A reading that yields anything else (private use,
// unassigned, rare scripts, controls) may be the wrong one.
bool IsCommonCharacter(char32_t c) {
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0x24F) || (c >= 0x370 && c <= 0x4FF) ||
           (c >= 0x2010 && c <= 0x205E) || (c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xFF01 && c <= 0xFF5E);
}

// A GBK pair that is a hanzi or CJK punctuation, and whose trail byte, where
// it falls in the ASCII range, is no letter or digit: Windows-1252 text
// ("Ça", "°C", "¡V", "£o") forms pairs of accented letters or symbols
// with the ASCII letters after them.
bool IsCommonGbkPair(unsigned char lead, unsigned char trail) {
    if (trail >= 0xA1 && trail <= 0xFE) {
        return (lead >= 0xB0 && lead <= 0xF7) || lead == 0xA1 || lead == 0xA3 || (lead >= 0x81 && lead <= 0xA0);
    }
    const bool extensionHanzi = (lead >= 0x81 && lead <= 0xA0) || (lead >= 0xAA && lead <= 0xFE);
    if (trail >= 0x80 && trail <= 0xA0) return extensionHanzi;
    return trail >= 0x40 && trail <= 0x7E && extensionHanzi && !IsAsciiAlnum(trail);
}

// Bytes of a character cut at the end of `bytes`: an incomplete UTF-8
// sequence after valid UTF-8, or a GBK lead byte alone at the end.
size_t Utf8CutLength(std::string_view bytes) {
    for (size_t k = 1; k <= 3 && k <= bytes.size(); ++k) {
        const size_t start = bytes.size() - k;
        const auto lead = static_cast<unsigned char>(bytes[start]);
        const size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        const bool continued = std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(start) + 1, bytes.end(),
                                           [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; });
        if (needed > k && continued) return k;
    }
    return 0;
}

size_t GbkCutLength(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
        } else if (i + 1 == bytes.size()) {
            return 1;
        } else {
            i += 2;
        }
    }
    return 0;
}

bool CertainUtf8(std::string_view bytes, std::string_view text) {
    if (!base::IsValidUtf8(bytes) || bytes != text) return false;
    for (size_t pos = 0; pos < bytes.size();) {
        if (!IsCommonCharacter(base::DecodeUtf8At(bytes, pos))) return false;
    }
    return true;
}

bool IsAsciiLetterAt(std::string_view bytes, size_t at) {
    if (at >= bytes.size()) return false;
    const auto c = static_cast<unsigned char>(bytes[at]);
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

// GBK of common pairs, none of them touching an ASCII letter: Windows-1252
// punctuation or accented letters next to each other ("…é") form such
// pairs too, inside words.
bool CertainGbk(std::string_view bytes, std::string_view text) {
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            if (lead < 0x20 || lead == 0x7F) return false;
            ++i;
            continue;
        }
        if (i + 1 == bytes.size() || !IsCommonGbkPair(lead, static_cast<unsigned char>(bytes[i + 1])) ||
            (i > 0 && IsAsciiLetterAt(bytes, i - 1)) || IsAsciiLetterAt(bytes, i + 2))
            return false;
        i += 2;
    }
    return base::GbkToUtf8Strict(bytes) == std::optional<std::string>(std::string(text));
}

// Whether `text` is what the 8-bit bytes certainly say: UTF-8 or GBK of
// common characters, whole or cut inside the last character.
bool CertainReading(std::string_view bytes, std::string_view text) {
    const std::string_view utf8 = bytes.substr(0, bytes.size() - Utf8CutLength(bytes));
    const std::string_view gbk = bytes.substr(0, bytes.size() - GbkCutLength(bytes));
    return CertainUtf8(utf8, text) || CertainGbk(gbk, text);
}

std::optional<CarriedValue> FromId3v1(std::string TagFields::*field, const std::string& shown, std::string_view block) {
    if (field == &TagFields::Genre) {
        // By number, as 2.3 refers to ID3v1 genres: every reader names it
        // as it named the genre byte.
        const auto genre = static_cast<unsigned char>(block[127]);
        if (genre < kGenreCount && kGenreNames[genre] == shown) return CarriedValue{"(" + std::to_string(genre) + ")"};
        return std::nullopt;
    }
    const std::string_view bytes = Id3v1FieldBytes(block, field);
    if (bytes.empty()) return CarriedValue{shown};  // the track
    if (id3v2::IsAscii(bytes)) return CarriedValue{std::string(bytes), true};
    if (CertainReading(bytes, shown)) return CarriedValue{shown};
    // The stored bytes, where we read them in a frame as in the ID3v1 tag.
    if (DecodeId3v2FrameText(std::string(1, '\0') + std::string(bytes)) == shown)
        return CarriedValue{std::string(bytes), true};
    return std::nullopt;
}

}  // namespace

std::optional<CarriedValue> CarryShownField(std::string TagFields::*field, const TagFields& shown,
                                            const OtherMp3Tags* others) {
    const std::string& value = shown.*field;
    if (value.empty()) return std::nullopt;
    TagFields v1;
    if (others == nullptr || !ParseId3v1Tag(others->id3v1Block, v1)) return CarriedValue{value};
    const std::string& fromV1 = v1.*field;
    const std::string& fromApe = others->ape.*field;
    // Shown from APEv2 alone: its text.
    if (fromV1.empty()) return CarriedValue{value};
    // The APEv2 and ID3v1 tags disagree: readers of APEv2 show the one,
    // readers of ID3v1 alone the other, and a copy of either would change
    // what some reader shows.
    if (!fromApe.empty() && fromApe != fromV1) return std::nullopt;
    if (fromV1 != value) return CarriedValue{value};
    return FromId3v1(field, value, others->id3v1Block);
}

}  // namespace media
