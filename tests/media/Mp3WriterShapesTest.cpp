// MP3 files as each writer leaves them (make_mp3_writer_shapes.py), saved
// step by step through the tag editor's path: a title, an album, the
// artist cleared, and saves that change nothing. After every step our
// reader, mutagen (with and without its ID3v1 merge), ffprobe, exiftool
// and TagLib show what the user left, with the texts the writer stored
// where the user left them ("Motörhead" stays "Motörhead"); no text frame
// appears twice in the ID3v2 tag; the frames the user did not touch keep
// their text and their order; the audio bytes stay as they were; a save
// that changes nothing leaves the file as it is.
#include "media/TagDispatch.h"

#include "FormatFixtures.h"
#include "TaglibView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace media;
using namespace media::test;
using nlohmann::json;

// The fields compared, by mutagen's names (mp3_oracle.py).
const std::pair<const char*, std::string TagFields::*> kFields[] = {
    {"Title", &TagFields::Title}, {"Artist", &TagFields::Artist},       {"Album", &TagFields::Album},
    {"Year", &TagFields::Year},   {"Comment", &TagFields::Comment},     {"Track", &TagFields::Track},
    {"Genre", &TagFields::Genre}, {"Copyright", &TagFields::Copyright},
};

struct Shape {
    const char* file;
    // The texts the writer stored, which every reader shows while the user
    // leaves them.
    std::map<std::string, std::string> written;
    // mutagen's view (ID3v2 alone, frame key: value) of frames the user
    // leaves whose form a 2.3 tag changes; "" for a frame that is gone
    // (merged into another), "*" for one that is there whatever its text.
    std::map<std::string, std::string> mutagenAfter;
    // Fields the other readers show otherwise once the tag is 2.3.
    std::map<std::string, std::string> fieldsAfter = {};
    bool picture = false;    // the tag holds a cover
    bool titleLast = false;  // save the title after the other fields
    // Fields ffprobe shows otherwise while the user leaves them (it reads
    // no compressed 2.3 frame).
    std::map<std::string, std::string> ffprobeShows = {};
    // Written fields whose 8-bit bytes our reader may take for another
    // code page: while the user leaves them, every reader shows what it
    // showed before the first save, or the written text; ffprobe (which
    // showed ID3v1 bytes as if they were UTF-8) and mutagen without ID3v1
    // (which showed nothing) may show the bytes as mutagen read them in
    // ID3v1, as they read them in an ID3v2 frame of encoding 0.
    std::vector<std::string> guessed = {};
    // Fields the ID3v1 and APEv2 tags give different values: every reader
    // shows what it showed before or the APEv2 text, which we show.
    std::vector<std::string> disputed = {};
};

