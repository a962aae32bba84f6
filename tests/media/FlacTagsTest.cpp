#include "media/FlacTags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "FormatFixtures.h"
#include "TaglibView.h"
#include "media/ByteOrder.h"
#include "base/AtomicFile.h"

namespace media {
namespace {

using test::CopyFixture;
using test::ReadFile;
using test::TempDir;

// "fLaC" and one STREAMINFO block (flagged last) with the given values,
// followed by `audioBytes` bytes of filler.
std::string MakeFlac(uint32_t rate, unsigned channels, unsigned bits, uint64_t samples, size_t audioBytes) {
    std::string body(34, '\0');
    body[10] = char(rate >> 12);
    body[11] = char(rate >> 4);
    body[12] = char((rate & 0x0F) << 4 | (channels - 1) << 1 | (bits - 1) >> 4);
    body[13] = char(((bits - 1) & 0x0F) << 4 | (samples >> 32 & 0x0F));
    for (int i = 0; i < 4; ++i) body[14 + i] = char(samples >> (24 - 8 * i));
    std::string file = "fLaC";
    file += char(0x80);
    PutBe24(file, 34);
    return file + body + std::string(audioBytes, 'a');
}

TEST(FlacTags, ReadsTaggedFileLikeMutagen) {
    TagFields f;
    f.WmTrack = "kept";
    ASSERT_TRUE(ReadFlacTags(test::FormatFixture("tagged.flac"), f));
    const auto oracle = test::MutagenTags(test::FormatFixture("tagged.flac"));
    ASSERT_TRUE(oracle.is_object());
    const auto& tags = oracle["tags"];
    // Keys match without regard to case ("Artist", "album" in the file).
    EXPECT_EQ(f.Title, tags["TITLE"][0]);
    EXPECT_EQ(f.Title, "标题=带等号");
    EXPECT_EQ(f.Artist, tags["ARTIST"][0]);
    EXPECT_EQ(f.Album, tags["ALBUM"][0]);
    EXPECT_EQ(f.Track, "7");
    EXPECT_EQ(f.Year, "2024");
    EXPECT_EQ(f.Genre, "Pop");
    EXPECT_EQ(f.Comment, "注释");
    EXPECT_EQ(f.Lyrics, "[00:01.00]第一行");
    EXPECT_EQ(f.Url, "http://example.com/a");
    EXPECT_EQ(f.Copyright, "© 2024");
    EXPECT_EQ(f.WmTrack, "kept");
    const std::string vendor =
        test::RunCommand("metaflac --show-vendor-tag " + test::ShellQuote(test::FormatFixture("tagged.flac")));
    EXPECT_EQ(f.Encoding + "\n", "Free Lossless Audio Codec(" + vendor.substr(0, vendor.size() - 1) + ")\n");
    EXPECT_EQ(f.SampleRate, "44100");
    EXPECT_EQ(f.Channels, "立体声");
    EXPECT_EQ(f.Duration, "00:02");
    // Bytes of the audio frames (after the metadata blocks) × 8 / 2 s.
    std::istringstream sizes(
        test::RunCommand("ffprobe -v error -select_streams a -show_entries packet=size -of csv=p=0 " +
                         test::ShellQuote(test::FormatFixture("tagged.flac"))));
    long long audioBytes = 0;
    for (long long size; sizes >> size;) audioBytes += size;
    EXPECT_EQ(f.Bitrate, std::to_string(std::llround(audioBytes * 8 / 2.0 / 1000)));
    EXPECT_TRUE(f.Picture.empty());

    test::ExpectSameAsTaglib(f, test::FormatFixture("tagged.flac"));

    TagFields mono;
    ASSERT_TRUE(ReadFlacTags(test::FormatFixture("mono.flac"), mono));
    EXPECT_EQ(mono.Channels, "单声道");
}

TEST(FlacTags, StreamInfoCases) {
    struct Case {
        uint32_t rate;
        unsigned channels, bits;
        uint64_t samples;
        size_t audio;
        const char *channelText, *duration, *kbps;
    };
    const Case cases[] = {
        // Audio bytes × 8 / playing time: 2000 bytes in 1000 / 44100 s.
        {44100, 2, 16, 1000, 2000, "立体声", "00:00", "706"},
        {48000, 6, 24, 48000 * 61, 61000, "多声道", "01:01", "8"},
        // A count above 32 bits: the top bits live in STREAMINFO byte 13.
        {44100, 1, 16, (uint64_t(1) << 32) + 44100, 100000, "单声道", "1623:12", "0"},
        // No samples: no rate.
        {44100, 2, 16, 0, 10, "立体声", "00:00", ""},
        // Longer than 10 bytes can play at a byte a second: unknown.
        {48000, 6, 24, 48000 * 61, 10, "多声道", "", ""},
        // A rate beyond any stream comes from junk: rate and length unknown.
        {1000000, 2, 16, 1000000, 100000, "立体声", "", ""},
        // A bit rate beyond any stream (4 MB in one sample) is unknown.
        {44100, 2, 16, 1, 4000000, "立体声", "00:00", ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        const std::string path = dir.File("s.flac");
        test::WriteFile(path, MakeFlac(c.rate, c.channels, c.bits, c.samples, c.audio));
        TagFields f;
        ASSERT_TRUE(ReadFlacTags(path, f));
        EXPECT_EQ(f.SampleRate, c.rate <= 768000 ? std::to_string(c.rate) : "");
        EXPECT_EQ(f.Channels, c.channelText);
        EXPECT_EQ(f.Duration, c.duration);
        EXPECT_EQ(f.Bitrate, c.kbps);
        EXPECT_EQ(f.Encoding, "");
    }
}

// Some writers store a comment block's length shorter than its comments:
// the comments are read by their own counts, as mutagen reads them, and
// the blocks after them are found.
TEST(FlacTags, ReadsCommentsPastAShortBlockLength) {
    const std::string path = test::FormatFixture("shortblock.flac");
    TagFields f;
    ASSERT_TRUE(ReadFlacTags(path, f));
    const auto oracle = test::MutagenTags(path);
    const std::pair<const char*, std::string TagFields::*> keys[] = {
        {"TITLE", &TagFields::Title},    {"ARTIST", &TagFields::Artist},     {"ALBUM", &TagFields::Album},
        {"DATE", &TagFields::Year},      {"TRACKNUMBER", &TagFields::Track}, {"GENRE", &TagFields::Genre},
        {"COMMENT", &TagFields::Comment}};
    for (const auto& [key, field] : keys) EXPECT_EQ(f.*field, oracle["tags"][key][0]) << key;
    EXPECT_EQ(f.Encoding, "Free Lossless Audio Codec(" + oracle["vendor"].get<std::string>() + ")");
    // The same audio as the bare file, found after the picture and padding.
    TagFields bare;
    ASSERT_TRUE(ReadFlacTags(test::FormatFixture("bare.flac"), bare));
    for (auto field : {&TagFields::Duration, &TagFields::SampleRate, &TagFields::Bitrate, &TagFields::Channels})
        EXPECT_EQ(f.*field, bare.*field);
}

TEST(FlacTags, ReadRefusesWhatIsNotFlac) {
    TempDir dir;
    TagFields f;
    f.Title = "untouched";
    EXPECT_FALSE(ReadFlacTags(dir.File("missing.flac"), f));
    EXPECT_EQ(f.Title, "untouched");
    test::WriteFile(dir.File("id3.flac"), "ID3\x03" + std::string(100, '\0'));
    EXPECT_FALSE(ReadFlacTags(dir.File("id3.flac"), f));
    EXPECT_EQ(f.Title, "");
    // A block length past the end of the file stops the walk.
    std::string cut = MakeFlac(44100, 2, 16, 100, 0);
    cut[5] = char(0x7F);
    test::WriteFile(dir.File("cut.flac"), cut);
    EXPECT_TRUE(ReadFlacTags(dir.File("cut.flac"), f));
    EXPECT_EQ(f.SampleRate, "");
}

TEST(FlacTags, WriteKeepsWhatItDoesNotManage) {
    TempDir dir;
    const std::string path = CopyFixture(dir, "tagged.flac");
    const std::string audio = test::AudioChecksums(path);
    const auto before = test::MutagenTags(path);
    const size_t sizeBefore = ReadFile(path).size();

    TagFields f;
    ASSERT_TRUE(ReadFlacTags(path, f));
    f.Title = "新标题";
    f.Artist.clear();
    ASSERT_TRUE(WriteFlacTags(path, f));

    const auto after = test::MutagenTags(path);
    EXPECT_EQ(after["tags"]["TITLE"][0], "新标题");
    EXPECT_FALSE(after["tags"].contains("ARTIST"));
    for (const char* kept : {"ALBUM", "REPLAYGAIN_TRACK_GAIN", "REPLAYGAIN_TRACK_PEAK"})
        test::ExpectKept(before, after, {"tags", kept});
    test::ExpectKept(before, after, {"pictures"});
    // The old comment and padding space is reused: nothing moves.
    EXPECT_EQ(ReadFile(path).size(), sizeBefore);
    EXPECT_EQ(test::AudioChecksums(path), audio);
    EXPECT_EQ(test::ReadAnyWithTaglib(path).title, "新标题");
    int status = 0;
    test::RunCommand("flac -t -s " + test::ShellQuote(path) + " 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(test::FfprobeAccepts(path));

    TagFields back;
    ASSERT_TRUE(ReadFlacTags(path, back));
    EXPECT_EQ(back.Encoding, f.Encoding);  // vendor string kept
    EXPECT_EQ(back.Album, f.Album);

    // Writing the same record again gives the same file.
    const std::string once = ReadFile(path);
    ASSERT_TRUE(WriteFlacTags(path, f));
    EXPECT_EQ(ReadFile(path), once);
}

TEST(FlacTags, WriteToBareFileAddsCommentAndPadding) {
    TempDir dir;
    const std::string path = CopyFixture(dir, "bare.flac");
    const std::string audio = test::AudioChecksums(path);
    TagFields f;
    f.Title = std::string(3000, 'x');  // larger than any old space
    f.Track = "9";
    ASSERT_TRUE(WriteFlacTags(path, f));

    const std::string list = test::RunCommand("metaflac --list " + test::ShellQuote(path));
    EXPECT_NE(list.find("type: 0 (STREAMINFO)\n  is last: false"), std::string::npos) << list;
    EXPECT_NE(list.find("type: 4 (VORBIS_COMMENT)\n  is last: false"), std::string::npos) << list;
    EXPECT_NE(list.find("type: 1 (PADDING)\n  is last: true"), std::string::npos) << list;
    const auto tags = test::MutagenTags(path)["tags"];
    EXPECT_EQ(tags["TITLE"][0], f.Title);
    EXPECT_EQ(tags["TRACKNUMBER"][0], "9");
    EXPECT_EQ(test::AudioChecksums(path), audio);

    // A shorter tag now fits the space in place.
    const size_t grown = ReadFile(path).size();
    f.Title = "短";
    ASSERT_TRUE(WriteFlacTags(path, f));
    EXPECT_EQ(ReadFile(path).size(), grown);
    TagFields back;
    ASSERT_TRUE(ReadFlacTags(path, back));
    EXPECT_EQ(back.Title, "短");
    EXPECT_EQ(back.Encoding, "Free Lossless Audio Codec(reference libFLAC 1.1.2 20050205)");
}

TEST(FlacTags, FailedWriteLeavesFileIdentical) {
    TempDir dir;
    TagFields f;
    f.Title = "t";
    EXPECT_FALSE(WriteFlacTags(dir.File("missing.flac"), f));

    // Not FLAC, a block running past the end, no STREAMINFO first.
    std::string cut = MakeFlac(44100, 2, 16, 100, 0);
    cut[4] = 0;  // not last, and no block follows
    std::string noInfo = MakeFlac(44100, 2, 16, 100, 10);
    noInfo[4] = char(0x84);
    for (const std::string& bytes : {std::string("OggS") + std::string(60, '\0'), cut, noInfo}) {
        const std::string path = dir.File("bad.flac");
        test::WriteFile(path, bytes);
        EXPECT_FALSE(WriteFlacTags(path, f));
        EXPECT_EQ(ReadFile(path), bytes);
    }

    // A write that fails half-way, in place and beside the file.
    for (const std::string& title : {std::string("t"), std::string(5000, 'y')}) {
        const std::string path = CopyFixture(dir, "tagged.flac");
        const std::string original = ReadFile(path);
        f.Title = title;
        base::FailWritesAfterForTesting(100);
        EXPECT_FALSE(WriteFlacTags(path, f));
        base::FailWritesAfterForTesting(-1);
        EXPECT_EQ(ReadFile(path), original);
    }
}

}  // namespace
}  // namespace media
