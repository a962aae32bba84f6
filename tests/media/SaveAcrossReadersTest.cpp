// Tag editor saves of WMA, FLAC and Ogg files as FFmpeg, the flac and
// Vorbis tools and mutagen write them, checked with every reader at hand:
// ours, mutagen, ffprobe and exiftool.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "FormatFixtures.h"
#include "TaglibView.h"
#include "base/Log.h"
#include "media/ByteOrder.h"
#include "media/MediaFile.h"
#include "media/OggPages.h"
#include "media/TagDispatch.h"
#include "media/TagSave.h"

namespace media {
namespace {

using nlohmann::json;
using Field = std::string TagFields::*;

bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y)); });
}

std::string Text(const json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// Every value an oracle's object shows under one of `names` (any case);
// a list counts value by value.
std::vector<std::string> ValuesIn(const json& object, const std::vector<std::string>& names) {
    std::vector<std::string> out;
    if (!object.is_object()) return out;
    for (const auto& [key, value] : object.items()) {
        if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, key); })) continue;
        if (value.is_array())
            for (const json& v : value) out.push_back(Text(v));
        else
            out.push_back(Text(value));
    }
    return out;
}

// mutagen's comments or attributes in stored order, as "KEY=value".
std::vector<std::string> MutagenOrdered(const std::string& path) {
    const json tags = test::MutagenTags(path);
    std::vector<std::string> out;
    if (!tags.is_object() || !tags.contains("ordered")) {
        ADD_FAILURE() << "mutagen gave no comment list for " << path;
        return out;
    }
    for (const json& pair : tags["ordered"]) out.push_back(Text(pair[0]) + "=" + Text(pair[1]));
    return out;
}

std::string KeyOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

std::vector<std::string> MutagenValues(const std::vector<std::string>& ordered, const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& e : ordered)
        for (const std::string& n : names)
            if (SameName(KeyOf(e), n)) out.push_back(e.substr(e.find('=') + 1));
    return out;
}

// Where the first entry of the names stands; -1 for none.
long FirstIndex(const std::vector<std::string>& ordered, const std::vector<std::string>& names) {
    for (size_t i = 0; i < ordered.size(); ++i)
        for (const std::string& n : names)
            if (SameName(KeyOf(ordered[i]), n)) return long(i);
    return -1;
}

std::vector<std::string> Without(std::vector<std::string> ordered, const std::vector<std::string>& names) {
    std::erase_if(ordered, [&](const std::string& e) {
        return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(KeyOf(e), n); });
    });
    return ordered;
}

// ffprobe's tags of the file and its streams (Ogg keeps them on the stream).
json FfprobeTags(const std::string& path) {
    int status = 0;
    const std::string out = test::RunCommand(
        "ffprobe -v error -show_entries format_tags:stream_tags -of json " + test::ShellQuote(path), &status);
    const json parsed = json::parse(out, nullptr, false);
    if (status != 0 || !parsed.is_object()) {
        ADD_FAILURE() << "ffprobe cannot read " << path << ": " << out;
        return json::object();
    }
    json tags = json::object();
    if (parsed.contains("format") && parsed["format"].contains("tags")) tags.update(parsed["format"]["tags"]);
    if (parsed.contains("streams"))
        for (const json& s : parsed["streams"])
            if (s.contains("tags")) tags.update(s["tags"]);
    return tags;
}

json ExiftoolTags(const std::string& path) {
    int status = 0;
    const std::string out = test::RunCommand("exiftool -j " + test::ShellQuote(path) + " 2>&1", &status);
    const json parsed = json::parse(out, nullptr, false);
    if (status != 0 || !parsed.is_array() || parsed.empty()) {
        ADD_FAILURE() << "exiftool cannot read " << path << ": " << out;
        return json::object();
    }
    return parsed[0];
}