const Shape kShapes[] = {
    {"lame_v1only.mp3",
     {{"Title", "Beyoncé"},
      {"Artist", "Motörhead"},
      {"Album", "Björk"},
      {"Year", "1991"},
      {"Comment", "Sigur Rós"},
      {"Track", "3"}},
     {}},
    // Latin-1 that reads as GBK too: a save copies the stored bytes, which
    // the readers of Latin-1 go on showing as written.
    {"lame_v1_latin_gbk.mp3",
     {{"Title", "Ça Ira"},
      {"Artist", "¡Viva!"},
      {"Album", "£ondon"},
      {"Year", "2001"},
      {"Comment", "25°C"},
      {"Track", "2"}},
     {},
     {},
     false,
     false,
     {},
     {"Title", "Artist", "Album", "Comment"}},
    // GBK that is valid UTF-8 too, and an album cut inside its last
    // character; the comment reads as GBK for certain, and goes into the
    // new tag as its text.
    {"gbk_v1_uncertain.mp3",
     {{"Title", "窦靖童"},
      {"Artist", "窦靖童"},
      {"Album", "周杰伦 - 千里之外 (feat. 费玉"},
      {"Year", "2006"},
      {"Comment", "中文注释"},
      {"Track", "7"},
      {"Genre", "Pop"}},
     {},
     {},
     false,
     false,
     {},
     {"Title", "Artist", "Album"}},
    // APEv2 beside ID3v1: we show APEv2's genre, as TagLib does, and no
    // reader's genre changes with a save.
    {"ape_v1.mp3",
     {{"Artist", "Same Artist"}, {"Album", "V1 Album"}, {"Year", "2012"}, {"Track", "4"}},
     {},
     {},
     false,
     false,
     {},
     {},
     {"Title", "Genre"}},
    {"lame_v1v2.mp3", {{"Title", "Hyperballad"}, {"Artist", "Mötley Crüe"}, {"Album", "Björk Post"}}, {}},
    {"ffmpeg_v24v1.mp3", {{"Title", "久石譲"}, {"Artist", "周杰伦"}, {"Album", "七里香"}}, {}},
    {"ffmpeg_v1only.mp3", {{"Title", "久石譲"}, {"Artist", "周杰伦"}, {"Album", "七里香"}}, {}},
    {"gbk_v1.mp3",
     {{"Title", "東風破"}, {"Artist", "周杰伦"}, {"Album", "叶惠美"}, {"Year", "2003"}, {"Comment", "中文注释"}},
     {}},
    {"id3lib.mp3",
     {{"Title", "Hoppípolla"}, {"Artist", "Sigur Rós"}, {"Album", "Takk"}, {"Year", "2005"}, {"Comment", "Ágætis"}},
     {}},
    {"eyed3_v24.mp3", {{"Title", "Déjà Vu"}, {"Artist", "Beyoncé"}, {"Album", "专辑 B'Day"}, {"Year", "2006"}}, {}},
    {"eyed3_v23.mp3", {{"Title", "Déjà Vu"}, {"Artist", "Beyoncé"}, {"Album", "专辑 B'Day"}, {"Year", "2006"}}, {}},
    {"mutagen_v24.mp3",
     {{"Title", "七里香"}, {"Artist", "周杰伦"}, {"Album", "七里香 Album"}, {"Year", "2004"}, {"Comment", "注释"}},
     {},
     {},
     true},
    {"mutagen_v23.mp3",
     {{"Title", "七里香"}, {"Artist", "周杰伦"}, {"Album", "七里香 Album"}, {"Year", "2004"}, {"Comment", "注释"}},
     {},
     {},
     true},
    {"v22.mp3", {{"Title", "二点二"}, {"Artist", "Björk"}, {"Album", "专辑"}, {"Comment", "Café"}}, {}},
    // The title stays while other fields are saved: it must not gain a
    // second frame copied from ID3v1.
    {"v23_ztitle_v1.mp3",
     {{"Title", "Packed Title"}, {"Artist", "Packer"}, {"Album", "Zlib Album"}},
     {},
     {},
     false,
     true,
     {{"Title", ""}}},
    // Compressed frames stay compressed: the file stays small.
    {"v23_zfour.mp3", {{"Title", "Four Packed"}, {"Artist", "Packer"}, {"Album", "Zlib Album"}, {"Genre", "Rock"}}, {}},
    {"v24_ztxxx.mp3", {{"Title", "压缩"}, {"Artist", "周杰伦"}, {"Album", "Zipped"}}, {}},
    // mutagen does not know iTunes' podcast frames in 2.2; under their
    // 2.3 names it shows them.
    {"itunes22_podcast.mp3",
     {{"Title", "Episode 12"}, {"Artist", "Host"}, {"Album", "The Show"}},
     {{"PCST", "PCST=0"},
      {"TDRL", "TDRL=2009-05-01"},
      {"WFED", "*"},
      {"TGID", "TGID=http://feed.example/12"},
      {"TDES", "TDES=About episode 12"}}},
    // 2.3 holds one year: the first.
    {"v24_tdrc_two.mp3",
     {{"Title", "Two Years"}, {"Artist", "Dated"}, {"Album", "Calendar"}},
     {{"TDRC", "TDRC=2004"}},
     {{"Year", "2004"}}},
    // The people lists become one IPLS, which mutagen shows as TIPL; the
    // encoding-0 names read as every other 8-bit tag text does.
    {"v24_tipl_tmcl.mp3",
     {{"Title", "Credits"}, {"Artist", "周杰伦"}, {"Album", "Liner Notes"}},
     {{"TIPL", "TIPL=producer:周杰伦/mix:Bob/guitar:李四"}, {"TMCL", ""}}},
};

