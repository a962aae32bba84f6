#include "media/Id3v2Frames.h"

#include "base/Inflate.h"
#include "base/Text.h"
#include "media/Tag8BitText.h"
#include "media/TagText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace media::id3v2 {
namespace {

std::uint32_t BigEndian(std::string_view b, size_t n) {
    std::uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(b[i]);
    return v;
}

bool IsIdChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool IsFrameId(std::string_view id) { return std::all_of(id.begin(), id.end(), IsIdChar); }

// Undoes unsynchronisation: every FF 00 becomes FF.
std::string Resync(std::string_view data) {
    std::string out;
    out.reserve(data.size());
    for (size_t i = 0; i < data.size(); ++i) {
        out += data[i];
        if (static_cast<unsigned char>(data[i]) == 0xFF && i + 1 < data.size() && data[i + 1] == '\0') ++i;
    }
    return out;
}

// 2.2 frame IDs and their 2.3 names: every 2.2 frame that has a 2.3
// counterpart, and the names other taggers give iTunes' own 2.2 frames
// (sort orders, compilation, grouping, movement, and the podcast frames
// PCS, TCT, TDR, TDS, TID, WFD, which keep their 2.4 names in a 2.3 tag).
// The encrypted meta frame (CRM) has no name beyond 2.2.
constexpr std::array<std::pair<std::string_view, std::string_view>, 77> kV22Ids = {{
    {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"COM", "COMM"}, {"CRA", "AENC"}, {"EQU", "EQUA"}, {"ETC", "ETCO"},
    {"GEO", "GEOB"}, {"GP1", "GRP1"}, {"IPL", "IPLS"}, {"LNK", "LINK"}, {"MCI", "MCDI"}, {"MLL", "MLLT"},
    {"MVI", "MVIN"}, {"MVN", "MVNM"}, {"PCS", "PCST"}, {"PIC", "APIC"}, {"POP", "POPM"}, {"REV", "RVRB"},
    {"RVA", "RVAD"}, {"SLT", "SYLT"}, {"STC", "SYTC"}, {"TAL", "TALB"}, {"TBP", "TBPM"}, {"TCM", "TCOM"},
    {"TCO", "TCON"}, {"TCP", "TCMP"}, {"TCR", "TCOP"}, {"TCT", "TCAT"}, {"TDA", "TDAT"}, {"TDR", "TDRL"},
    {"TDS", "TDES"}, {"TDY", "TDLY"}, {"TEN", "TENC"}, {"TFT", "TFLT"}, {"TID", "TGID"}, {"TIM", "TIME"},
    {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TLE", "TLEN"}, {"TMT", "TMED"}, {"TOA", "TOPE"}, {"TOF", "TOFN"},
    {"TOL", "TOLY"}, {"TOR", "TORY"}, {"TOT", "TOAL"}, {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TP3", "TPE3"},
    {"TP4", "TPE4"}, {"TPA", "TPOS"}, {"TPB", "TPUB"}, {"TRC", "TSRC"}, {"TRD", "TRDA"}, {"TRK", "TRCK"},
    {"TS2", "TSO2"}, {"TSA", "TSOA"}, {"TSC", "TSOC"}, {"TSI", "TSIZ"}, {"TSP", "TSOP"}, {"TSS", "TSSE"},
    {"TST", "TSOT"}, {"TT1", "TIT1"}, {"TT2", "TIT2"}, {"TT3", "TIT3"}, {"TXT", "TEXT"}, {"TXX", "TXXX"},
    {"TYE", "TYER"}, {"UFI", "UFID"}, {"ULT", "USLT"}, {"WAF", "WOAF"}, {"WAR", "WOAR"}, {"WAS", "WOAS"},
    {"WCM", "WCOM"}, {"WCP", "WCOP"}, {"WFD", "WFED"}, {"WPB", "WPUB"}, {"WXX", "WXXX"},
}};

std::string_view V23Id(std::string_view v22Id) {
    const auto known =
        std::find_if(kV22Ids.begin(), kV22Ids.end(), [&](const auto& entry) { return entry.first == v22Id; });
    return known == kV22Ids.end() ? std::string_view{} : known->second;
}

// A 2.2 picture body (encoding, 3-letter format, type, description, data)
// in the 2.3 form (encoding, MIME type, 0, type, description, data).
std::string PictureBodyFromV22(std::string_view body) {
    if (body.size() < 5) return std::string(body);
    std::string format(body.substr(1, 3));
    for (char& c : format) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (format == "jpg") format = "jpeg";
    std::string out(1, body[0]);
    out += "image/" + format;
    out += '\0';
    out.append(body.substr(4));
    return out;
}

// A 2.2 link body names the linked frame by its 2.2 ID; 2.3 by its own.
// False when that frame has no 2.3 name.
bool LinkBodyFromV22(std::string_view body, std::string& out) {
    const std::string_view linked = body.size() >= 3 ? V23Id(body.substr(0, 3)) : std::string_view{};
    if (linked.empty()) return false;
    out = std::string(linked);
    out.append(body.substr(3));
    return true;
}

// Returns where the walk stopped.
size_t ParseV22Frames(std::string_view data, Tag& tag) {
    size_t pos = 0;
    while (pos + 6 <= data.size() && IsFrameId(data.substr(pos, 3))) {
        const std::string_view id = data.substr(pos, 3);
        const std::uint32_t size = BigEndian(data.substr(pos + 3), 3);
        if (size > data.size() - pos - 6) {
            tag.unreadable = true;
            break;
        }
        const std::string_view body = data.substr(pos + 6, size);
        pos += 6 + size;
        const std::string_view id23 = V23Id(id);
        Frame frame;
        frame.id = std::string(id23);
        if (id23.empty() || (id == "LNK" && !LinkBodyFromV22(body, frame.body))) {
            // No 2.3 name (or a link to a frame without one): a new tag
            // cannot carry it.
            if (tag.unnamed.empty()) tag.unnamed = std::string(id);
            continue;
        }
        if (id == "PIC") {
            frame.body = PictureBodyFromV22(body);
        } else if (id != "LNK") {
            frame.body = std::string(body);
        }
        tag.frames.push_back(std::move(frame));
    }
    return pos;
}

// True when a 2.3/2.4 frame header, padding or the end of the data can
// start at `pos`: used to choose between the two size readings of 2.4.
bool PlausibleNext(std::string_view data, size_t pos) {
    if (pos == data.size()) return true;
    if (pos > data.size()) return false;
    if (data[pos] == '\0') return true;
    return pos + 4 <= data.size() && IsFrameId(data.substr(pos, 4));
}

// The body of a zlib-compressed frame inflated to the size its header
// declares (`declared`, where it declares one), within what is left of
// the tag's budget; nothing where it is not exactly one zlib stream, does
// not inflate to that size, or would go past the budget. A frame whose
// declared size is past the budget is not inflated at all.
std::optional<std::string> Inflated(std::string_view body, std::optional<std::uint32_t> declared,
                                    std::uint64_t& budget) {
    if (declared && *declared > budget) return std::nullopt;
    std::optional<std::string> out =
        base::InflateZlibStream(body, static_cast<size_t>(declared ? std::uint64_t{*declared} : budget));
    if (!out || (declared && out->size() != *declared)) return std::nullopt;
    budget -= out->size();
    return out;
}

// Keeps a compressed frame's stored stream beside what it inflated to.
void SetInflated(Frame& frame, std::string stream, std::string inflated) {
    frame.deflated = std::move(stream);
    frame.body = std::move(inflated);
}

// 2.4 frame: converts its flags to the 2.3 layout and strips the extra
// bytes. A compressed frame that is not encrypted is inflated. False when
// the frame cannot be expressed in 2.3 (compressed without its length, and
// not inflated).
bool ConvertV24Frame(std::uint8_t status, std::uint8_t format, bool tagUnsync, std::string_view data, Frame& frame,
                     std::uint64_t& budget) {
    frame.status = static_cast<std::uint8_t>(((status & 0x40) << 1) | ((status & 0x20) << 1) | ((status & 0x10) << 1));
    // Unsynchronisation covers everything after the frame header, the
    // extra bytes included.
    std::string resynced;
    if ((format & 0x02) || tagUnsync) {
        resynced = Resync(data);
        data = resynced;
    }
    std::string group, method, dataLength;
    auto take = [&](size_t n, std::string& into) {
        if (data.size() < n) return false;
        into = std::string(data.substr(0, n));
        data.remove_prefix(n);
        return true;
    };
    if ((format & 0x40) && !take(1, group)) return false;
    if ((format & 0x04) && !take(1, method)) return false;
    if ((format & 0x01) && !take(4, dataLength)) return false;
    frame.body = std::string(data);
    if ((format & 0x0C) == 0x08) {
        std::optional<std::uint32_t> declared;
        if (!dataLength.empty()) declared = DecodeSyncsafe(dataLength);
        if (std::optional<std::string> inflated = Inflated(data, declared, budget)) {
            SetInflated(frame, std::string(data), std::move(*inflated));
            format = static_cast<std::uint8_t>(format & ~0x08);
        }
    }
    if (format & 0x08) {
        if (dataLength.empty()) return false;
        frame.format |= 0x80;
        frame.extra += EncodeBigEndian32(DecodeSyncsafe(dataLength));
    }
    if (format & 0x04) {
        frame.format |= 0x40;
        frame.extra += method;
    }
    if (format & 0x40) {
        frame.format |= 0x20;
        frame.extra += group;
    }
    return true;
}

// 2.3 frame: its extra bytes (decompressed size, encryption method, group)
// kept apart from the body. A compressed frame that is not encrypted is
// inflated for reading (its flag and size bytes go with its stored
// stream).
bool ConvertV23Frame(std::uint8_t status, std::uint8_t format, std::string_view data, Frame& frame,
                     std::uint64_t& budget) {
    frame.status = status & 0xE0;
    frame.format = format & 0xE0;
    const size_t extra = ((format & 0x80) ? 4 : 0) + ((format & 0x40) ? 1 : 0) + ((format & 0x20) ? 1 : 0);
    if (data.size() < extra) return false;
    frame.extra = std::string(data.substr(0, extra));
    frame.body = std::string(data.substr(extra));
    if ((frame.format & 0xC0) == 0x80) {
        const std::uint32_t declared = BigEndian(frame.extra, 4);
        if (std::optional<std::string> inflated = Inflated(frame.body, declared, budget)) {
            SetInflated(frame, std::move(frame.body), std::move(*inflated));
            frame.format = static_cast<std::uint8_t>(frame.format & ~0x80);
            frame.extra.erase(0, 4);
        }
    }
    return true;
}

// Returns where the walk stopped.
size_t ParseV23Frames(std::string_view data, int version, bool tagUnsync, Tag& tag) {
    size_t pos = 0;
    std::uint64_t budget = kMaxInflatedBytes;
    while (pos + 10 <= data.size() && IsFrameId(data.substr(pos, 4))) {
        const std::string_view sizeBytes = data.substr(pos + 4, 4);
        std::uint32_t size = BigEndian(sizeBytes, 4);
        if (version == 4) {
            // 2.4 sizes are syncsafe, but some writers put plain sizes
            // there: take the reading after which the next frame fits.
            const bool syncsafeBytes =
                std::none_of(sizeBytes.begin(), sizeBytes.end(), [](char c) { return c & 0x80; });
            const std::uint32_t syncsafe = DecodeSyncsafe(sizeBytes);
            if (syncsafeBytes &&
                (!PlausibleNext(data, pos + 10 + size_t{size}) || PlausibleNext(data, pos + 10 + size_t{syncsafe}))) {
                size = syncsafe;
            }
        }
        if (size > data.size() - pos - 10) {
            tag.unreadable = true;
            break;
        }
        const auto status = static_cast<std::uint8_t>(data[pos + 8]);
        const auto format = static_cast<std::uint8_t>(data[pos + 9]);
        const std::string_view body = data.substr(pos + 10, size);
        Frame frame;
        frame.id = std::string(data.substr(pos, 4));
        pos += 10 + size;
        const bool ok = version == 4 ? ConvertV24Frame(status, format, tagUnsync, body, frame, budget)
                                     : ConvertV23Frame(status, format, body, frame, budget);
        if (ok) {
            tag.frames.push_back(std::move(frame));
        } else {
            tag.unreadable = true;
        }
    }
    return pos;
}

// Offset in the unsynchronised bytes `raw` that the first `length` bytes
// of their resynchronised copy come from.
size_t RawLength(std::string_view raw, size_t length) {
    size_t pos = 0;
    for (size_t out = 0; out < length && pos < raw.size(); ++out) {
        if (static_cast<unsigned char>(raw[pos]) == 0xFF && pos + 1 < raw.size() && raw[pos + 1] == '\0') ++pos;
        ++pos;
    }
    return pos;
}

// Whether `data` starts with a plausible 2.3 or 2.4 extended header.
bool HasExtendedHeader(std::string_view data, int version) {
    if (data.size() < 6) return false;
    if (version == 3) {
        // Its size (without the 4 size bytes) is 6, or 10 with a CRC.
        const std::uint32_t size = BigEndian(data, 4);
        return (size == 6 || size == 10) && data.size() >= 4 + size;
    }
    // 2.4: a syncsafe size of at least 6 that the data holds, one byte of
    // flags.
    const bool syncsafe = std::none_of(data.begin(), data.begin() + 4, [](char c) { return c & 0x80; });
    const std::uint32_t size = DecodeSyncsafe(data);
    return syncsafe && size >= 6 && size <= data.size() && data[4] == '\x01';
}

}  // namespace

size_t TerminatorWidth(unsigned char encoding) { return encoding == kUtf16 || encoding == kUtf16Be ? 2 : 1; }

std::string_view TakeString(std::string_view& rest, unsigned char encoding, bool* terminated) {
    if (terminated != nullptr) *terminated = false;
    const size_t width = TerminatorWidth(encoding);
    size_t end = 0;
    while (end + width <= rest.size()) {
        if (rest[end] == '\0' && (width == 1 || rest[end + 1] == '\0')) break;
        end += width;
    }
    if (end + width > rest.size()) {
        const std::string_view all = rest;
        rest = {};
        return all;
    }
    const std::string_view text = rest.substr(0, end);
    rest.remove_prefix(end + width);
    if (terminated != nullptr) *terminated = true;
    return text;
}

std::optional<std::string> DecodeString(std::string_view raw, unsigned char encoding) {
    switch (encoding) {
        case kLatin:
            // Chinese taggers put GBK where the format says ISO-8859-1,
            // others Latin-1 or UTF-8: one decision for all 8-bit text.
            return Decode8BitTagText(raw);
        case kUtf16:
            if (raw.size() >= 2 && raw.substr(0, 2) == "\xFE\xFF") return Utf16BytesToText(raw.substr(2), true);
            if (raw.size() >= 2 && raw.substr(0, 2) == "\xFF\xFE") raw.remove_prefix(2);
            // Without a byte-order mark, little-endian as Windows writers mean it.
            return Utf16BytesToText(raw, false);
        case kUtf16Be:
            return Utf16BytesToText(raw, true);
        case kUtf8:
            if (raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
            return ValidUtf8BytesToText(raw);
        default:
            return std::nullopt;
    }
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

unsigned char EncodingFor(std::string_view text) { return IsAscii(text) ? kLatin : kUtf16; }

std::string EncodeString(std::string_view text, unsigned char encoding, bool terminated) {
    std::string out;
    if (encoding == kUtf16) {
        out = "\xFF\xFE" + base::Utf8ToUtf16LeBytes(text);
    } else {
        out = std::string(text);
    }
    if (terminated) out.append(TerminatorWidth(encoding), '\0');
    return out;
}

std::optional<std::vector<std::string>> DecodeValues(std::string_view rest, unsigned char encoding) {
    if (encoding == kLatin) {
        std::vector<std::string_view> raw;
        while (!rest.empty()) {
            const std::string_view value = TakeString(rest, encoding);
            if (!value.empty()) raw.push_back(value);
        }
        return Decode8BitTagValues(raw);
    }
    std::vector<std::string> values;
    while (!rest.empty()) {
        std::optional<std::string> value = DecodeString(TakeString(rest, encoding), encoding);
        if (!value) return std::nullopt;
        if (!value->empty()) values.push_back(std::move(*value));
    }
    return values;
}

std::string Join(const std::vector<std::string>& values) {
    std::string out;
    for (const auto& v : values) {
        if (!out.empty()) out += '/';
        out += v;
    }
    return out;
}

std::uint32_t DecodeSyncsafe(std::string_view b) {
    std::uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 7) | (static_cast<unsigned char>(b[i]) & 0x7F);
    return v;
}

std::string EncodeSyncsafe(std::uint32_t value) {
    std::string out(4, '\0');
    for (int i = 3; i >= 0; --i) {
        out[static_cast<size_t>(i)] = static_cast<char>(value & 0x7F);
        value >>= 7;
    }
    return out;
}

std::string EncodeBigEndian32(std::uint32_t value) {
    std::string out(4, '\0');
    for (int i = 3; i >= 0; --i) {
        out[static_cast<size_t>(i)] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
    return out;
}

std::uint64_t TagLength(std::string_view head) {
    if (head.size() < kHeaderSize || head.substr(0, 3) != "ID3") return 0;
    const int version = static_cast<unsigned char>(head[3]);
    const bool footer = version == 4 && (head[5] & 0x10);
    return kHeaderSize + DecodeSyncsafe(head.substr(6, 4)) + (footer ? 10 : 0);
}

bool ParseTag(std::string_view bytes, Tag& tag) {
    tag = Tag{};
    tag.length = TagLength(bytes);
    if (tag.length == 0) return false;
    tag.version = static_cast<unsigned char>(bytes[3]);
    const auto flags = static_cast<std::uint8_t>(bytes[5]);
    const std::string_view raw = bytes.substr(kHeaderSize, DecodeSyncsafe(bytes.substr(6, 4)));
    tag.dataEnd = kHeaderSize + std::uint64_t{DecodeSyncsafe(bytes.substr(6, 4))};
    tag.framesEnd = kHeaderSize + raw.size();
    if (tag.version < 2 || tag.version > 4) return true;  // unknown layout: no frames
    std::string_view data = raw;
    std::string resynced;
    const bool unsynchronised = tag.version < 4 && (flags & 0x80);
    if (unsynchronised) {
        resynced = Resync(data);
        data = resynced;
    }
    size_t skipped = 0;
    // Some writers announce an extended header that is not there: where a
    // frame header stands in its place, the frames start at once.
    auto framesAtOnce = [&] { return IsFrameId(data.substr(0, 4)) && !HasExtendedHeader(data, tag.version); };
    if (tag.version > 2 && (flags & 0x40) && data.size() >= 4 && !framesAtOnce()) {
        // 2.3 gives its size without the 4 size bytes, 2.4 as a syncsafe
        // number that includes them. What an extended header of another
        // form covers is not known: it is passed over when read, but not
        // dropped by a save.
        if (!HasExtendedHeader(data, tag.version)) tag.unreadable = true;
        const std::uint64_t size = tag.version == 3 ? 4 + std::uint64_t{BigEndian(data, 4)} : DecodeSyncsafe(data);
        skipped = static_cast<size_t>(std::min<std::uint64_t>(size, data.size()));
    }
    data.remove_prefix(skipped);
    const size_t walked = tag.version == 2 ? ParseV22Frames(data, tag)
                                           : ParseV23Frames(data, tag.version, tag.version == 4 && (flags & 0x80), tag);
    tag.framesEnd = kHeaderSize + (unsynchronised ? RawLength(raw, skipped + walked) : skipped + walked);
    return true;
}

void ReplaceBody(Frame& frame, std::string body) {
    frame.body = std::move(body);
    frame.deflated.clear();
}

std::string SerializeFrame(const Frame& frame) {
    std::string out = frame.id;
    if (!frame.deflated.empty()) {
        // 2.3 puts the decompressed size before the other extra bytes.
        out += EncodeBigEndian32(static_cast<std::uint32_t>(4 + frame.extra.size() + frame.deflated.size()));
        out += static_cast<char>(frame.status);
        out += static_cast<char>(frame.format | 0x80);
        out += EncodeBigEndian32(static_cast<std::uint32_t>(frame.body.size()));
        out += frame.extra;
        out += frame.deflated;
        return out;
    }
    out += EncodeBigEndian32(static_cast<std::uint32_t>(frame.extra.size() + frame.body.size()));
    out += static_cast<char>(frame.status);
    out += static_cast<char>(frame.format);
    out += frame.extra;
    out += frame.body;
    return out;
}

}  // namespace media::id3v2
