#include "media/Id3v2Downgrade.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace media::id3v2 {
namespace {

// The body of a frame after its encoding byte, as a list of parts:
//   'l'  ISO-8859-1 string with its terminator
//   't'  string in the frame's encoding with its terminator
//   'v'  strings in the frame's encoding up to the end (values, pairs)
//   's'  synchronised texts up to the end: a string, then a 4-byte time
//   '1', '3', '8'  that many bytes
//   'b'  bytes up to the end
// Every frame whose ID starts with "T" is a text frame ("v").
struct Layout {
    std::string_view id;
    std::string_view parts;
};
constexpr std::array<Layout, 17> kLayouts = {{
    {"TXXX", "tv"},
    {"WXXX", "tb"},
    {"COMM", "3tv"},
    {"USLT", "3tv"},
    {"USER", "3v"},
    {"APIC", "l1tb"},
    {"GEOB", "lttb"},
    {"SYLT", "311ts"},
    {"OWNE", "l8v"},
    {"COMR", "l8l1ttb"},
    {"IPLS", "v"},
    {"TIPL", "v"},
    {"TMCL", "v"},
    // iTunes' grouping and movement frames and the podcast feed are text
    // frames under other letters.
    {"GRP1", "v"},
    {"MVNM", "v"},
    {"MVIN", "v"},
    {"WFED", "v"},
}};

std::optional<std::string_view> LayoutOf(std::string_view id) {
    for (const Layout& layout : kLayouts) {
        if (layout.id == id) return layout.parts;
    }
    if (!id.empty() && id[0] == 'T') return "v";
    return std::nullopt;
}

bool IsPeopleList(std::string_view id) { return id == "IPLS" || id == "TIPL" || id == "TMCL"; }

// Text frames: several values are one value joined by "/" in 2.3.
bool JoinsValues(std::string_view id) { return id == "TXXX" || (LayoutOf(id) == "v" && !IsPeopleList(id)); }

bool IsChapter(std::string_view id) { return id == "CHAP" || id == "CTOC"; }

// One part of a body. Bytes that are not text keep their terminators in
// `raw`; a text's terminator is not in `raw`.
struct Piece {
    std::string_view raw;
    bool text = false;
    bool terminated = false;
    bool value = false;  // one of the values at the end
    std::optional<std::string> decoded;
};

std::vector<Piece> Split(std::string_view rest, unsigned char encoding, std::string_view parts) {
    std::vector<Piece> pieces;
    auto takeText = [&](bool value) {
        Piece piece;
        piece.text = true;
        piece.value = value;
        piece.raw = TakeString(rest, encoding, &piece.terminated);
        pieces.push_back(piece);
    };
    auto takeBytes = [&](size_t count) {
        Piece piece;
        piece.raw = rest.substr(0, std::min(count, rest.size()));
        rest.remove_prefix(piece.raw.size());
        pieces.push_back(piece);
    };
    for (const char part : parts) {
        if (rest.empty()) break;
        switch (part) {
            case 'l': {
                // An ISO-8859-1 string kept as bytes, its terminator with it.
                std::string_view after = rest;
                TakeString(after, kLatin);
                takeBytes(rest.size() - after.size());
                break;
            }
            case 't':
                takeText(false);
                break;
            case 'v':
                while (!rest.empty()) takeText(true);
                break;
            case 's':
                while (!rest.empty()) {
                    takeText(false);
                    takeBytes(4);
                }
                break;
            case 'b':
                takeBytes(rest.size());
                break;
            default:
                takeBytes(static_cast<size_t>(part - '0'));
                break;
        }
    }
    return pieces;
}

std::string Assemble(unsigned char encoding, unsigned char stored, const std::vector<Piece>& pieces) {
    std::string body(1, static_cast<char>(encoding));
    for (const Piece& piece : pieces) {
        if (piece.text && piece.decoded) {
            body += EncodeString(*piece.decoded, encoding, piece.terminated);
        } else {
            body += piece.raw;
            if (piece.text && piece.terminated) body.append(TerminatorWidth(stored), '\0');
        }
    }
    return body;
}

// The values at the end of `pieces` as one value joined by "/" (empty
// values left out, as the readers leave them out), or nothing where the
// first value already shows the same (a single value stays as stored).
// Encoding 0 is joined byte for byte, which keeps ISO-8859-1 and GBK text
// alike; other values are decoded, and stay as stored where they do not.
std::optional<Piece> JoinedValues(const std::vector<Piece>& pieces, unsigned char encoding, std::string& storage) {
    const auto first = std::find_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.value; });
    if (first == pieces.end()) return std::nullopt;
    Piece joined;
    joined.text = true;
    joined.value = true;
    if (encoding == kLatin) {
        for (auto p = first; p != pieces.end(); ++p) {
            if (p->raw.empty()) continue;
            if (!storage.empty()) storage += '/';
            storage += p->raw;
        }
        if (storage == first->raw) return std::nullopt;
        joined.raw = storage;
        return joined;
    }
    std::vector<std::string> values;
    for (auto p = first; p != pieces.end(); ++p) {
        std::optional<std::string> text = p->decoded ? p->decoded : DecodeString(p->raw, encoding);
        if (!text) return std::nullopt;
        if (!text->empty()) values.push_back(std::move(*text));
    }
    joined.decoded = Join(values);
    if (encoding != kUtf16Be && encoding != kUtf8 && joined.decoded == DecodeString(first->raw, encoding)) {
        return std::nullopt;
    }
    return joined;
}