// The row's name in failure messages.
void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.file; }

// --- what the file holds ----------------------------------------------------

struct Id3v2View {
    size_t length = 0;                // bytes of the tag at the head, 0 without one
    int version = 0;                  // 2, 3 or 4
    std::vector<std::string> frames;  // frame IDs in stored order
};

uint32_t Syncsafe(const std::string& b, size_t at) {
    return (uint32_t(uint8_t(b[at])) << 21) | (uint32_t(uint8_t(b[at + 1])) << 14) |
           (uint32_t(uint8_t(b[at + 2])) << 7) | uint32_t(uint8_t(b[at + 3]));
}

uint32_t BigEndian(const std::string& b, size_t at, int bytes) {
    uint32_t n = 0;
    for (int i = 0; i < bytes; ++i) n = (n << 8) | uint8_t(b[at + i]);
    return n;
}

// The frame IDs of the tag at the head of `bytes`, walked here rather than
// by the reader under test.
Id3v2View ParseId3v2(const std::string& bytes) {
    Id3v2View view;
    if (bytes.size() < 10 || bytes.compare(0, 3, "ID3") != 0) return view;
    view.version = bytes[3];
    const auto flags = uint8_t(bytes[5]);
    view.length = 10 + Syncsafe(bytes, 6) + ((flags & 0x10) ? 10 : 0);
    std::string body = bytes.substr(10, std::min<size_t>(Syncsafe(bytes, 6), bytes.size() - 10));
    if ((flags & 0x80) && view.version < 4) {  // tag-wide unsynchronisation
        std::string plain;
        for (size_t i = 0; i < body.size(); ++i) {
            plain += body[i];
            if (uint8_t(body[i]) == 0xFF && i + 1 < body.size() && body[i + 1] == 0) ++i;
        }
        body = plain;
    }
    size_t at = 0;
    if ((flags & 0x40) && view.version == 3 && body.size() >= 4) at = 4 + BigEndian(body, 0, 4);
    if ((flags & 0x40) && view.version == 4 && body.size() >= 4) at = Syncsafe(body, 0);
    const size_t idLength = view.version == 2 ? 3 : 4, header = view.version == 2 ? 6 : 10;
    while (at + header <= body.size() && body[at] != '\0') {
        const uint32_t size = view.version == 2   ? BigEndian(body, at + 3, 3)
                              : view.version == 3 ? BigEndian(body, at + 4, 4)
                                                  : Syncsafe(body, at + 4);
        view.frames.push_back(body.substr(at, idLength));
        at += header + size;
    }
    return view;
}

uint32_t LittleEndian32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | (uint32_t(uint8_t(b[at + 1])) << 8) | (uint32_t(uint8_t(b[at + 2])) << 16) |
           (uint32_t(uint8_t(b[at + 3])) << 24);
}

// The bytes between the ID3v2 tag and the APEv2 and ID3v1 tags: the audio.
std::string AudioBytes(const std::string& path) {
    const std::string bytes = ReadFile(path);
    const size_t start = std::min(ParseId3v2(bytes).length, bytes.size());
    size_t end = bytes.size();
    if (end >= start + 128 && bytes.compare(end - 128, 3, "TAG") == 0) end -= 128;
    if (end >= start + 32 && bytes.compare(end - 32, 8, "APETAGEX") == 0) {
        // The footer's size counts the items and the footer; a header
        // (flag bit 31) stands before them.
        const size_t size = LittleEndian32(bytes, end - 20) + ((LittleEndian32(bytes, end - 12) >> 31) ? 32 : 0);
        end -= std::min(size, end - start);
    }
    EXPECT_GT(end, start + 1000) << path << ": no audio";
    return bytes.substr(start, end - start);
}

