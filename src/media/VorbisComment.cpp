/*
 * Reads and writes the Vorbis comment block: a length-prefixed vendor string, a comment count,
 * then length-prefixed KEY=value comments, with 32-bit little-endian lengths. ParseVorbisComments
 * and SerializeVorbisComments convert between that layout and a VorbisComments value.
 * ReadVorbisFields maps parsed comments onto TagFields through a key table matched without regard
 * to ASCII case, and EditVorbisComments rewrites the comment list for a save from the same table
 * and a TagChanges set. ChangesAnyKey tells whether such a set touches any field of the table.
 */
#include "media/VorbisComment.h"

#include "base/Text.h"
#include "media/ByteOrder.h"
#include "media/Id3v2Frames.h"
#include "media/TagText.h"

#include <algorithm>
#include <optional>

namespace media {

bool ParseVorbisComments(std::string_view body, VorbisComments& out, size_t* used) {
    // out is emptied first; on a false return it keeps whatever was parsed before the failure.
    out = {};
    size_t pos = 0;
    auto takeLength = [&](uint32_t& n) {
        if (body.size() - pos < 4) return false;
        n = Le32(body, pos);
        pos += 4;
        return true;
    };
    uint32_t n = 0;
    // Checking n against the bytes left, not pos + n, avoids overflow: a vendor length of 20 in a
    // 10-byte body fails.
    if (!takeLength(n) || n > body.size() - pos) return false;
    out.vendor.assign(body.substr(pos, n));
    pos += n;
    uint32_t count = 0;
    // The count is not checked against the size; a count beyond the comments present fails at the
    // first missing length.
    if (!takeLength(count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!takeLength(n) || n > body.size() - pos) return false;
        out.comments.emplace_back(body.substr(pos, n));
        pos += n;
    }
    // Bytes after the last comment are not read; used tells the caller where the list ended.
    if (used) *used = pos;
    return true;
}

std::string SerializeVorbisComments(const VorbisComments& list) {
    std::string out;
    PutLe32(out, uint32_t(list.vendor.size()));
    out += list.vendor;
    PutLe32(out, uint32_t(list.comments.size()));
    for (const std::string& c : list.comments) {
        PutLe32(out, uint32_t(c.size()));
        out += c;
    }
    return out;
}

std::string_view VorbisCommentKey(std::string_view comment) {
    // The key ends at the first '=': "ARTIST=a=b" gives "ARTIST"; text without '=' gives an empty
    // key, which callers skip.
    size_t eq = comment.find('=');
    return eq == std::string_view::npos ? std::string_view{} : comment.substr(0, eq);
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y) return false;
    }
    return true;
}

namespace {

const VorbisKey* FindKey(const std::vector<VorbisKey>& keys, std::string_view key) {
    for (const VorbisKey& k : keys)
        if (EqualsIgnoringAsciiCase(k.key, key)) return &k;
    return nullptr;
}

// The value of a comment of a known key as the reader shows it; nothing
// when its bytes are not UTF-8.
std::optional<std::string> ValueText(std::string_view comment, std::string_view key) {
    return ValidUtf8BytesToText(comment.substr(key.size() + 1));
}

}  // namespace

std::string VorbisVendorText(std::string_view vendor) { return ValidUtf8BytesToText(vendor).value_or(std::string()); }

void ReadVorbisFields(const std::vector<std::string>& comments, const std::vector<VorbisKey>& keys, TagFields& fields) {
    // Every value of a field, in stored order, joined as one text; a field
    // the comments name whose values all fail to decode shows empty.
    std::vector<std::vector<std::string>> values(keys.size());
    std::vector<bool> named(keys.size(), false);
    for (const std::string& c : comments) {
        std::string_view key = VorbisCommentKey(c);
        if (key.empty()) continue;
        const VorbisKey* k = FindKey(keys, key);
        if (k == nullptr) continue;
        // FindKey returns a pointer into keys, so the difference is that entry's index.
        const size_t index = size_t(k - keys.data());
        // A key that never appears leaves its field as another reader set it.
        named[index] = true;
        std::optional<std::string> value = ValueText(c, key);
        if (value && !value->empty()) values[index].push_back(std::move(*value));
    }
    for (size_t i = 0; i < keys.size(); ++i)
        if (named[i]) fields.*(keys[i].field) = id3v2::Join(values[i]);
}

std::vector<std::string> EditVorbisComments(const std::vector<std::string>& old, const std::vector<VorbisKey>& keys,
                                            const TagFields& fields, const TagChanges& changes) {
    std::vector<std::string> out;
    // Keys already written, so a changed field gets at most one comment.
    std::vector<const VorbisKey*> written;
    for (const std::string& c : old) {
        const std::string_view key = VorbisCommentKey(c);
        const VorbisKey* k = key.empty() ? nullptr : FindKey(keys, key);
        // Comments of unknown keys or unchanged fields stay in place byte for byte, key spelling
        // included.
        if (k == nullptr || !changes.Changed(k->field)) {
            out.push_back(c);
            continue;
        }
        const std::string& value = fields.*(k->field);
        // Two ARTIST comments with Artist changed to "X": the first becomes "ARTIST=X" in its
        // place, keeping the old key's spelling, and the second is dropped; an emptied field drops
        // both.
        if (value.empty() || std::find(written.begin(), written.end(), k) != written.end()) continue;
        out.push_back(std::string(key) + "=" + base::SanitizeUtf8(value));
        written.push_back(k);
    }
    // Changed fields that had no comment are appended at the end under the table's key.
    for (const VorbisKey& k : keys) {
        const std::string& value = fields.*(k.field);
        if (!changes.Changed(k.field) || value.empty() ||
            std::find(written.begin(), written.end(), &k) != written.end())
            continue;
        out.push_back(std::string(k.key) + "=" + base::SanitizeUtf8(value));
    }
    return out;
}

bool ChangesAnyKey(const std::vector<VorbisKey>& keys, const TagChanges& changes) {
    return std::any_of(keys.begin(), keys.end(), [&](const VorbisKey& k) { return changes.Changed(k.field); });
}

}  // namespace media