// Converts one frame with an encoding byte in place.
bool DowngradeBody(Frame& frame, std::string_view parts, std::string& why) {
    if (frame.body.empty()) return true;
    const auto encoding = static_cast<unsigned char>(frame.body[0]);
    // An encoding no version knows is not text for any reader: left alone.
    if (encoding > kUtf8) return true;
    std::vector<Piece> pieces = Split(std::string_view(frame.body).substr(1), encoding, parts);
    const bool foreign = encoding == kUtf16Be || encoding == kUtf8;
    if (foreign) {
        // Without its descriptor's terminator a comment is read as the text
        // alone, which a change of encoding would read differently.
        const bool described = frame.id == "COMM" || frame.id == "USLT";
        if (described && (pieces.size() < 2 || !pieces[1].terminated)) {
            why = "the 2.4 frame " + frame.id + " has no descriptor, so its text cannot go into a 2.3 tag";
            return false;
        }
        for (Piece& piece : pieces) {
            if (!piece.text) continue;
            piece.decoded = DecodeString(piece.raw, encoding);
            if (!piece.decoded) {
                why = "the 2.4 frame " + frame.id +
                      " holds text that is not valid in its encoding, so it cannot go into a 2.3 tag";
                return false;
            }
        }
    }
    std::string storage;
    if (JoinsValues(frame.id)) {
        if (std::optional<Piece> joined = JoinedValues(pieces, encoding, storage)) {
            pieces.erase(std::find_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.value; }),
                         pieces.end());
            pieces.push_back(std::move(*joined));
        } else if (!foreign) {
            return true;
        }
    } else if (!foreign) {
        return true;
    }
    // Encodings 0 and 1 stay; others become 0 where every text is ASCII.
    unsigned char target = encoding;
    if (foreign) {
        const bool ascii =
            std::all_of(pieces.begin(), pieces.end(), [](const Piece& p) { return !p.decoded || IsAscii(*p.decoded); });
        target = ascii ? kLatin : kUtf16;
    } else if (encoding == kUtf16) {
        // A joined value is the only text decoded: it goes after the
        // stored pieces as UTF-16 too.
        target = kUtf16;
    }
    ReplaceBody(frame, Assemble(target, encoding, pieces));
    return true;
}

bool Downgrade(std::vector<Frame>& frames, std::string& why, int depth);

// Chapter frames (CHAP, CTOC) hold frames of the tag's version after their
// own fields: those are converted as the tag's frames are.
bool DowngradeChapter(Frame& frame, std::string& why, int depth) {
    std::string_view rest = frame.body;
    TakeString(rest, kLatin);  // element ID
    if (frame.id == "CHAP") {
        rest.remove_prefix(std::min<size_t>(16, rest.size()));  // start and end times and offsets
    } else if (rest.size() >= 2) {
        const auto children = static_cast<unsigned char>(rest[1]);
        rest.remove_prefix(2);  // flags, entry count
        for (unsigned i = 0; i < children && !rest.empty(); ++i) TakeString(rest, kLatin);
    } else {
        rest = {};
    }
    if (rest.empty()) return true;
    if (depth >= 2) {
        why = "chapter frames of the 2.4 tag are nested in each other, so their frames cannot go into a 2.3 tag";
        return false;
    }
    // The embedded frames, taken apart as a tag of their own; what follows
    // them may only be padding.
    Tag inner;
    ParseTag(
        std::string("ID3\x04\0\0", 6) + EncodeSyncsafe(static_cast<std::uint32_t>(rest.size())) + std::string(rest),
        inner);
    const std::string_view after = rest.substr(static_cast<size_t>(inner.framesEnd - kHeaderSize));
    if (inner.unreadable || after.find_first_not_of('\0') != std::string_view::npos) {
        why =
            "the frames inside the 2.4 frame " + frame.id + " cannot be taken apart, so they cannot go into a 2.3 tag";
        return false;
    }
    if (!Downgrade(inner.frames, why, depth + 1)) return false;
    std::string body(frame.body.substr(0, frame.body.size() - rest.size()));
    for (const Frame& child : inner.frames) body += SerializeFrame(child);
    body += after;
    ReplaceBody(frame, std::move(body));
    return true;
}