// A frame's name in 2.3, where the other versions name it otherwise.
std::string As23(const std::string& id) {
    static const std::map<std::string, std::string> names = {
        {"TT2", "TIT2"},  {"TP1", "TPE1"},  {"TAL", "TALB"},  {"TYE", "TYER"},  {"TRK", "TRCK"}, {"COM", "COMM"},
        {"TCO", "TCON"},  {"PCS", "PCST"},  {"TDR", "TDRL"},  {"WFD", "WFED"},  {"TID", "TGID"}, {"TDS", "TDES"},
        {"TDRC", "TYER"}, {"TIPL", "IPLS"}, {"TMCL", "IPLS"}, {"TDOR", "TORY"}, {"PIC", "APIC"}, {"TXX", "TXXX"},
    };
    const auto found = names.find(id);
    return found == names.end() ? id : found->second;
}

// The IDs that appear in both lists, in the order of `ids`, a run of one
// ID counted once.
std::vector<std::string> CommonOrder(const std::vector<std::string>& ids, const std::vector<std::string>& other,
                                     const std::vector<std::string>& skip) {
    std::vector<std::string> out;
    for (const std::string& id : ids) {
        if (std::find(other.begin(), other.end(), id) == other.end()) continue;
        if (std::find(skip.begin(), skip.end(), id) != skip.end()) continue;
        if (out.empty() || out.back() != id) out.push_back(id);
    }
    return out;
}

// --- what the other readers show ---------------------------------------------

// A member of a JSON object; an empty object where it has none.
const json& Member(const json& object, const std::string& key) {
    static const json none = json::object();
    const auto found = object.is_object() ? object.find(key) : object.end();
    return found == object.end() ? none : *found;
}

// The checksums of the pictures mutagen reads, none without a tag.
json Pictures(const json& view) {
    const json& pictures = Member(view, "pictures");
    return pictures.is_array() ? pictures : json::array();
}

std::string Shown(const json& fields, const std::string& key) {
    const auto found = fields.find(key);
    return found == fields.end() || found->is_null() ? std::string() : found->get<std::string>();
}

// ffprobe's title, artist and album, by mutagen's names.
json Ffprobe(const std::string& path) {
    const json out = json::parse(RunCommand("ffprobe -v error -show_entries format_tags -of json " + ShellQuote(path)),
                                 nullptr, false);
    EXPECT_TRUE(out.is_object()) << "ffprobe is needed";
    json fields = json::object();
    for (const auto& [key, value] : Member(Member(out, "format"), "tags").items()) {
        if (key == "title") fields["Title"] = value;
        if (key == "artist") fields["Artist"] = value;
        if (key == "album") fields["Album"] = value;
    }
    return fields;
}

// exiftool's title, artist and album as it shows them by its priority
// (ID3v2 first, then ID3v1).
json Exiftool(const std::string& path) {
    const json out = json::parse(RunCommand("exiftool -j -Title -Artist -Album " + ShellQuote(path)), nullptr, false);
    EXPECT_TRUE(out.is_array() && out.size() == 1) << "exiftool is needed";
    json fields = json::object();
    if (!out.is_array() || out.empty()) return fields;
    for (const char* key : {"Title", "Artist", "Album"}) {
        // exiftool gives numbers for texts that look like them.
        if (out[0].contains(key))
            fields[key] = out[0][key].is_string() ? out[0][key].get<std::string>() : out[0][key].dump();
    }
    return fields;
}

TagFields ReadOurs(const std::string& path) {
    TagFields record;
    EXPECT_TRUE(ReadTagsByExtension(path, record)) << path;
    return record;
}