// An oracle shows `expected` and nothing else under the field's names;
// for an empty `expected`, no text at all (exiftool lists an empty ID3v1
// field as ""). A value missing on both sides fails: the table never
// expects an empty field to be shown.
void ExpectShows(const char* oracle, const std::vector<std::string>& values, const std::string& expected) {
    SCOPED_TRACE(oracle);
    if (expected.empty()) {
        for (const std::string& v : values) EXPECT_EQ(v, "");
        return;
    }
    ASSERT_FALSE(values.empty()) << "no value shown";
    for (const std::string& v : values) EXPECT_EQ(v, expected);
}

// The bytes a tag save must leave alone: an APE file's stream before its
// APEv2 tag, FLAC's frames after the metadata
// blocks, the ASF data after the header, and the granule positions and
// packet bytes of the Ogg pages after the three Vorbis headers (the
// header pages may be laid out anew, which renumbers the later pages).
std::string AudioPayload(const std::string& path) {
    const std::string bytes = test::ReadFile(path);
    if (path.ends_with(".ape")) return bytes.substr(0, bytes.find("APETAGEX"));
    if (path.ends_with(".wma"))
        return bytes.size() < 24 ? "" : bytes.substr(std::min<size_t>(Le64(bytes, 16), bytes.size()));
    if (path.ends_with(".flac")) {
        for (size_t pos = 4; pos + 4 <= bytes.size();) {
            const bool last = uint8_t(bytes[pos]) & 0x80;
            pos += 4 + Be24(bytes, pos + 1);
            if (last) return bytes.substr(std::min(pos, bytes.size()));
        }
        return "";
    }
    InputFile file;
    if (!file.Open(path)) return "";
    ChunkedReader reader(file);
    std::string audio, data;
    size_t packets = 0;
    OggPage page;
    for (uint64_t offset = 0; ReadOggPage(reader, offset, page); offset = page.End()) {
        if (packets >= 3 && reader.Read(page.offset + page.headerLength, size_t(page.dataLength), data)) {
            PutLe64(audio, page.granule);
            audio += data;
        }
        packets +=
            size_t(std::count_if(page.lacing.begin(), page.lacing.end(), [](char v) { return uint8_t(v) < 255; }));
    }
    return audio;
}