// The strings of a people list, as text (encoding 0 as every 8-bit tag
// text is read), and an even number of them, so that the pairs of the
// next list stay pairs.
std::optional<std::vector<std::string>> PeopleTexts(const Frame& frame) {
    std::vector<std::string> texts;
    if (frame.body.empty()) return texts;
    const auto encoding = static_cast<unsigned char>(frame.body[0]);
    std::string_view rest = std::string_view(frame.body).substr(1);
    while (!rest.empty()) {
        const std::string_view raw = TakeString(rest, encoding);
        if (std::optional<std::string> text = DecodeString(raw, encoding)) {
            texts.push_back(std::move(*text));
        } else {
            return std::nullopt;
        }
    }
    if (texts.size() % 2 != 0) texts.emplace_back();
    return texts;
}

// TIPL, TMCL (and an IPLS a 2.4 writer left) as the one IPLS of 2.3, in
// the place of the first of them. A single list keeps its bytes.
bool MergePeopleLists(std::vector<Frame>& frames, std::string& why) {
    std::vector<size_t> lists;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (IsPeopleList(frames[i].id)) lists.push_back(i);
    }
    if (lists.empty()) return true;
    const size_t place = lists.front();
    // The pairs in the order other writers join them: IPLS, TIPL, TMCL.
    auto rank = [&](size_t i) { return frames[i].id == "IPLS" ? 0 : frames[i].id == "TIPL" ? 1 : 2; };
    std::stable_sort(lists.begin(), lists.end(), [&](size_t a, size_t b) { return rank(a) < rank(b); });
    Frame merged = frames[lists.front()];
    if (lists.size() > 1) {
        merged.deflated.clear();  // the body is put together anew
        const bool latin = std::all_of(lists.begin(), lists.end(), [&](size_t i) {
            return frames[i].body.empty() || frames[i].body[0] == static_cast<char>(kLatin);
        });
        if (latin) {
            // Byte for byte: each string with its terminator.
            merged.body = std::string(1, '\0');
            for (const size_t i : lists) {
                std::string_view rest = frames[i].body.empty() ? "" : std::string_view(frames[i].body).substr(1);
                size_t count = 0;
                for (; !rest.empty(); ++count) merged.body += std::string(TakeString(rest, kLatin)) + '\0';
                if (count % 2 != 0) merged.body += '\0';
            }
        } else {
            std::vector<std::string> texts;
            for (const size_t i : lists) {
                std::optional<std::vector<std::string>> some = PeopleTexts(frames[i]);
                if (!some) {
                    why =
                        "a people list of the 2.4 tag holds text that is not valid in its encoding, so the lists "
                        "cannot go into a 2.3 tag as one";
                    return false;
                }
                texts.insert(texts.end(), some->begin(), some->end());
            }
            const bool ascii = std::all_of(texts.begin(), texts.end(), [](const std::string& t) { return IsAscii(t); });
            const unsigned char encoding = ascii ? kLatin : kUtf16;
            merged.body = std::string(1, static_cast<char>(encoding));
            for (const std::string& text : texts) merged.body += EncodeString(text, encoding, true);
        }
    }
    merged.id = "IPLS";
    frames[place] = std::move(merged);
    std::sort(lists.begin(), lists.end());
    for (size_t n = lists.size(); n-- > 1;) frames.erase(frames.begin() + static_cast<std::ptrdiff_t>(lists[n]));
    return true;
}

// The first TDOR whose text is a date (a year of four digits, alone or
// before "-") becomes TORY with that year, unless a TORY is there.
void OriginalYear(std::vector<Frame>& frames) {
    if (std::any_of(frames.begin(), frames.end(), [](const Frame& f) { return f.id == "TORY"; })) return;
    for (Frame& frame : frames) {
        if (frame.id != "TDOR" || frame.Opaque() || frame.body.empty()) continue;
        const auto encoding = static_cast<unsigned char>(frame.body[0]);
        std::optional<std::vector<std::string>> values = DecodeValues(std::string_view(frame.body).substr(1), encoding);
        if (!values || values->size() != 1) return;
        const std::string& date = values->front();
        const bool year = date.size() >= 4 &&
                          std::all_of(date.begin(), date.begin() + 4, [](char c) { return c >= '0' && c <= '9'; });
        if (!year || (date.size() > 4 && date[4] != '-')) return;
        frame.id = "TORY";
        ReplaceBody(frame, std::string(1, '\0') + date.substr(0, 4));
        return;
    }
}

bool Downgrade(std::vector<Frame>& frames, std::string& why, int depth) {
    for (Frame& frame : frames) {
        const std::optional<std::string_view> parts = LayoutOf(frame.id);
        if (!parts && !IsChapter(frame.id)) continue;
        if (frame.Opaque()) {
            why = "the 2.4 frame " + frame.id + " is compressed or encrypted, so its text cannot go into a 2.3 tag";
            return false;
        }
        if (parts ? !DowngradeBody(frame, *parts, why) : !DowngradeChapter(frame, why, depth)) return false;
    }
    if (!MergePeopleLists(frames, why)) return false;
    OriginalYear(frames);
    return true;
}

}  // namespace

bool DowngradeFrames(std::vector<Frame>& frames, std::string& why) { return Downgrade(frames, why, 0); }

}  // namespace media::id3v2
