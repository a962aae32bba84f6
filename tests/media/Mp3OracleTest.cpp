// Our MP3 readers and writer against mutagen and TagLib on files made by
// ffmpeg and mutagen (and by hand where no tool writes the form).
#include "media/Id3v2.h"
#include "media/Id3v2Frames.h"
#include "media/MpegAudioInfo.h"
#include "media/TagDispatch.h"
#include "media/TagText.h"

#include "FormatFixtures.h"
#include "Id3v2Bytes.h"
#include "media/Id3v1.h"
#include "TaglibView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace {

using namespace media;
using namespace media::test;
using nlohmann::json;

// Size and checksum of every audio packet: the stream's timing may shift
// by a microsecond when the tag in front of it changes length.
std::string PacketHashes(const std::string& path) {
    std::istringstream lines(AudioChecksums(path));
    std::string line, kept;
    while (std::getline(lines, line)) {
        size_t comma = 0;
        for (int i = 0; i < 4 && comma != std::string::npos; ++i) comma = line.find(',', comma + 1);
        if (comma != std::string::npos) kept += line.substr(comma) + "\n";
    }
    EXPECT_FALSE(kept.empty()) << path;
    return kept;
}

TagFields ReadOurs(const std::string& path) {
    TagFields record;
    EXPECT_TRUE(ReadTagsByExtension(path, record)) << path;
    return record;
}

const std::map<std::string, std::string TagFields::*> kFields = {
    {"Title", &TagFields::Title},       {"Artist", &TagFields::Artist},
    {"Album", &TagFields::Album},       {"Track", &TagFields::Track},
    {"Year", &TagFields::Year},         {"Genre", &TagFields::Genre},
    {"Composer", &TagFields::Composer}, {"Copyright", &TagFields::Copyright},
    {"Comment", &TagFields::Comment},   {"Lyrics", &TagFields::Lyrics},
    {"Url", &TagFields::Url},
};

const char* const kChannelNames[] = {"立体声", "立体声(Joint)", "双通道", "单声道"};

void ExpectSameAsMutagen(const std::string& path, const TagFields& ours) {
    const json theirs = MutagenMp3(path);
    ASSERT_TRUE(theirs.is_object()) << path;
    // Every field, a value on one side alone included.
    for (const auto& [name, field] : kFields) {
        const auto found = theirs["fields"].find(name);
        EXPECT_EQ(ours.*field, found == theirs["fields"].end() ? std::string() : found->get<std::string>())
            << path << " " << name;
    }
    EXPECT_EQ(ours.Picture.size(), theirs["picture"].get<size_t>()) << path;
    const json& info = theirs["info"];
    EXPECT_EQ(ours.SampleRate, std::to_string(info["sample_rate"].get<int>())) << path;
    EXPECT_NEAR(std::stoi(ours.Bitrate), info["bitrate"].get<int>(), 2) << path;
    EXPECT_EQ(ours.Channels, kChannelNames[info["mode"].get<int>()]) << path;
    const double version = info["version"].get<double>();
    EXPECT_EQ(ours.Encoding, std::string(version == 1   ? "MPEG 1"
                                         : version == 2 ? "MPEG 2"
                                                        : "MPEG 2.5") +
                                 " Layer III")
        << path;
}

void ExpectSameAsTaglib(const std::string& path, const TagFields& ours) {
    const TaglibView theirs = ReadWithTaglib(path);
    ASSERT_TRUE(theirs.valid) << path;
    EXPECT_EQ(ours.Title, theirs.title) << path;
    EXPECT_EQ(ours.Artist, theirs.artist) << path;
    EXPECT_EQ(ours.Album, theirs.album) << path;
    EXPECT_EQ(ours.Comment, theirs.comment) << path;
    EXPECT_EQ(ours.Picture.size(), theirs.pictureBytes) << path;
    EXPECT_EQ(std::atoi(ours.Track.c_str()), static_cast<int>(theirs.track)) << path;
    EXPECT_EQ(std::atoi(ours.Year.c_str()), static_cast<int>(theirs.year)) << path;
    EXPECT_EQ(ours.SampleRate, std::to_string(theirs.sampleRate)) << path;
    EXPECT_NEAR(std::stoi(ours.Bitrate), theirs.bitrate, 1) << path;
}

