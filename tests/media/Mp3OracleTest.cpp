// Our MP3 readers and writer against mutagen and TagLib on files made by
// ffmpeg and mutagen (and by hand where no tool writes the form).
#include "media/Id3v2.h"
#include "media/Id3v2Frames.h"
#include "media/MpegAudioInfo.h"
#include "media/TagDispatch.h"
#include "media/TagSave.h"
#include "media/TagText.h"

#include "FormatFixtures.h"
#include "TaglibView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace {

using namespace media;
using namespace media::test;
using nlohmann::json;

json Mutagen(const std::string& path) {
    int status = 0;
    const std::string out =
        RunCommand("/usr/bin/python3 " ZARVO_SOURCE_DIR "/tests/media/mp3_oracle.py " + ShellQuote(path), &status);
    EXPECT_EQ(status, 0) << path;
    return json::parse(out, nullptr, false);
}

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
    const json theirs = Mutagen(path);
    ASSERT_TRUE(theirs.is_object()) << path;
    for (const auto& [name, field] : kFields) {
        const auto found = theirs["fields"].find(name);
        if (found != theirs["fields"].end()) {
            EXPECT_EQ(ours.*field, found->get<std::string>()) << path << " " << name;
        }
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
    for (const char* name : {"v24.mp3", "v23.mp3", "v22.mp3", "unsync.mp3", "mpeg2_mono.mp3"}) {
        const std::string path = FormatFixtureDir() + "/" + name;
        const TagFields ours = ReadOurs(path);
        ExpectSameAsMutagen(path, ours);
        ExpectSameAsTaglib(path, ours);
    }
    const TagFields full = ReadOurs(FormatFixtureDir() + "/v23.mp3");
    EXPECT_EQ(full.Artist, "歌手😀");
    EXPECT_GT(full.Picture.size(), 150000u);
    EXPECT_EQ(full.Duration, "00:03");
}

TEST(Mp3Oracle, ReadsGbkId3v1) {
    // mutagen and TagLib read ID3v1 as ISO-8859-1; the bytes here are GBK.
    const TagFields ours = ReadOurs(FormatFixtureDir() + "/id3v1.mp3");
    EXPECT_EQ(ours.Title, "中文标题");
    EXPECT_EQ(ours.Artist, "Artist");
    EXPECT_EQ(ours.Album, "专辑");
    EXPECT_EQ(ours.Year, "1999");
    EXPECT_EQ(ours.Comment, "note");
    EXPECT_EQ(ours.Track, "5");
    EXPECT_EQ(ours.Genre, "Rock");
    EXPECT_EQ(ours.Bitrate, "128");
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
    for (const char* name : {"v24.mp3", "v23.mp3", "v22.mp3", "unsync.mp3"}) {
        TempDir dir;
        const std::string path = CopyFixture(dir, name);
        const std::string audioBefore = PacketHashes(path);
        const json before = Mutagen(path);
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

        const json after = Mutagen(path);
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
        ASSERT_TRUE(WriteId3v2Tags(path, record));
        EXPECT_EQ(ReadFile(path), once) << name << ": a second write changed the file";
    }
}