int64_t ModifiedNs(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The names each reader gives a field: mutagen's keys (a WMA field's
// copies among the attributes included), ffprobe's and exiftool's.
struct FieldNames {
    Field field;
    std::vector<std::string> mutagenVorbis, mutagenWma, ffprobe;
    const char* exiftoolVorbis;
    const char* exiftoolWma;
};

const FieldNames kNames[] = {
    {&TagFields::Title, {"TITLE"}, {"Title"}, {"title"}, "Title", "Title"},
    {&TagFields::Album, {"ALBUM"}, {"WM/AlbumTitle", "album"}, {"album"}, "Album", "AlbumTitle"},
    {&TagFields::Artist, {"ARTIST"}, {"Author", "artist"}, {"artist"}, "Artist", "Author"},
};

// TagLib's merged view of a file (an APE file's ID3v1 tag included).
std::string TaglibShows(const test::TaglibView& view, Field field) {
    if (field == &TagFields::Title) return view.title;
    if (field == &TagFields::Album) return view.album;
    if (field == &TagFields::Artist) return view.artist;
    return "?";
}

// Several values of one field, as they stand in Vorbis comments, show
// joined by "/" in stored order.
std::string Joined(const std::vector<std::string>& values) {
    std::string out;
    for (const std::string& v : values) {
        if (v.empty()) continue;
        if (!out.empty()) out += '/';
        out += v;
    }
    return out;
}

// A save that changes nothing, a title save, an album save, an artist
// save (several values become one), the artist cleared, and a save that
// changes nothing, one after the other: after each, every reader shows
// what the editor left (TagLib through its merged view of every tag the
// file has); the other comments, attributes and items keep their text and
// order, and a changed value stands where the old one stood; the audio
// stays byte for byte; a save that changes nothing leaves the whole file
// as it was, its time of change included.
TEST(SaveAcrossReaders, EditorSavesShowEverywhere) {
    struct Step {
        const FieldNames* names;  // nullptr: nothing changed
        std::string value;
    };
    const Step steps[] = {{nullptr, ""},          {&kNames[0], "新标题 New"}, {&kNames[1], "新专辑"},
                          {&kNames[2], "新歌手"}, {&kNames[2], ""},           {nullptr, ""}};
    for (const char* name : {"ff.wma", "tagged.wma", "multi.wma", "ff.flac", "tools.flac", "tagged.flac", "multi.flac",
                             "ff.ogg", "tools.ogg", "tagged.ogg", "multi.ogg", "tagged.ape", "v1.ape"}) {
        test::TempDir dir;
        const std::string path = test::CopyFixture(dir, name);
        const bool wma = path.ends_with(".wma");
        const std::string audio = AudioPayload(path);
        ASSERT_FALSE(audio.empty()) << name;
        // ffprobe reads no APEv2 tag before an ID3v1 tag: nothing to judge.
        const bool ffprobeReads = !FfprobeTags(path).empty();
        if (path.ends_with(".flac") || path.ends_with(".ogg")) {
            TagFields read;
            ASSERT_TRUE(ReadTagsByExtension(path, read));
            const std::vector<std::string> ordered = MutagenOrdered(path);
            for (const FieldNames& n : kNames)
                EXPECT_EQ(read.*n.field, Joined(MutagenValues(ordered, n.mutagenVorbis)))
                    << name << " " << n.ffprobe[0];
        }
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(name) + " " + (step.names ? step.names->ffprobe[0] : std::string("no change")));
            TagFields read;
            ASSERT_TRUE(ReadTagsByExtension(path, read));
            const std::vector<std::string> before = MutagenOrdered(path);
            const std::string bytes = test::ReadFile(path);
            const int64_t modified = ModifiedNs(path);
            if (step.names == nullptr) {
                test::SaveAsEditor(path, {}, read);
                EXPECT_TRUE(test::ReadFile(path) == bytes);
                EXPECT_EQ(ModifiedNs(path), modified);
                continue;
            }
            const Field field = step.names->field;
            const test::TaglibView taglibBefore = test::ReadAnyWithTaglib(path);
            test::SaveAsEditor(path, {{field, step.value}}, read);

            TagFields back, expected = read;
            ASSERT_TRUE(ReadTagsByExtension(path, back));
            expected.*field = step.value;
            expected.Bitrate = back.Bitrate;  // Ogg's follows the file's size
            EXPECT_EQ(back, expected);
            const std::vector<std::string>& mutagenNames = wma ? step.names->mutagenWma : step.names->mutagenVorbis;
            const std::vector<std::string> after = MutagenOrdered(path);
            ExpectShows("mutagen", MutagenValues(after, mutagenNames), step.value);
            if (ffprobeReads) ExpectShows("ffprobe", ValuesIn(FfprobeTags(path), step.names->ffprobe), step.value);
            const test::TaglibView taglib = test::ReadAnyWithTaglib(path);
            ASSERT_TRUE(taglib.valid);
            for (const FieldNames& n : kNames)
                EXPECT_EQ(TaglibShows(taglib, n.field),
                          n.field == field ? step.value : TaglibShows(taglibBefore, n.field))
                    << "TagLib " << n.ffprobe[0];
            ExpectShows("exiftool",
                        ValuesIn(ExiftoolTags(path), {wma ? step.names->exiftoolWma : step.names->exiftoolVorbis}),
                        step.value);
            // A changed value stands where the first of the old ones stood.
            if (!step.value.empty() && FirstIndex(before, mutagenNames) >= 0) {
                EXPECT_EQ(FirstIndex(after, mutagenNames), FirstIndex(before, mutagenNames));
            }
            const std::vector<std::string> untouched = Without(before, mutagenNames);
            EXPECT_FALSE(untouched.empty());
            EXPECT_EQ(Without(after, mutagenNames), untouched);
            EXPECT_TRUE(AudioPayload(path) == audio);
        }
    }
}