TEST(Mp3Oracle, ReadsLikeMutagenAndTaglib) {
    // Whether the file holds a title and a cover: the comparisons below
    // would take one missing on every side for a match.
    const struct {
        const char* name;
        bool title, picture;
    } files[] = {{"v24.mp3", true, true},    {"v23.mp3", true, true},         {"v22.mp3", true, true},
                 {"unsync.mp3", true, true}, {"mpeg2_mono.mp3", true, false}, {"info_at_other_rate.mp3", false, false}};
    for (const auto& [name, title, picture] : files) {
        const std::string path = FormatFixtureDir() + "/" + name;
        const TagFields ours = ReadOurs(path);
        EXPECT_EQ(ours.Title.empty(), !title) << name;
        EXPECT_EQ(ours.Picture.empty(), !picture) << name;
        ExpectSameAsMutagen(path, ours);
        ExpectSameAsTaglib(path, ours);
    }
    const TagFields full = ReadOurs(FormatFixtureDir() + "/v23.mp3");
    EXPECT_EQ(full.Artist, "歌手😀");
    EXPECT_GT(full.Picture.size(), 150000u);
    EXPECT_EQ(full.Duration, "00:03");
}

// ID3v1 tags as writers leave them: GBK (simplified and traditional),
// Latin-1 from lame, UTF-8 from ffmpeg (cut inside a character). mutagen
// and TagLib read them all as ISO-8859-1; ours show each as written.
TEST(Mp3Oracle, ReadsId3v1OfEveryWriter) {
    struct Case {
        const char* name;
        const char *title, *artist, *album, *comment, *track, *genre;
    };
    const Case cases[] = {
        {"id3v1.mp3", "中文标题", "Artist", "专辑", "note", "5", "Rock"},
        {"v1trad.mp3", "東風破", "周杰倫", "葉惠美", "Jay 周杰倫", "4", "Pop"},
        {"v1latin.mp3", "Beyoncé", "Motörhead", "Björk", "Sigur Rós", "", ""},
        {"v1utf8.mp3", "周杰伦 Jay Chou 周杰伦", "久石譲", "Mötley Crüe", "東風破", "", ""},
    };
    for (const Case& c : cases) {
        const TagFields ours = ReadOurs(FormatFixture(c.name));
        EXPECT_EQ(ours.Title, c.title) << c.name;
        EXPECT_EQ(ours.Artist, c.artist) << c.name;
        EXPECT_EQ(ours.Album, c.album) << c.name;
        EXPECT_EQ(ours.Comment, c.comment) << c.name;
        EXPECT_EQ(ours.Track, c.track) << c.name;
        EXPECT_EQ(ours.Genre, c.genre) << c.name;
        EXPECT_EQ(ours.Bitrate, "128") << c.name;
    }
    // Where the bytes are Latin-1, mutagen shows what we show.
    ExpectSameAsMutagen(FormatFixture("v1latin.mp3"), ReadOurs(FormatFixture("v1latin.mp3")));
}

// Without an info frame the frames are walked: the playing time and the
// average bit rate are those of every audio packet FFmpeg finds, not the
// first frame's rate over the file's size.
TEST(Mp3Oracle, VbrWithoutInfoFrameIsWalked) {
    for (const char* name : {"vbr_walk.mp3", "vbr_noxing.mp3"}) {
        const std::string path = FormatFixtureDir() + "/" + name;
        std::istringstream sizes(
            RunCommand("ffprobe -v error -select_streams a -show_entries packet=size -of csv=p=0 " + ShellQuote(path)));
        long long packets = 0, bytes = 0;
        for (long long size; sizes >> size; ++packets) bytes += size;
        ASSERT_GT(packets, 0) << name;
        const double seconds = packets * 1152.0 / 44100;
        const TagFields ours = ReadOurs(path);
        EXPECT_EQ(ours.Duration, FormatMinutesSeconds(static_cast<long long>(seconds))) << name;
        EXPECT_EQ(ours.Bitrate, std::to_string(std::lround(bytes * 8 / seconds / 1000))) << name;
    }
}

