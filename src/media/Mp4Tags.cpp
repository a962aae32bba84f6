#include "media/Mp4Tags.h"

#include "media/ByteOrder.h"
#include "media/MediaFile.h"
#include "media/TagText.h"
#include "media/VorbisComment.h"

#include <optional>

namespace media {

namespace {

struct Atom {
    std::string_view type;
    uint64_t offset = 0;      // of the atom, relative to its list
    uint64_t headerSize = 0;  // 8, or 16 with a 64-bit size
    uint64_t size = 0;
};

// The atom at `pos` of a list that ends at `end`, with its size checked
// against the end: a size of 1 means a 64-bit size follows the type, 0
// means "to the end". `header` holds at least the first 16 bytes.
bool ParseAtomHeader(std::string_view header, uint64_t pos, uint64_t end, Atom& atom) {
    if (header.size() < 8 || end - pos < 8) return false;
    atom.offset = pos;
    atom.type = header.substr(4, 4);
    atom.headerSize = 8;
    atom.size = Be32(header, 0);
    if (atom.size == 1) {
        if (header.size() < 16 || end - pos < 16) return false;
        atom.size = Be64(header, 8);
        atom.headerSize = 16;
    } else if (atom.size == 0) {
        atom.size = end - pos;
    }
    return atom.size >= atom.headerSize && atom.size <= end - pos;
}

// The atoms of an in-memory list. Where `zeroWordsSkip` is set (inside
// "meta" and "ilst") a size word of 0 is passed over four bytes at a time,
// which also steps over the version and flags of "meta".
template <typename Visit>
void ForEachAtom(std::string_view list, bool zeroWordsSkip, Visit visit) {
    uint64_t pos = 0;
    while (pos + 8 <= list.size()) {
        if (zeroWordsSkip && Be32(list, size_t(pos)) == 0) {
            pos += 4;
            continue;
        }
        Atom atom;
        if (!ParseAtomHeader(list.substr(size_t(pos), 16), pos, list.size(), atom)) return;
        if (!visit(atom.type, list.substr(size_t(pos + atom.headerSize), size_t(atom.size - atom.headerSize)))) return;
        pos += atom.size;
    }
}

// The first atom of the given type in a list, or nothing.
bool FindChild(std::string_view list, std::string_view type, bool zeroWordsSkip, std::string_view& body) {
    bool found = false;
    ForEachAtom(list, zeroWordsSkip, [&](std::string_view t, std::string_view b) {
        if (t != type) return true;
        body = b;
        found = true;
        return false;
    });
    return found;
}

// The value of an item's first "data" atom (after its type and locale).
std::string_view ItemValue(std::string_view item) {
    std::string_view data;
    if (!FindChild(item, "data", false, data) || data.size() < 8) return {};
    return data.substr(8);
}

// Finds the first top-level "moov" after "ftyp" and reads its first
// "udta" whole; empty when there is none.
std::string ReadUserData(InputFile& file) {
    const uint64_t size = file.Size();
    uint64_t pos = 0;
    Atom atom;
    uint64_t moovEnd = 0;
    std::string header;  // atom.type points into it
    while (pos < size && ParseAtomHeader(header = file.ReadAt(pos, 16), pos, size, atom)) {
        if (pos == 0 && atom.type != "ftyp") return {};
        if (atom.type == "moov") {
            moovEnd = pos + atom.size;
            pos += atom.headerSize;
            break;
        }
        pos += atom.size;
    }
    while (moovEnd > 0 && pos < moovEnd && ParseAtomHeader(header = file.ReadAt(pos, 16), pos, moovEnd, atom)) {
        if (atom.type == "udta" && atom.size <= kMaxTagBytes)
            return file.ReadAt(pos + atom.headerSize, size_t(atom.size - atom.headerSize));
        pos += atom.size;
    }
    return {};
}

bool IsBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Nothing when the bytes are not UTF-8.
std::optional<std::string> ItemText(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return Utf8BytesToText(bytes);
}

}  // namespace

std::string Mp4Utf8ToText(std::string_view bytes) { return ItemText(bytes).value_or(std::string()); }

Mp4FreeformPair ReadMp4ItemData(std::string_view body) {
    Mp4FreeformPair pair;
    ForEachAtom(body, true, [&](std::string_view type, std::string_view content) {
        if (type == "name" && content.size() >= 4) {
            pair.Name = Utf8BytesToText(content.substr(4)).value_or(std::string());
        } else if (type == "data" && content.size() >= 8) {
            if (Be32(content, 0) == 0)
                pair.Value = content.size() >= 12 ? std::to_string(Be32(content, 8)) : "";
            else
                pair.Value = Mp4Utf8ToText(content.substr(8));
        }
        return true;
    });
    return pair;
}

bool ReadMp4Tags(const std::string& path, TagFields* fields, Mp4TagFields* mp4,
                 std::vector<Mp4FreeformPair>* freeform) {
    if (freeform) freeform->clear();
    InputFile file;
    if (!file.Open(path)) return false;
    Mp4TagFields texts;
    std::string userData = ReadUserData(file);
    std::string_view cover;
    std::string_view meta, items;
    if (FindChild(userData, "meta", false, meta) && FindChild(meta, "ilst", true, items)) {
        struct TextItem {
            const char* type;
            std::string Mp4TagFields::*field;
        };
        static const TextItem kTextItems[] = {
            {"\xA9nam", &Mp4TagFields::Title},
            {"\xA9"
             "ART",
             &Mp4TagFields::Artist},
            {"\xA9"
             "alb",
             &Mp4TagFields::Album},
            {"\xA9"
             "day",
             &Mp4TagFields::Year},
            {"\xA9gen", &Mp4TagFields::Genre},
            {"\xA9"
             "cmt",
             &Mp4TagFields::Comment},
            {"\xA9wrt", &Mp4TagFields::Composer},
            {"aART", &Mp4TagFields::AlbumArtist},
        };
        // An item whose text does not decode is passed over: an earlier
        // item of its type stays shown.
        auto setText = [](std::string& field, std::string_view bytes) {
            if (std::optional<std::string> text = ItemText(bytes)) field = std::move(*text);
        };
        ForEachAtom(items, true, [&](std::string_view type, std::string_view item) {
            for (const TextItem& t : kTextItems)
                if (type == t.type) setText(texts.*t.field, ItemValue(item));
            if (type == "trkn") {
                const std::string_view v = ItemValue(item);
                if (v.size() >= 4) texts.Track = std::to_string(Be32(v, 0));
            } else if (type == "covr" && fields && cover.empty()) {
                cover = ItemValue(item);
            } else if (type == "\xA9lyr" && fields) {
                setText(fields->Lyrics, ItemValue(item));
            } else if (type == "----") {
                Mp4FreeformPair pair = ReadMp4ItemData(item);
                if (fields && EqualsIgnoringAsciiCase(pair.Name, "LYRICS")) fields->Lyrics = pair.Value;
                if (freeform && !IsBlank(pair.Name) && !IsBlank(pair.Value)) freeform->push_back(std::move(pair));
            }
            return true;
        });
    }
    if (fields) {
        if (!cover.empty())
            fields->Picture = TakeRange(std::move(userData), size_t(cover.data() - userData.data()), cover.size());
        fields->Title = texts.Title;
        fields->Artist = texts.Artist;
        fields->Album = texts.Album;
        fields->Year = texts.Year;
        fields->Comment = texts.Comment;
    }
    if (mp4) *mp4 = texts;
    return true;
}

}  // namespace media