// A title saved as the tag editor and tagdump save it keeps every other
// value and every picture that mutagen saw, what the ID3v2 tag itself
// holds, and the audio frames: on the files above and on tags as other
// writers leave them (see make_mp3_fixtures.py).
TEST(Mp3Oracle, TitleSaveKeepsEverythingElse) {
    struct Case {
        const char* name;
        bool titleFromId3v1;  // shown from ID3v1, which then leads only where ID3v2 holds nothing
        const char* audio;    // the file whose audio frames it holds, when mutagen and FFmpeg cannot tell
    };
    const Case cases[] = {
        {"v24.mp3", false, nullptr},           {"v23.mp3", false, nullptr},
        {"v22.mp3", false, nullptr},           {"unsync.mp3", false, nullptr},
        {"id3v1.mp3", true, nullptr},          {"mpeg2_mono.mp3", false, nullptr},
        {"vbr_walk.mp3", false, nullptr},      {"declared60k.mp3", false, "bare.mp3"},
        {"declared1m.mp3", false, "bare.mp3"}, {"declared20k.mp3", false, "bare.mp3"},
        {"extflag.mp3", false, nullptr},       {"itunes22.mp3", false, nullptr},
        {"twoartists.mp3", false, nullptr},    {"v1title.mp3", true, nullptr},
        {"badtext.mp3", false, nullptr},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = CopyFixture(dir, c.name);
        const std::string audioFile = c.audio != nullptr ? FormatFixture(c.audio) : path;
        const std::string audio = PacketHashes(audioFile);
        const json before = Mutagen(path);
        TagFields tagBefore;  // what the ID3v2 tag holds
        ReadId3v2Tags(path, tagBefore);
        TagFields read = ReadOurs(path);

        TagFields shown = read;
        shown.Title = "新标题";
        const TagSaveType* type = FindTagSaveType(path);
        ASSERT_NE(type, nullptr);
        ASSERT_TRUE(WriteSavedRecord(path, *type, SavedRecord(path, *type, read, shown))) << c.name;

        const json after = Mutagen(path);
        ASSERT_FALSE(after.contains("error")) << c.name;
        EXPECT_EQ(after["values"]["TIT2"], "TIT2=新标题") << c.name;
        if (before.contains("values")) {
            for (const auto& [key, value] : before["values"].items()) {
                if (key != "TIT2") {
                    EXPECT_EQ(after["values"][key], value) << c.name << " " << key;
                }
            }
            for (const auto& [key, value] : after["values"].items()) {
                EXPECT_TRUE(key == "TIT2" || before["values"].contains(key)) << c.name << " gained " << key;
            }
            EXPECT_EQ(after["pictures"], before["pictures"]) << c.name;
        }
        TagFields tagAfter;
        ASSERT_TRUE(ReadId3v2Tags(path, tagAfter)) << c.name;
        tagAfter.Title = tagBefore.Title;
        EXPECT_EQ(tagAfter, tagBefore) << c.name;
        if (!c.titleFromId3v1) {
            TagFields back = ReadOurs(path);
            for (const auto& [field, member] : kFields) {
                if (member != &TagFields::Title) {
                    EXPECT_EQ(back.*member, read.*member) << c.name << " " << field;
                }
            }
            EXPECT_EQ(back.Picture, read.Picture) << c.name;
        } else {
            // Values shown from ID3v1 that the ID3v2 tag does not hold stay
            // shown once ID3v2 has the title (ID3v1's track 0 means none).
            TagFields back = ReadOurs(path);
            for (const auto& [field, member] : kFields) {
                if (member == &TagFields::Title || !(tagBefore.*member).empty()) continue;
                const std::string expected = member == &TagFields::Track && read.Track == "0" ? "" : read.*member;
                EXPECT_EQ(back.*member, expected) << c.name << " " << field;
            }
        }
        EXPECT_EQ(PacketHashes(path), audio) << c.name;
        if (c.audio != nullptr) {
            const std::string bare = ReadFile(audioFile);
            EXPECT_TRUE(ReadFile(path).ends_with(bare)) << c.name;
        }

        // A second title save from the same window, whose other values are
        // still those shown before the first save (from ID3v1 on some files),
        // leaves what the ID3v2 tag holds as it is too.
        shown.Title = "第二个标题";
        ASSERT_TRUE(WriteSavedRecord(path, *type, SavedRecord(path, *type, read, shown))) << c.name;
        TagFields tagSecond;
        ASSERT_TRUE(ReadId3v2Tags(path, tagSecond)) << c.name;
        EXPECT_EQ(tagSecond.Title, "第二个标题") << c.name;
        tagSecond.Title = tagBefore.Title;
        EXPECT_EQ(tagSecond, tagBefore) << c.name << " after a second save";
        EXPECT_EQ(PacketHashes(path), audio) << c.name << " after a second save";
    }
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
    // A tag declaring more bytes than the file holds: the audio after its
    // frames is found (and FFmpeg, once the tag is saved, decodes it all).
    for (const char* name : {"declared60k.mp3", "declared1m.mp3"}) {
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
    // Bytes not valid in their encoding show as an empty field.
    const TagFields bad = ReadOurs(FormatFixture("badtext.mp3"));
    EXPECT_EQ(bad.Title, "Bad");
    EXPECT_EQ(bad.Year, "");
    EXPECT_EQ(bad.Artist, "");
    EXPECT_EQ(bad.Album, "Fine");
}

}  // namespace