// The exact length is what FFmpeg decodes, with or without an info frame.
TEST(Mp3Oracle, ExactLengthIsWhatDecodes) {
    for (const char* name : {"vbr_walk.mp3", "v23.mp3", "v24.mp3", "mpeg2_mono.mp3", "id3v1.mp3"}) {
        const std::string path = FormatFixtureDir() + "/" + name;
        const long long decoded =
            std::stoll(RunCommand("ffmpeg -v error -i " + ShellQuote(path) + " -ac 1 -f s16le - | wc -c")) / 2;
        MpegAudioLength length;
        ASSERT_TRUE(ReadMpegAudioLength(path, length)) << name;
        EXPECT_EQ(length.Samples(), decoded) << name;
        EXPECT_EQ(length.PlayedSamples(), decoded) << name;
        EXPECT_EQ(length.firstFrame, length.audioStart) << name;
    }
    MpegAudioLength none;
    EXPECT_FALSE(ReadMpegAudioLength(FormatFixtureDir() + "/cover.jpg", none));

    // Bytes between the tag and the first frame: FFmpeg then plays every
    // frame untrimmed.
    TempDir dir;
    const std::string path = dir.File("junk.mp3");
    const std::string bytes = ReadFile(FormatFixtureDir() + "/v23.mp3");
    const size_t tag = static_cast<size_t>(id3v2::TagLength(bytes));
    WriteFile(path, bytes.substr(0, tag) + std::string(100, '\0') + bytes.substr(tag));
    const long long decoded =
        std::stoll(RunCommand("ffmpeg -v error -i " + ShellQuote(path) + " -ac 1 -f s16le - | wc -c")) / 2;
    MpegAudioLength length;
    ASSERT_TRUE(ReadMpegAudioLength(path, length));
    EXPECT_EQ(length.firstFrame, length.audioStart + 100);
    EXPECT_EQ(length.PlayedSamples(), decoded);
    EXPECT_GT(length.PlayedSamples(), length.Samples());
}

// (A file whose title shows from ID3v1 keeps showing ID3v1 only while
// ID3v2 has no title: TitleSaveKeepsEverythingElse covers it.)
TEST(Mp3Oracle, OthersReadOurTagsBack) {
    for (const char* name : {"v24.mp3", "v23.mp3", "v22.mp3", "unsync.mp3", "id3v1.mp3"}) {
        TempDir dir;
        const std::string path = CopyFixture(dir, name);
        const std::string audioBefore = PacketHashes(path);
        const json before = MutagenMp3(path);
        TagFields record = ReadOurs(path);
        record.Title = "新标题 😀 Title";
        record.Comment = "新注释";
        record.Lyrics = "[00:01.00]歌词\n[00:02.00]second";
        record.Url = "http://example.com/x";
        record.Composer = "Composer";
        ASSERT_TRUE(WriteTagsFirstGiven(path, nullptr, nullptr, &record)) << name;

        const TagFields back = ReadOurs(path);
        for (const auto& [field, member] : kFields) EXPECT_EQ(back.*member, record.*member) << name << field;
        EXPECT_EQ(back.Picture, record.Picture) << name;

        const json after = MutagenMp3(path);
        EXPECT_EQ(after["version"], 3) << name;
        for (const auto& [field, member] : kFields) {
            if (!(record.*member).empty()) {
                EXPECT_EQ(after["fields"][field], record.*member) << name << field;
            }
        }
        EXPECT_EQ(after["picture"].get<size_t>(), record.Picture.size()) << name;
        if (!record.Picture.empty()) {
            EXPECT_EQ(after["mime"], "image/jpeg") << name;
        }
        // Frames we do not manage are still there.
        for (const auto& key : before["frames"]) {
            const std::string k = key.get<std::string>();
            if (k.rfind("TXXX", 0) == 0 || k.rfind("PRIV", 0) == 0 || k == "COMM:iTunNORM:eng") {
                EXPECT_NE(std::find(after["frames"].begin(), after["frames"].end(), key), after["frames"].end())
                    << name << " lost " << k;
            }
        }
        ExpectSameAsTaglib(path, back);
        EXPECT_EQ(ReadWithTaglib(path).lyrics, record.Lyrics) << name;
        EXPECT_EQ(PacketHashes(path), audioBefore) << name;

        const std::string once = ReadFile(path);
        ASSERT_TRUE(WriteTagsFirstGiven(path, nullptr, nullptr, &record));
        EXPECT_EQ(ReadFile(path), once) << name << ": a second write changed the file";
    }
}