// The composer of a WMA file shows from WM/Composer where the file has it
// (as every other reader shows it), else from WM/UserWebURL, where the
// Windows program kept it. A save writes WM/Composer, which every reader
// then shows; it moves the composer out of WM/UserWebURL where that was
// the composer shown, and never touches a web address beside a
// WM/Composer (a cleared composer stays as an empty WM/Composer there, so
// that the address does not show in its place).
TEST(SaveAcrossReaders, WmaComposerShowsEverywhere) {
    struct Case {
        const char* file;
        const char* shown;
        std::vector<std::string> urlAfterEdit, urlAfterClear;  // mutagen's WM/UserWebURL values
    };
    const Case cases[] = {
        {"composer.wma", "Satie", {"http://example.org/ü"}, {"http://example.org/ü"}},
        {"tagged.wma", "作曲", {}, {}},
        {"ff.wma", "", {}, {}},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string path = test::CopyFixture(dir, c.file);
        const std::string audio = AudioPayload(path);
        TagFields read;
        ASSERT_TRUE(ReadTagsByExtension(path, read));
        EXPECT_EQ(read.Composer, c.shown) << c.file;
        for (const std::string value : {"新作曲家", ""}) {
            SCOPED_TRACE(std::string(c.file) + " composer \"" + value + "\"");
            const std::vector<std::string> others = Without(MutagenOrdered(path), {"WM/Composer", "WM/UserWebURL"});
            test::SaveAsEditor(path, {{&TagFields::Composer, value}}, read);
            ASSERT_TRUE(ReadTagsByExtension(path, read));
            EXPECT_EQ(read.Composer, value);
            const std::vector<std::string> after = MutagenOrdered(path);
            ExpectShows("mutagen", MutagenValues(after, {"WM/Composer"}), value);
            ExpectShows("ffprobe", ValuesIn(FfprobeTags(path), {"composer"}), value);
            ExpectShows("exiftool", ValuesIn(ExiftoolTags(path), {"Composer"}), value);
            EXPECT_EQ(test::ReadAnyWithTaglib(path).composer, value) << "TagLib";
            EXPECT_EQ(MutagenValues(after, {"WM/UserWebURL"}), value.empty() ? c.urlAfterClear : c.urlAfterEdit);
            EXPECT_EQ(Without(after, {"WM/Composer", "WM/UserWebURL"}), others);
            EXPECT_TRUE(AudioPayload(path) == audio);
        }
    }
}

// The objects of an ASF header, checked for the shape the format allows:
// the size and count at its start match the objects, which fill it, and
// a header extension's stated size matches the objects it holds. The
// number of header extensions.
size_t CheckedHeaderExtensions(const std::string& bytes) {
    static const std::string kExtension("\xB5\x03\xBF\x5F\x2E\xA9\xCF\x11\x8E\xE3\x00\xC0\x0C\x20\x53\x65", 16);
    const uint64_t size = Le64(bytes, 16);
    EXPECT_LE(size, bytes.size());
    size_t objects = 0, extensions = 0;
    uint64_t pos = 30;
    while (pos + 24 <= size) {
        const uint64_t length = Le64(bytes, size_t(pos) + 16);
        EXPECT_GE(length, 24u);
        if (length < 24 || length > size - pos) break;
        if (bytes.compare(size_t(pos), 16, kExtension) == 0) {
            ++extensions;
            EXPECT_EQ(Le32(bytes, size_t(pos) + 24 + 18), length - 24 - 22);
        }
        ++objects;
        pos += length;
    }
    EXPECT_EQ(pos, size);
    EXPECT_EQ(Le32(bytes, 24), objects);
    return extensions;
}