// What each reader shows, by reader and field (mutagen's names): ours,
// mutagen with and without its ID3v1 merge every compared field; ffprobe
// and exiftool title, artist and album; TagLib these and the genre.
using ReaderViews = std::map<std::string, std::map<std::string, std::string>>;

ReaderViews ReadEverywhere(const std::string& path) {
    ReaderViews views;
    const TagFields ours = ReadOurs(path);
    const json withV1 = MutagenMp3(path), alone = MutagenMp3(path, "--no-v1");
    EXPECT_FALSE(withV1.contains("error")) << withV1.dump();
    for (const auto& [key, field] : kFields) {
        views["ours"][key] = ours.*field;
        views["mutagen"][key] = Shown(Member(withV1, "fields"), key);
        views["mutagen without ID3v1"][key] = Shown(Member(alone, "fields"), key);
    }
    const json probe = Ffprobe(path), exif = Exiftool(path);
    const TaglibView taglib = ReadWithTaglib(path);
    views["TagLib"] = {
        {"Title", taglib.title}, {"Artist", taglib.artist}, {"Album", taglib.album}, {"Genre", taglib.genre}};
    for (const char* key : {"Title", "Artist", "Album"}) {
        views["ffprobe"][key] = Shown(probe, key);
        views["exiftool"][key] = Shown(exif, key);
    }
    return views;
}

class Mp3WriterShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(Mp3WriterShapes, SavesShowWhatTheUserLeft) {
    const Shape& shape = GetParam();
    TempDir dir;
    const std::string path = CopyFixture(dir, shape.file);
    const std::string audio = AudioBytes(path);

    // Before any save, our reader shows what the writer stored.
    const TagFields read = ReadOurs(path);
    std::map<std::string, std::string> ours;
    for (const auto& [key, member] : kFields) ours[key] = read.*member;
    auto listed = [](const std::vector<std::string>& keys, const std::string& key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    for (const auto& [key, text] : shape.written) {
        if (!listed(shape.guessed, key)) {
            EXPECT_EQ(ours[key], text) << key << " as read";
        }
    }
    const ReaderViews before = ReadEverywhere(path);
    EXPECT_EQ(read.Picture.empty(), !shape.picture) << "the cover as read";

    const json held = MutagenMp3(path, "--no-v1");  // the ID3v2 tag alone
    ASSERT_FALSE(held.contains("error")) << held.dump();
    const Id3v2View framesBefore = ParseId3v2(ReadFile(path));

    // A save that changes nothing writes nothing.
    {
        const std::string pristine = ReadFile(path);
        SaveAsEditor(path, {}, read);
        EXPECT_TRUE(ReadFile(path) == pristine) << "a save without a change wrote the file";
    }

    // What each field shows after the steps so far: the user's value where
    // the user changed it; the writer's text; what the ID3v2 tag held (in
    // mutagen's reading of it); else what our reader showed.
    std::map<std::string, std::string> changed;
    auto expected = [&](const std::string& key, bool oursView) {
        if (const auto c = changed.find(key); c != changed.end()) return c->second;
        if (const auto w = shape.written.find(key); w != shape.written.end()) return w->second;
        if (const auto a = shape.fieldsAfter.find(key); !oursView && a != shape.fieldsAfter.end()) return a->second;
        if (!oursView && Member(held, "fields").contains(key)) return Member(held, "fields")[key].get<std::string>();
        return ours[key];
    };
    struct Step {
        const char* name;
        std::string TagFields::*field;
        std::string value;
    };
    std::vector<Step> steps = {{"Title", &TagFields::Title, "新标题 Title"},
                               {"Album", &TagFields::Album, "新专辑 Album"},
                               {"Artist", &TagFields::Artist, ""}};
    if (shape.titleLast) std::rotate(steps.begin(), steps.begin() + 1, steps.end());
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string("after the save of ") + step.name);
        ASSERT_NO_FATAL_FAILURE(SaveAsEditor(path, {{step.field, step.value}}, ReadOurs(path)));
        changed[step.name] = step.value;