// A title saved as the tag editor and tagdump save it keeps every other
// value our reader showed, every frame and picture the ID3v2 tag held
// (mutagen's view without ID3v1), and the audio frames: on the files above
// and on tags as other writers leave them (see make_mp3_fixtures.py).
// Values shown from ID3v1 alone go into ID3v2, so mutagen then shows them
// as we do.
TEST(Mp3Oracle, TitleSaveKeepsEverythingElse) {
    struct Case {
        const char* name;
        const char* audio;  // the file whose audio frames it holds, when mutagen and FFmpeg cannot tell
    };
    const Case cases[] = {
        {"v24.mp3", nullptr},           {"v23.mp3", nullptr},
        {"v22.mp3", nullptr},           {"unsync.mp3", nullptr},
        {"id3v1.mp3", nullptr},         {"mpeg2_mono.mp3", nullptr},
        {"vbr_walk.mp3", nullptr},      {"declared60k.mp3", "bare.mp3"},
        {"declared1m.mp3", "bare.mp3"}, {"declared20k.mp3", "bare.mp3"},
        {"extflag.mp3", nullptr},       {"itunes22.mp3", nullptr},
        {"twoartists.mp3", nullptr},    {"v1title.mp3", nullptr},
        {"badtext.mp3", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = CopyFixture(dir, c.name);
        const std::string audioFile = c.audio != nullptr ? FormatFixture(c.audio) : path;
        const std::string audio = PacketHashes(audioFile);
        const json before = MutagenMp3(path, "--no-v1");
        TagFields tagBefore;  // what the ID3v2 tag holds
        ReadId3v2Tags(path, tagBefore);
        const TagFields read = ReadOurs(path);

        SaveAsEditor(path, {{&TagFields::Title, "新标题"}}, read);
        const json after = MutagenMp3(path, "--no-v1");
        ASSERT_FALSE(after.contains("error"));
        EXPECT_EQ(after["values"]["TIT2"], "TIT2=新标题");
        // mutagen reads every tag here but those declaring more bytes than
        // the file holds.
        const bool refused = c.name == std::string("declared60k.mp3") || c.name == std::string("declared1m.mp3");
        EXPECT_EQ(before.contains("values"), !refused) << before.dump().substr(0, 200);
        if (before.contains("values")) {
            for (const auto& [key, value] : before["values"].items()) {
                if (key != "TIT2") {
                    EXPECT_EQ(after["values"][key], value) << key;
                }
            }
            EXPECT_EQ(after["pictures"], before["pictures"]);
        }
        // Fields the ID3v2 tag held keep their frames; those shown from
        // ID3v1 alone are in it now, as our reader shows them.
        TagFields tagAfter;
        ASSERT_TRUE(ReadId3v2Tags(path, tagAfter));
        const TagFields back = ReadOurs(path);
        for (const auto& [field, member] : kFields) {
            if (member == &TagFields::Title) continue;
            EXPECT_EQ(back.*member, read.*member) << field;
            EXPECT_EQ(tagAfter.*member, (tagBefore.*member).empty() ? read.*member : tagBefore.*member) << field;
            const auto mutagenField = after["fields"].find(field);
            if ((tagBefore.*member).empty() && !(read.*member).empty()) {
                EXPECT_TRUE(mutagenField != after["fields"].end() && *mutagenField == read.*member) << field;
            }
        }
        EXPECT_EQ(back.Picture, read.Picture);
        EXPECT_EQ(PacketHashes(path), audio);
        if (c.audio != nullptr) {
            const std::string bare = ReadFile(audioFile);
            EXPECT_TRUE(ReadFile(path).ends_with(bare));
        }

        // A second title save from the same window, whose other values are
        // still those shown before the first save, leaves the rest of the
        // ID3v2 tag as it is too.
        SaveAsEditor(path, {{&TagFields::Title, "第二个标题"}}, read);
        TagFields tagSecond;
        ASSERT_TRUE(ReadId3v2Tags(path, tagSecond));
        EXPECT_EQ(tagSecond.Title, "第二个标题");
        tagSecond.Title = tagAfter.Title;
        EXPECT_EQ(tagSecond, tagAfter) << "after a second save";
        EXPECT_EQ(PacketHashes(path), audio) << "after a second save";
        // A save that changes nothing leaves the file as it is.
        const std::string saved = ReadFile(path);
        SaveAsEditor(path, {}, ReadOurs(path));
        EXPECT_TRUE(ReadFile(path) == saved) << "a save without a change wrote the file";
    }
}

// The fields the oracle table compares, by mutagen's names.
const std::pair<const char*, std::string TagFields::*> kTableFields[] = {
    {"Title", &TagFields::Title}, {"Artist", &TagFields::Artist},       {"Album", &TagFields::Album},
    {"Year", &TagFields::Year},   {"Comment", &TagFields::Comment},     {"Track", &TagFields::Track},
    {"Genre", &TagFields::Genre}, {"Copyright", &TagFields::Copyright},
};

// 2.4 frames that 2.3 has no counterpart for, which a save keeps as they
// stand: exiftool's note that such a frame is not of the tag's version is
// expected of them.
bool KeptNewerFrameNote(const std::string& line) {
    for (const char* id : {"RVA2", "TDRL", "TDEN", "TDTG", "TSST", "TMOO", "TPRO", "TSOA", "TSOP", "TSOT", "EQU2",
                           "ASPI", "SEEK", "SIGN"}) {
        if (line.find("Frame '" + std::string(id) + "' is not valid for this ID3 version") != std::string::npos)
            return true;
    }
    return false;
}

// What eyeD3 and exiftool warn about or refuse in the file, line by line.
std::set<std::string> Complaints(const std::string& path) {
    std::set<std::string> out;
    int status = 0;
    const std::string eyed3 = RunCommand("eyeD3 --no-color " + ShellQuote(path) + " 2>&1", &status);
    EXPECT_NE(status, 127) << "eyeD3 is needed";
    const std::string exif = RunCommand("exiftool -a -G1 -s -Warning -Error " + ShellQuote(path) + " 2>&1", &status);
    EXPECT_NE(status, 127) << "exiftool is needed";
    std::istringstream lines(eyed3 + "\n" + exif);
    for (std::string line; std::getline(lines, line);) {
        std::string lower = line;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (lower.find("warning") != std::string::npos || lower.find("error") != std::string::npos ||
            lower.find("invalid") != std::string::npos) {
            if (!KeptNewerFrameNote(line)) out.insert(line.substr(0, line.find(path)));
        }
    }
    return out;
}

// One row of the oracle table: a title save, an album save, then the
// artist cleared, each through the tag editor's path. After each step
// every field shows what the user left (a changed one its new value, a
// cleared one nothing) in our reader and in mutagen with and without its
// ID3v1 merge; a field the ID3v2 tag held shows in mutagen as before, one
// shown from ID3v1 or APEv2 alone as our reader shows it, and one the
// ID3v1 and APEv2 tags give different values (`disputed`: we show APEv2's,
// as TagLib does, mutagen ID3v1's) as mutagen showed it or as we show it. id3lib lists as
// many frames of our tag as of mutagen's own 2.3 save of the file, eyeD3
// and exiftool find nothing new, and the audio stays the same.
void SaveStepsReadEverywhere(const std::string& name, const std::set<std::string>& disputed = {}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string path = CopyFixture(dir, name);
    const std::string audio = PacketHashes(path);
    const std::set<std::string> complaints = Complaints(path);
    const json theirsBefore = MutagenMp3(path, "--no-v1"), theirsWithV1Before = MutagenMp3(path);
    TagFields expected = ReadOurs(path);
    const std::pair<std::string TagFields::*, std::string> steps[] = {
        {&TagFields::Title, "新标题 Title"}, {&TagFields::Album, "新专辑"}, {&TagFields::Artist, ""}};
    std::vector<std::string TagFields::*> changed;
    const TagFields shownBefore = expected;
    for (const auto& [field, value] : steps) {
        SaveAsEditor(path, {{field, value}}, ReadOurs(path));
        expected.*field = value;
        changed.push_back(field);
        const TagFields ours = ReadOurs(path);
        const std::pair<const char*, json> mutagenViews[] = {{"", MutagenMp3(path)},
                                                             {"--no-v1", MutagenMp3(path, "--no-v1")}};
        for (const auto& [key, member] : kTableFields) {
            EXPECT_EQ(ours.*member, expected.*member) << key;
            // mutagen's text: the new value where the user changed it,
            // else what it showed of the ID3v2 tag, else ours.
            std::string theirs = expected.*member;
            const auto held = theirsBefore["fields"].find(key);
            const bool userChanged = std::find(changed.begin(), changed.end(), member) != changed.end();
            if (!userChanged && held != theirsBefore["fields"].end()) theirs = *held;
            for (const auto& [mode, now] : mutagenViews) {
                const auto found = now["fields"].find(key);
                const std::string shown = found == now["fields"].end() ? std::string() : found->get<std::string>();
                if (!userChanged && disputed.count(key)) {
                    const json& before = *mode == '\0' ? theirsWithV1Before : theirsBefore;
                    EXPECT_TRUE(shown == before["fields"].value(key, std::string()) || shown == expected.*member)
                        << key << " in mutagen " << mode << ": " << shown;
                    continue;
                }
                EXPECT_EQ(shown, theirs) << key << " in mutagen " << mode;
            }
        }
        EXPECT_EQ(ours.Picture, shownBefore.Picture);
        EXPECT_EQ(PacketHashes(path), audio);
        // mutagen's own 2.3 save of the same file (its ID3v2 tag alone),
        // for id3lib to list.
        const std::string copy = dir.File("mutagen23.mp3");
        WriteFile(copy, ReadFile(path));
        const json converted = MutagenMp3(copy, "--save-v23 " + ShellQuote(expected.Title) + " --no-v1");
        EXPECT_TRUE(converted.is_object() && !converted.contains("error") && converted["version"] == 3)
            << "mutagen does not read its own save back: " << converted.dump().substr(0, 300);
        for (const std::string& complaint : Complaints(copy)) {
            EXPECT_TRUE(complaints.count(complaint)) << "new in mutagen's save: " << complaint;
        }
        // As many frames (mutagen drops those 2.3 lacks, which we keep),
        // and frames with texts beside their data read alike.
        const std::vector<std::string> listed = Id3libFrames(path), mutagens = Id3libFrames(copy);
        EXPECT_FALSE(mutagens.empty()) << "id3lib lists no frame of mutagen's save";
        EXPECT_GE(listed.size(), mutagens.size());
        for (const std::string& line : mutagens) {
            if (line.starts_with("APIC") || line.starts_with("GEOB") || line.starts_with("WXXX") ||
                line.starts_with("COMM") || line.starts_with("IPLS") || line.starts_with("TORY")) {
                EXPECT_NE(std::find(listed.begin(), listed.end(), line), listed.end())
                    << "id3lib reads otherwise: " << line;
            }
        }
        for (const std::string& complaint : Complaints(path)) {
            EXPECT_TRUE(complaints.count(complaint)) << "new: " << complaint;
        }
    }
    const std::string saved = ReadFile(path);
    SaveAsEditor(path, {}, ReadOurs(path));
    EXPECT_TRUE(ReadFile(path) == saved) << "a save without a change wrote the file";
}

// Files with an ID3v1 tag: alone (GBK, as older Chinese rips; Latin-1 as
// lame writes it; UTF-8 as ffmpeg does), beside the ID3v2 tag lame writes
// (Latin-1 there), beside an APEv2 tag.
TEST(Mp3Oracle, SavesReadEverywhere) {
    for (const char* name : {"v1only.mp3", "lame.mp3", "id3v1.mp3", "v1latin.mp3", "v1utf8.mp3"})
        SaveStepsReadEverywhere(name);
    SaveStepsReadEverywhere("apev1.mp3", {"Title", "Artist"});
    // A title save copies the untouched ID3v1 fields into the new ID3v2
    // tag as they read: mutagen, which read lame's Latin-1 right before,
    // still shows "Motörhead", and the ID3v1 tag keeps its bytes.
    {
        TempDir dir;
        const std::string path = CopyFixture(dir, "v1latin.mp3");
        const std::string oldBlock = ReadFile(path).substr(ReadFile(path).size() - 128);
        SaveAsEditor(path, {{&TagFields::Title, "Crazy in Love"}}, ReadOurs(path));
        const json after = MutagenMp3(path, "--no-v1");
        EXPECT_EQ(after["fields"]["Artist"], "Motörhead");
        EXPECT_EQ(after["fields"]["Album"], "Björk");
        EXPECT_EQ(RunCommand("ffprobe -v error -show_entries format_tags=artist -of csv=p=0 " + ShellQuote(path)),
                  "Motörhead\n");
        const std::string block = ReadFile(path).substr(ReadFile(path).size() - 128);
        EXPECT_EQ(block.substr(3, 30), std::string("Crazy in Love") + std::string(17, '\0'));
        EXPECT_EQ(block.substr(33), oldBlock.substr(33));
        // A Latin title the user types goes into ID3v1 as Latin-1, so that
        // other readers show it too.
        SaveAsEditor(path, {{&TagFields::Title, "Déjà Vu"}}, ReadOurs(path));
        EXPECT_EQ(ReadFile(path).substr(ReadFile(path).size() - 125, 7), "D\xE9j\xE0 Vu");
        EXPECT_EQ(MutagenMp3(path)["fields"]["Title"], "Déjà Vu");
    }
    // The changed fields went into the other tags too: the ID3v1 tag
    // holds the new title in GBK and no artist; the APEv2 tag the title,
    // and no cover once the picture is cleared.
    TempDir dir;
    const std::string path = CopyFixture(dir, "apev1.mp3");
    const TagFields read = ReadOurs(path);
    EXPECT_EQ(read.Picture.size(), 2500u);  // the APEv2 tag's cover
    SaveAsEditor(path, {{&TagFields::Title, "新标题"}, {&TagFields::Artist, ""}, {&TagFields::Picture, ""}}, read);
    const std::string tail = ReadFile(path).substr(ReadFile(path).size() - 128);
    EXPECT_EQ(tail.substr(3, 6), "\xD0\xC2\xB1\xEA\xCC\xE2");  // 新标题
    EXPECT_EQ(tail.substr(33, 30), std::string(30, '\0'));
    const json ape = MutagenTags(path, "apev2");
    EXPECT_EQ(ape["tags"]["Title"], json({"新标题"}));
    EXPECT_FALSE(ape["tags"].contains("Artist"));
    EXPECT_EQ(ape["tags"]["MP3GAIN_MINMAX"], json({"100,200"}));
    EXPECT_EQ(ape["pictures"], json::array());
    EXPECT_EQ(ReadOurs(path).Picture, "");
    EXPECT_EQ(MutagenMp3(path)["picture"], 0);
}

// Version 2.4 tags in Latin-1, UTF-16BE and UTF-8 with pictures, objects,
// described URLs, people lists, the original date and relative volume.
TEST(Mp3Oracle, SavesOf24TagsReadEverywhere) {
    for (const char* name : {"v24latin.mp3", "v24be.mp3", "v24utf8.mp3"}) SaveStepsReadEverywhere(name);
}

// What the readers show of tags as other writers leave them.
TEST(Mp3Oracle, ReadsTagsOfOtherWriters) {
    // An extended header announced but not there: the frames follow the header.
    const TagFields ext = ReadOurs(FormatFixture("extflag.mp3"));
    EXPECT_EQ(ext.Title, "Ext Title");
    EXPECT_EQ(ext.Artist, "Ext Artist");
    EXPECT_EQ(ext.Album, "Ext Album");
    EXPECT_EQ(ext.Year, "2001");
    EXPECT_EQ(ext.Track, "4/9");
    EXPECT_EQ(ext.Genre, "Jazz");
    EXPECT_EQ(ext.Duration, "00:03");
    // A tag declaring more bytes than stand before the audio (more than
    // the file holds, or reaching into the audio): the audio after its
    // frames is found, where the writer finds it too (and FFmpeg, once the
    // tag is saved, decodes it all).
    for (const char* name : {"declared60k.mp3", "declared1m.mp3", "declared20k.mp3"}) {
        const TagFields declared = ReadOurs(FormatFixture(name));
        const TagFields bare = ReadOurs(FormatFixture("bare.mp3"));
        EXPECT_EQ(declared.Title, "Old Title") << name;
        EXPECT_EQ(declared.Duration, bare.Duration) << name;
        EXPECT_EQ(declared.Bitrate, bare.Bitrate) << name;
        MpegAudioLength length, bareLength;
        ASSERT_TRUE(ReadMpegAudioLength(FormatFixture(name), length)) << name;
        ASSERT_TRUE(ReadMpegAudioLength(FormatFixture("bare.mp3"), bareLength));
        EXPECT_EQ(length.frames, bareLength.frames) << name;
    }
    // Bytes not valid in their encoding show as an empty field; 8-bit text
    // is always valid (FE FF, no GBK, reads as Windows-1252).
    const TagFields bad = ReadOurs(FormatFixture("badtext.mp3"));
    EXPECT_EQ(bad.Title, "Bad");
    EXPECT_EQ(bad.Year, "þÿ");
    EXPECT_EQ(bad.Artist, "");
    EXPECT_EQ(bad.Album, "Fine");
}

// Tags laid out by hand in forms no tool here writes: a 2.3 tag whose
// title is compressed beside an ID3v1 title, a 2.4 tag with a compressed
// UTF-8 TXXX and two dates, an iTunes 2.2 tag with podcast frames. An
// artist save gives a tag in which no frame ID stands twice, that mutagen
// and TagLib read as we do, with every frame they knew still there.
TEST(Mp3Oracle, HandMadeTagsSaveWithOneFramePerId) {
    using namespace std::string_literals;
    using test::Frame22;
    using test::Frame23;
    using test::Frame24;
    TagFields v1;
    v1.Title = "V1 Title";
    struct Case {
        const char* name;
        std::string tag;
        std::string tail;  // after the audio
        std::string title, year;
        std::vector<std::string> frames;  // mutagen's keys that must stay
    };
    const Case cases[] = {
        {"2.3 compressed title",
         test::Tag(3, test::Compressed23("TIT2", "\0Packed"s) + Frame23("TPE1", "\0A"s) +
                          Frame23("TYER",
                                  "\0"
                                  "1999"s)),
         BuildId3v1Tag(v1),
         "Packed",
         "1999",
         {"TIT2", "TPE1"}},
        {"2.4 compressed UTF-8 TXXX, two dates",
         test::Tag(4, test::Compressed24("TXXX", "\x03key\0值"s) + Frame24("TIT2", "\0T"s) +
                          Frame24("TDRC",
                                  "\x03"
                                  "2004\0"
                                  "2005"s)),
         "",
         "T",
         "2004",
         {"TXXX:key", "TIT2"}},
        {"2.2 iTunes podcast",
         test::Tag(2, Frame22("TT2", "\0Episode"s) + Frame22("TP1", "\0A"s) + Frame22("PCS", "\0\0\0\x01"s) +
                          Frame22("TDR",
                                  "\0"
                                  "2009-01-02"s) +
                          Frame22("WFD", "\0http://feed\0"s) + Frame22("TID", "\0id"s) + Frame22("TDS", "\0Desc"s)),
         "",
         "Episode",
         "",
         {"PCST", "TDRL", "WFED", "TGID", "TDES"}},
    };
    const std::string audio = ReadFile(FormatFixture("bare.mp3"));
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.File("hand.mp3");
        WriteFile(path, c.tag + audio + c.tail);
        const TagFields shown = ReadOurs(path);
        EXPECT_EQ(shown.Title, c.title) << c.name;
        EXPECT_EQ(shown.Year, c.year) << c.name;
        TagFields record = shown;
        record.Artist = "新艺人 B";
        ASSERT_TRUE(WriteMp3Tags(path, record)) << c.name;

        const std::string saved = ReadFile(path);
        id3v2::Tag parsed;
        ASSERT_TRUE(id3v2::ParseTag(saved, parsed)) << c.name;
        EXPECT_EQ(parsed.version, 3) << c.name;
        std::set<std::string> ids;
        for (const id3v2::Frame& frame : parsed.frames) {
            EXPECT_TRUE(ids.insert(frame.id).second) << c.name << ": two " << frame.id << " frames";
            EXPECT_FALSE(frame.Opaque()) << c.name << ": " << frame.id;
        }
        const TagFields back = ReadOurs(path);
        EXPECT_EQ(back.Title, c.title) << c.name;
        EXPECT_EQ(back.Artist, record.Artist) << c.name;
        EXPECT_EQ(back.Year, c.year) << c.name;
        ExpectSameAsTaglib(path, back);
        const json theirs = MutagenMp3(path);
        ASSERT_FALSE(theirs.contains("error")) << c.name << ": " << theirs["error"];
        EXPECT_EQ(theirs["fields"]["Title"], c.title) << c.name;
        EXPECT_EQ(theirs["fields"]["Artist"], record.Artist) << c.name;
        if (!c.year.empty()) {
            EXPECT_EQ(theirs["fields"]["Year"], c.year) << c.name;
        }
        for (const std::string& key : c.frames) {
            EXPECT_NE(std::find(theirs["frames"].begin(), theirs["frames"].end(), key), theirs["frames"].end())
                << c.name << " lost " << key;
        }
    }
}

}  // namespace