// A value too long for the extended content description goes to the
// metadata library, inside the file's one header extension (FFmpeg writes
// none; mutagen writes one for its own long values); every reader that
// reads the library shows it.
TEST(SaveAcrossReaders, WmaLongValuesStayInTheOneHeaderExtension) {
    std::string lyrics;
    for (int i = 0; i < 3000; ++i) lyrics += "[00:" + std::to_string(i % 60) + ".00]第" + std::to_string(i) + "行\n";
    ASSERT_GT(lyrics.size(), 32768u);
    const std::string cover = test::ReadFile(test::FormatFixture("cover.jpg"));
    struct Case {
        const char* file;
        Field field;
        const std::string& value;
    };
    const Case cases[] = {
        {"ff.wma", &TagFields::Lyrics, lyrics},
        {"ff.wma", &TagFields::Picture, cover},
        {"small.wma", &TagFields::Lyrics, lyrics},
        {"tagged.wma", &TagFields::Lyrics, lyrics},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.field == &TagFields::Picture ? " cover" : " lyrics"));
        test::TempDir dir;
        const std::string path = test::CopyFixture(dir, c.file);
        const std::string audio = AudioPayload(path);
        TagFields read;
        ASSERT_TRUE(ReadTagsByExtension(path, read));
        test::SaveAsEditor(path, {{c.field, c.value}}, read);
        EXPECT_EQ(CheckedHeaderExtensions(test::ReadFile(path)), 1u);
        TagFields back;
        ASSERT_TRUE(ReadTagsByExtension(path, back));
        EXPECT_TRUE(back.*c.field == c.value);
        const json mutagen = test::MutagenTags(path);
        if (c.field == &TagFields::Lyrics) {
            EXPECT_EQ(mutagen["tags"]["WM/Lyrics"], json({c.value}));
            EXPECT_EQ(test::ReadAnyWithTaglib(path).lyrics, c.value) << "TagLib";
            EXPECT_EQ(ValuesIn(ExiftoolTags(path), {"Lyrics"}), std::vector<std::string>{c.value}) << "exiftool";
        } else {
            // The picture type, its length, "image/jpeg" and an empty
            // description before the image.
            EXPECT_EQ(mutagen["pictures"], json({c.value.size() + 29}));
        }
        EXPECT_TRUE(test::FfprobeAccepts(path));
        EXPECT_TRUE(AudioPayload(path) == audio);
    }
}

// The page where each of the three Vorbis headers ends: where its data
// starts and where it ends.
struct HeaderPage {
    uint64_t data, end;
};
std::vector<HeaderPage> VorbisHeaderPages(const std::string& path) {
    InputFile file;
    EXPECT_TRUE(file.Open(path));
    ChunkedReader reader(file);
    std::vector<HeaderPage> ends;
    size_t packets = 0;
    OggPage page;
    for (uint64_t offset = 0; packets < 3 && ReadOggPage(reader, offset, page); offset = page.End()) {
        for (char v : page.lacing)
            if (uint8_t(v) < 255 && packets++ < 3) ends.push_back({page.offset + page.headerLength, page.End()});
    }
    EXPECT_EQ(ends.size(), 3u) << path;
    return ends;
}

// A header page that fails its checksum is damaged: the save is refused
// and the file stays as it is, whichever of the three headers it carries.
TEST(SaveAcrossReaders, OggHeaderPageWithBadChecksumIsRefused) {
    ::setenv("ZARVO_LOG", "warning", 1);
    base::log::ReadEnvironment();
    for (const char* name : {"tools.ogg", "tagged.ogg", "ff.ogg"}) {
        for (size_t header = 0; header < 3; ++header) {
            SCOPED_TRACE(std::string(name) + " header " + std::to_string(header));
            test::TempDir dir;
            const std::string path = test::CopyFixture(dir, name);
            std::string bytes = test::ReadFile(path);
            const HeaderPage page = VorbisHeaderPages(path).at(header);
            // A byte that no parse checks: the identification's maximum
            // bit rate, a byte of the vendor or of a long comment, a
            // byte of the setup header's last codebook.
            const size_t at = size_t(header == 2 ? page.end - 2 : page.data + (header == 0 ? 16 : 12));
            bytes[at] = char(bytes[at] ^ 0x01);
            test::WriteFile(path, bytes);
            TagFields read;
            ASSERT_TRUE(ReadTagsByExtension(path, read));
            TagFields shown = read;
            shown.Title = "新标题";
            testing::internal::CaptureStderr();
            EXPECT_FALSE(SaveShownFields(path, *FindTagSaveType(path), read, shown));
            EXPECT_NE(testing::internal::GetCapturedStderr().find("checksum"), std::string::npos);
            EXPECT_TRUE(test::ReadFile(path) == bytes);
        }
    }
    ::unsetenv("ZARVO_LOG");
    base::log::ReadEnvironment();
}

}  // namespace
}  // namespace media