        EXPECT_EQ(ReadOurs(path).Picture, read.Picture);
        const ReaderViews now = ReadEverywhere(path);
        for (const auto& [reader, fields] : now) {
            for (const auto& [key, text] : fields) {
                const std::string& showed = before.at(reader).at(key);
                std::set<std::string> allowed = {expected(key, reader == "ours")};
                if (changed.count(key)) {
                    // The user's value.
                } else if (listed(shape.disputed, key)) {
                    allowed = {showed, ours[key]};
                } else if (listed(shape.guessed, key)) {
                    allowed = {showed, shape.written.at(key)};
                    if (reader == "ffprobe" || reader == "mutagen without ID3v1")
                        allowed.insert(before.at("mutagen").at(key));
                } else if (const auto own = shape.ffprobeShows.find(key);
                           reader == "ffprobe" && own != shape.ffprobeShows.end()) {
                    allowed = {own->second};
                }
                EXPECT_TRUE(allowed.count(text)) << key << " in " << reader << ": " << text;
            }
        }
        const json alone = MutagenMp3(path, "--no-v1");

        // Frames the user left keep their text (as mutagen reads it).
        const std::vector<std::string> touched = {"TIT2", "TALB", "TPE1"};
        for (const auto& [key, value] : Member(held, "values").items()) {
            if (std::find(touched.begin(), touched.end(), key) != touched.end() || shape.mutagenAfter.count(key))
                continue;
            EXPECT_EQ(Shown(Member(alone, "values"), key), value.get<std::string>()) << "frame " << key;
        }
        for (const auto& [key, value] : shape.mutagenAfter) {
            if (value == "*")
                EXPECT_TRUE(Member(alone, "values").contains(key)) << "frame " << key << " is gone";
            else
                EXPECT_EQ(Shown(Member(alone, "values"), key), value) << "frame " << key;
        }
        EXPECT_EQ(Pictures(alone), Pictures(held));

        // One frame per text ID, and the frames kept in their order.
        const Id3v2View framesAfter = ParseId3v2(ReadFile(path));
        ASSERT_GT(framesAfter.version, 0) << "no ID3v2 tag";
        std::map<std::string, int> count;
        for (const std::string& id : framesAfter.frames) {
            if ((id[0] == 'T' || id[0] == 'W') && id.substr(1) != "XXX" && id.substr(1) != "XX") ++count[id];
        }
        for (const auto& [id, n] : count) EXPECT_EQ(n, 1) << id << " appears " << n << " times";
        std::vector<std::string> before, after;
        for (const std::string& id : framesBefore.frames) before.push_back(As23(id));
        for (const std::string& id : framesAfter.frames) after.push_back(As23(id));
        // The fields the user changed, and the frames 2.4 frames become
        // in 2.3, which stand where the writer puts them.
        std::vector<std::string> skip = {"TIT2", "TALB", "TPE1"};
        for (const std::string& id : framesBefore.frames) {
            if (id.size() == 4 && As23(id) != id) skip.push_back(As23(id));
        }
        EXPECT_EQ(CommonOrder(after, before, skip), CommonOrder(before, after, skip)) << "frames out of order";

        EXPECT_TRUE(AudioBytes(path) == audio) << "the audio bytes changed";
        EXPECT_LT(ReadFile(path).size(), audio.size() + 8192) << "the tags grew";
    }

    // A save that changes nothing after the edits writes nothing either.
    const std::string saved = ReadFile(path);
    SaveAsEditor(path, {}, ReadOurs(path));
    EXPECT_TRUE(ReadFile(path) == saved) << "a save without a change wrote the file";
}

std::string RowName(const ::testing::TestParamInfo<Shape>& info) {
    std::string name = info.param.file;
    name = name.substr(0, name.find('.'));
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Writers, Mp3WriterShapes, ::testing::ValuesIn(kShapes), RowName);

}  // namespace
