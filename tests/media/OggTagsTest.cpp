/*
 * Tests the Ogg Vorbis tag reader and writer and the page builder they rely on. MakeOgg builds
 * small streams from PaginateOggPackets pages and patches header flags and checksums, so cases can
 * vary the channels, rate, final granule and last-page flags. The reading tests compare
 * ReadOggTags with mutagen and TagLib. The writing tests check that WriteOggTags keeps unmanaged
 * comments, the first page and the audio, repeats itself byte for byte, and leaves the file
 * unchanged when a write is refused or interrupted.
 */
#include "media/OggTags.h"

#include <gtest/gtest.h>

#include <cmath>

#include "FormatFixtures.h"
#include "TaglibView.h"
#include "base/AtomicFile.h"
#include "media/ByteOrder.h"
#include "media/OggPages.h"
#include "media/VorbisComment.h"

namespace media {
namespace {

using test::CopyFixture;
using test::ReadFile;
using test::ShellQuote;
using test::TempDir;

std::string Join(const std::vector<std::string>& pages) {
    std::string out;
    for (const std::string& p : pages) out += p;
    return out;
}

// A small Vorbis stream built by hand: identification, comment and setup
// headers, then one last page with the given header flags and granule.
std::string MakeOgg(unsigned channels, uint32_t rate, uint64_t granule, uint8_t lastFlags,
                    const std::vector<std::string>& comments = {}, size_t audioBytes = 30) {
    std::string ident = "\x01vorbis";
    // The version field is 0. The channel count is stored as a single byte, so only values up to
    // 255 survive the char cast.
    PutLe32(ident, 0);
    ident.push_back(char(channels));
    PutLe32(ident, rate);
    ident += std::string(12, '\0') + "\xb8\x01";
    VorbisComments list{"test vendor", comments};
    // Packet type 3, then the serialized list, then a framing byte of 1.
    const std::string comment = "\x03vorbis" + SerializeVorbisComments(list) + "\x01";
    const std::string setup = "\x05vorbis" + std::string(40, 's');
    // The third argument becomes the page sequence number and the fourth the granule. Sequences 0,
    // 1 and 2 here assume that each call yields a single page.
    std::string file = Join(PaginateOggPackets({ident}, 7, 0, 0));
    // Byte 5 is the header type. Changing it invalidates the stored checksum, so the next two
    // lines recompute it.
    file[5] = 2;  // first page of the stream
    // The checksum is computed with its own field at offset 22 zeroed. Computing it over the old
    // value would give a page that readers reject.
    SetLe32(file, 22, 0);
    SetLe32(file, 22, OggPageChecksum(file));
    file += Join(PaginateOggPackets({comment, setup}, 7, 1, 0));
    std::string last = Join(PaginateOggPackets({std::string(audioBytes, 'a')}, 7, 2, granule));
    // The last page's header type comes from the case; 4, 5 and 0 exercise end-of-stream,
    // continued, and no flag.
    last[5] = char(lastFlags);
    SetLe32(last, 22, 0);
    SetLe32(last, 22, OggPageChecksum(last));
    return file + last;
}

// A file counts as accepted only if ogginfo exits with 0 and prints no WARNING or ERROR on stdout
// or stderr.
bool OgginfoAccepts(const std::string& path) {
    int status = 0;
    const std::string out = test::RunCommand("ogginfo " + ShellQuote(path) + " 2>&1", &status);
    return status == 0 && out.find("WARNING") == std::string::npos && out.find("ERROR") == std::string::npos;
}

TEST(OggPages, PaginationLacesAndSplitsPackets) {
    struct Case {
        std::vector<size_t> packetSizes;
        std::vector<size_t> segmentsPerPage;
        std::vector<uint8_t> continued;
    };
    // The lacing counts are worked out case by case. 255 needs 255 plus a closing 0, giving 2
    // segments. 300*255 needs 300 segments of 255 and a 0; the first page takes 255 of them, and
    // the second takes the remaining 45, the 0 and the 5-byte packet, giving 47 segments with the
    // continued flag set. 65024 is 254 segments of 255 plus one of 254, exactly filling 255.
    const Case cases[] = {
        {{255}, {2}, {0}},  // 255, then 0 ends the packet
        {{254, 10}, {2}, {0}},
        {{300 * 255, 5}, {255, 47}, {0, 1}},  // a packet over two pages
        {{255 * 255 - 1}, {255}, {0}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> packets;
        for (size_t n : c.packetSizes) packets.push_back(std::string(n, 'p'));
        const auto pages = PaginateOggPackets(packets, 9, 4, 0);
        ASSERT_EQ(pages.size(), c.segmentsPerPage.size());
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(uint8_t(pages[i][26]), c.segmentsPerPage[i]);
            EXPECT_EQ(uint8_t(pages[i][5]), c.continued[i]);
            // Offset 18 holds the page sequence, counted up from the third argument.
            EXPECT_EQ(Le32(pages[i], 18), 4 + i);
            std::string zeroed = pages[i];
            SetLe32(zeroed, 22, 0);
            EXPECT_EQ(Le32(pages[i], 22), OggPageChecksum(zeroed));
        }
    }
    // Byte 27 is the first lacing value, so byte 28 is the closing 0 that ends a packet of exactly
    // 255 bytes.
    EXPECT_EQ(uint8_t(PaginateOggPackets({std::string(255, 'x')}, 1, 0, 0)[0][28]), 0);
}

TEST(OggTags, ReadsTaggedFileLikeMutagen) {
    const std::string path = test::FormatFixture("tagged.ogg");
    TagFields f;
    ASSERT_TRUE(ReadOggTags(path, f));
    const auto oracle = test::MutagenTags(path);
    const auto& tags = oracle["tags"];
    // The lyrics make the comment packet span several pages.
    EXPECT_GT(f.Lyrics.size(), 65536u);
    EXPECT_EQ(f.Lyrics, tags["LYRICS"][0]);
    EXPECT_EQ(f.Title, "标题=带等号");
    EXPECT_EQ(f.Artist, tags["ARTIST"][0]);  // stored as "artist"
    EXPECT_EQ(f.Album, tags["ALBUM"][0]);
    EXPECT_EQ(f.Year, "2023");
    EXPECT_EQ(f.Track, "3");
    EXPECT_EQ(f.Genre, "Rock");
    EXPECT_EQ(f.Comment, "注释");
    EXPECT_EQ(f.Description, "描述");
    EXPECT_EQ(f.Performer, "演奏");
    EXPECT_EQ(f.Copyright, "版权");
    EXPECT_EQ(f.Encoding, "Vorbis(" + oracle["vendor"].get<std::string>() + ")");
    EXPECT_EQ(f.Channels, "立体声");
    EXPECT_EQ(f.SampleRate, "44100");
    EXPECT_EQ(f.Duration, "00:02");
    // The fixture's last granule is 88200 at 44100 Hz, giving 2000 ms. Bytes per millisecond
    // divided by 125 and multiplied by 1000 is bytes*8/ms, the rate in kbit/s.
    const double ms = 88200.0 / 44100 * 1000;
    EXPECT_EQ(f.Bitrate, std::to_string(std::llround(ReadFile(path).size() / ms / 125 * 1000)));

    test::ExpectSameAsTaglib(f, path);
    EXPECT_EQ(f.Lyrics, test::ReadAnyWithTaglib(path).lyrics);

    TagFields mono;
    ASSERT_TRUE(ReadOggTags(test::FormatFixture("mono.ogg"), mono));
    EXPECT_EQ(mono.Channels, "单声道");
}

TEST(OggTags, StreamInformationCases) {
    struct Case {
        unsigned channels;
        uint32_t rate;
        uint64_t granule;
        uint8_t lastFlags;
        const char *channelText, *duration;
    };
    // Durations are granule divided by rate. 13230000/44100 is 300 s, shown as "05:00".
    // (2^32+44100)/44100 is about 97392.5 s, which is 1623 minutes and 12.5 seconds. 2^40 samples
    // is about 24.9 million seconds, far beyond what a file of about 100 kB could play.
    const Case cases[] = {
        {6, 44100, 13230000, 4, "5.1通道", "05:00"},
        {5, 44100, 44100, 4, "未知", "00:01"},
        {3, 48000, 48000 * 61, 4, "3通道", "01:01"},
        {4, 48000, 0, 4, "4通道", ""},
        // The last page may also continue a packet, or lack the end flag.
        {2, 44100, 441000, 5, "立体声", "00:10"},
        {2, 44100, 441000, 0, "立体声", "00:10"},
        // Granules past 32 bits.
        {2, 44100, (uint64_t(1) << 32) + 44100, 4, "立体声", "1623:12"},
        // No sample rate, or one from junk: the duration is "0".
        {1, 0, 1000, 4, "单声道", "0"},
        {1, 2734688001u, 1000, 4, "单声道", "0"},
        // More than the file could play at a byte a second: unknown.
        {2, 44100, uint64_t(1) << 40, 4, "立体声", ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channelText);
        const std::string path = dir.File("s.ogg");
        // A lower-case key must still match, a value keeps every '=' after the first, and an entry
        // with no '=' must not stop the read.
        test::WriteFile(path, MakeOgg(c.channels, c.rate, c.granule, c.lastFlags,
                                      {"title=lower", "COMMENT=a=b", "no equals sign"}, 100000));
        TagFields f;
        ASSERT_TRUE(ReadOggTags(path, f));
        EXPECT_EQ(f.Channels, c.channelText);
        EXPECT_EQ(f.Duration, c.duration);
        // A sample rate is shown only when it is between 1 and 768000.
        EXPECT_EQ(f.SampleRate, c.rate <= 768000 && c.rate > 0 ? std::to_string(c.rate) : "");
        EXPECT_EQ(f.Title, "lower");
        EXPECT_EQ(f.Comment, "a=b");
        EXPECT_EQ(f.Encoding, "Vorbis(test vendor)");
        // Bitrate is left empty exactly when there is no duration or no sample rate.
        EXPECT_EQ(f.Bitrate.empty(), *c.duration == '\0' || f.SampleRate.empty());
    }
}

TEST(OggTags, ReadRefusesWhatIsNotOgg) {
    TempDir dir;
    TagFields f;
    f.Title = "untouched";
    EXPECT_FALSE(ReadOggTags(dir.File("missing.ogg"), f));
    // A file that cannot be opened leaves the fields as they were.
    EXPECT_EQ(f.Title, "untouched");
    test::WriteFile(dir.File("x.ogg"), "fLaC" + std::string(100, '\0'));
    EXPECT_FALSE(ReadOggTags(dir.File("x.ogg"), f));
    // A file that opens but is not Ogg still fails, yet the fields have been cleared by then.
    EXPECT_EQ(f.Title, "");
    // Opus is Ogg, but has no Vorbis headers: nothing but the length.
    ASSERT_TRUE(ReadOggTags(test::FormatFixture("voice.opus"), f));
    EXPECT_EQ(f.SampleRate, "");
    EXPECT_EQ(f.Duration, "0");
}

TEST(OggTags, WriteKeepsWhatItDoesNotManage) {
    TempDir dir;
    const std::string path = CopyFixture(dir, "tagged.ogg");
    const std::string audio = test::AudioChecksums(path);
    const auto before = test::MutagenTags(path);
    // 58 bytes is the whole first page: a 27-byte header, one lacing byte and the 30-byte
    // identification packet.
    const std::string firstPage = ReadFile(path).substr(0, 58);

    TagFields f;
    ASSERT_TRUE(ReadOggTags(path, f));
    f.Title = "新标题";
    f.Artist.clear();
    ASSERT_TRUE(WriteOggTags(path, f));

    const auto after = test::MutagenTags(path);
    EXPECT_EQ(after["tags"]["TITLE"][0], "新标题");
    EXPECT_FALSE(after["tags"].contains("ARTIST"));
    // ENCODER is absent because Encoding was left as it was read, so nothing is written for it.
    EXPECT_FALSE(after["tags"].contains("ENCODER"));
    for (const char* kept : {"ALBUM", "LYRICS", "PERFORMER", "COPYRIGHT", "ORGANIZATION", "REPLAYGAIN_TRACK_GAIN"})
        test::ExpectKept(before, after, {"tags", kept});
    test::ExpectKept(before, after, {"vendor"});
    EXPECT_EQ(ReadFile(path).substr(0, 58), firstPage);
    EXPECT_EQ(test::AudioChecksums(path), audio);
    EXPECT_TRUE(OgginfoAccepts(path));
    EXPECT_TRUE(test::FfprobeAccepts(path));
    EXPECT_EQ(test::ReadAnyWithTaglib(path).title, "新标题");

    const std::string once = ReadFile(path);
    ASSERT_TRUE(WriteOggTags(path, f));
    // A second write with the same fields reproduces the file exactly.
    EXPECT_EQ(ReadFile(path), once);

    // A changed encoder text is written as ENCODER.
    f.Encoding = "my encoder";
    ASSERT_TRUE(WriteOggTags(path, f));
    EXPECT_EQ(test::MutagenTags(path)["tags"]["ENCODER"][0], "my encoder");
}

TEST(OggTags, WriteRenumbersPagesWhenHeaderGrowsAndShrinks) {
    TempDir dir;
    const std::string path = CopyFixture(dir, "small.ogg");
    const std::string audio = test::AudioChecksums(path);
    const std::string original = ReadFile(path);
    TagFields f;
    ASSERT_TRUE(ReadOggTags(path, f));
    f.Lyrics = std::string(200000, 'L');
    ASSERT_TRUE(WriteOggTags(path, f));
    EXPECT_TRUE(OgginfoAccepts(path));
    EXPECT_EQ(test::AudioChecksums(path), audio);
    EXPECT_EQ(test::MutagenTags(path)["tags"]["LYRICS"][0], f.Lyrics);
    TagFields back;
    ASSERT_TRUE(ReadOggTags(path, back));
    EXPECT_EQ(back.Lyrics, f.Lyrics);
    EXPECT_EQ(back.Duration, "00:02");

    f.Lyrics.clear();
    ASSERT_TRUE(WriteOggTags(path, f));
    EXPECT_TRUE(OgginfoAccepts(path));
    EXPECT_EQ(test::AudioChecksums(path), audio);
    // Back to the original layout: the later pages are as they were.
    const std::string shrunk = ReadFile(path);
    // Once the header pages shrink back, the later pages get their old sequence numbers and
    // checksums again. Their last 4000 bytes must therefore match the original.
    EXPECT_EQ(shrunk.substr(shrunk.size() - 4000), original.substr(original.size() - 4000));
}

TEST(OggTags, FailedWriteLeavesFileIdentical) {
    TempDir dir;
    TagFields f;
    f.Title = "t";
    EXPECT_FALSE(WriteOggTags(dir.File("missing.ogg"), f));
    const std::string ogg = ReadFile(test::FormatFixture("small.ogg"));
    // The inputs are Opus, a WAV header, and Ogg cut after 200 and after 1000 bytes. Each must be
    // refused with its bytes untouched.
    for (const std::string& bytes : {ReadFile(test::FormatFixture("voice.opus")), std::string("RIFF1234WAVE"),
                                     ogg.substr(0, 200), ogg.substr(0, 1000)}) {
        const std::string path = dir.File("bad.ogg");
        test::WriteFile(path, bytes);
        EXPECT_FALSE(WriteOggTags(path, f));
        EXPECT_EQ(ReadFile(path), bytes);
    }
    for (size_t lyrics : {size_t(0), size_t(100000)}) {
        const std::string path = CopyFixture(dir, "small.ogg");
        f.Lyrics = std::string(lyrics, 'x');
        // Writes fail once past the limit of 1000, and -1 lifts it. This is tried both with
        // headers that keep their pages and with headers that grow.
        base::FailWritesAfterForTesting(1000);
        EXPECT_FALSE(WriteOggTags(path, f));
        base::FailWritesAfterForTesting(-1);
        EXPECT_EQ(ReadFile(path), ogg);
    }
}

}  // namespace
}  // namespace media
