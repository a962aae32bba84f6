#include "media/MpegAudioInfo.h"

#include "media/Id3v2Frames.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

using namespace media;

TEST(MpegAudioInfoTest, FrameHeaders) {
    struct Case {
        std::string bytes;
        int frameSize;
        int kbps;
        int rate;
    };
    const Case cases[] = {
        {"\xFF\xFB\x90\x00"s, 417, 128, 44100},                                          // MPEG 1 Layer III
        {"\xFF\xFB\x92\x00"s, 418, 128, 44100},                                          // padded
        {"\xFF\xFB\x94\x00"s, 384, 128, 48000},  {"\xFF\xF3\x80\x00"s, 208, 64, 22050},  // MPEG 2 Layer III
        {"\xFF\xF7\x12\x00"s, 72, 32, 22050},     // MPEG 2 Layer I, padded (slots of 4 bytes)
        {"\xFF\xFD\xE0\x00"s, 1253, 384, 44100},  // MPEG 1 Layer II
        {"\xFF\xE3\x88\xC0"s, 576, 64, 8000},     // MPEG 2.5 Layer III, mono
    };
    for (const auto& c : cases) {
        MpegFrameHeader h;
        ASSERT_TRUE(DecodeMpegFrameHeader(c.bytes, h)) << c.frameSize;
        EXPECT_EQ(h.frameSize, c.frameSize);
        EXPECT_EQ(h.kbps, c.kbps);
        EXPECT_EQ(h.sampleRate, c.rate);
    }
    const std::string refused[] = {
        "\xFF\xFB\x00\x00"s,  // free format
        "\xFF\xEB\x90\x00"s,  // reserved version
        "\xFF\xF9\x90\x00"s,  // reserved layer
        "\xFF\xFB\xF0\x00"s,  // bit-rate field 15
        "\xFF\xFB\x9C\x00"s,  // sample-rate field 3
        "\xFF\xFB\x90\x02"s,  // emphasis 2
        "\xFE\xFB\x90\x00"s,  // no sync
        "\xFF\xFB\x90"s,      // short
    };
    for (const auto& bytes : refused) EXPECT_FALSE(IsMpegFrameHeader(bytes));
}

// `count` frames of MPEG 1 Layer III, 128 kbit/s, 44.1 kHz, joint stereo.
std::string Frames(int count, const std::string& firstBody = "") {
    std::string out;
    for (int i = 0; i < count; ++i) {
        std::string frame = "\xFF\xFB\x90\x40"s + (i == 0 ? firstBody : "");
        frame.resize(417, '\0');
        out += frame;
    }
    return out;
}

std::string Be32(uint32_t v) { return id3v2::EncodeBigEndian32(v); }

TEST(MpegAudioInfoTest, DurationAndBitRate) {
    struct Case {
        const char* name;
        std::string head;
        std::uint64_t fileLength;
        std::string duration, bitrate;
    };
    const std::string side(32, '\0');
    const Case cases[] = {
        // (4,000,128 - 1,000 - 128) * 8 / 128,000 = 249.9 s
        {"constant bit rate", Frames(3), 4000128, "04:09", "128"},
        {"Xing", Frames(3, side + "Xing" + Be32(3) + Be32(9000) + Be32(3000000)), 4000128, "03:55", "102"},
        // "Info" marks a constant bit rate: the frames' own rate holds.
        {"Info", Frames(3, side + "Info" + Be32(3) + Be32(9000) + Be32(3000000)), 4000128, "03:55", "128"},
        {"VBRI", Frames(3, side + "VBRI\0\x01\0\0\0\x50"s + Be32(3000000) + Be32(9000)), 4000128, "03:55", "102"},
        // Frames only: the bytes are those of the file.
        {"Xing frames only", Frames(3, side + "Xing" + Be32(1) + Be32(9000)), 4000128, "03:55", "136"},
        // A frame count of 0 is no VBR header.
        {"Xing without frames", Frames(3, side + "Xing" + Be32(3) + Be32(0) + Be32(5)), 4000128, "04:09", "128"},
        {"false sync skipped", "\xFF\xFB\x90\x40zz"s + Frames(3), 4000128, "04:09", "128"},
        // More frames than 4 MB hold at 8 kbit/s: the length is unknown and
        // the frames' own rate holds.
        {"Xing count of junk", Frames(3, side + "Xing" + Be32(1) + Be32(0xFFFFFFF0)), 4000128, "", "128"},
        // One frame cannot hold 4 MB (its average would be 1.2 Gbit/s), nor
        // 9,000 frames 4 GB: counts that contradict each other are junk.
        {"Xing of one frame, bytes of the file", Frames(3, side + "Xing" + Be32(3) + Be32(1) + Be32(3999000)), 4000128,
         "", "128"},
        {"Xing of one frame, bytes from the file", Frames(3, side + "Xing" + Be32(1) + Be32(1)), 4000128, "", "128"},
        {"VBRI of 4 GB", Frames(3, side + "VBRI\0\x01\0\0\0\x50"s + Be32(0xFFFFFFFF) + Be32(9000)), 4000128, "", "128"},
        // At most one frame more than counted, each of the largest size
        // (320 kbit/s, padded: 1,045 bytes).
        {"Xing at the highest rate", Frames(3, side + "Xing" + Be32(3) + Be32(10) + Be32(11 * 1045)), 4000128, "00:00",
         "352"},
    };
    for (const auto& c : cases) {
        TagFields record;
        ParseMpegAudioInfo(c.head, 1000, c.fileLength, 128, record);
        EXPECT_EQ(record.Duration, c.duration) << c.name;
        EXPECT_EQ(record.Bitrate, c.bitrate) << c.name;
        EXPECT_EQ(record.SampleRate, "44100") << c.name;
        EXPECT_EQ(record.Channels, "立体声(Joint)") << c.name;
        EXPECT_EQ(record.Encoding, "MPEG 1 Layer III") << c.name;
    }
}

TEST(MpegAudioInfoTest, NoFrameFound) {
    TagFields record;
    record.Duration = "01:00";
    record.Channels = "old";
    // Sync bytes that no following frame confirms, then nothing within reach.
    ParseMpegAudioInfo("\xFF\xFB\x90\x40"s + std::string(5000, 'x') + Frames(2), 0, 100000, 0, record);
    EXPECT_EQ(record.Bitrate, "0");
    EXPECT_EQ(record.SampleRate, "0");
    EXPECT_EQ(record.Channels, "");
    EXPECT_EQ(record.Duration, "01:00");
    // A single frame at the very end of the file is accepted.
    TagFields single;
    ParseMpegAudioInfo(Frames(1), 0, 417, 0, single);
    EXPECT_EQ(single.Bitrate, "128");
}

TEST(MpegAudioInfoTest, ReadsFileAfterId3v2Tag) {
    media::test::TempDir dir;
    const std::string path = dir.File("a.mp3");
    // Sync bytes inside the tag's padding are not looked at.
    const std::string tag = "ID3\x03\0\0"s + id3v2::EncodeSyncsafe(100) + "\xFF\xFB\x90\x40"s + std::string(96, '\0');
    media::test::WriteFile(path, tag + "\0\0"s + Frames(20));
    TagFields record;
    ASSERT_TRUE(ReadMpegAudioInfo(path, record));
    EXPECT_EQ(record.Bitrate, "128");
    EXPECT_EQ(record.Duration, "00:00");
    EXPECT_FALSE(ReadMpegAudioInfo(dir.File("missing.mp3"), record));
}

// `count` frames of MPEG 1 Layer III at 44.1 kHz with the given header.
std::string FramesOf(int count, const std::string& header, size_t size) {
    std::string frame = header;
    frame.resize(size, '\0');
    std::string out;
    for (int i = 0; i < count; ++i) out += frame;
    return out;
}

// Without an info frame a varying rate is measured by walking the frames:
// 1000 frames at 64 kbit/s then 1000 at 128 kbit/s are 52.2 s at 96 kbit/s
// on average (the first frame's rate alone gives 78 s). A tag after the
// frames ends the walk; junk after them is reckoned at the average rate.
TEST(MpegAudioInfoTest, VaryingRateWithoutInfoFrameIsWalked) {
    const std::string varying = FramesOf(1000, "\xFF\xFB\x50\x40"s, 208) + FramesOf(1000, "\xFF\xFB\x90\x40"s, 417);
    struct Case {
        const char* name;
        std::string bytes;
        const char *duration, *bitrate;
    };
    const Case cases[] = {
        {"varying", varying, "00:52", "96"},
        {"varying, then an APEv2 tag", varying + "APETAGEX" + std::string(3000, '\0'), "00:52", "96"},
        {"varying, then as much junk", varying + std::string(varying.size(), 'j'), "01:44", "96"},
        {"constant", FramesOf(2000, "\xFF\xFB\x90\x40"s, 417), "00:52", "128"},
    };
    media::test::TempDir dir;
    for (const Case& c : cases) {
        media::test::WriteFile(dir.File("a.mp3"), c.bytes);
        TagFields record;
        ASSERT_TRUE(ReadMpegAudioInfo(dir.File("a.mp3"), record)) << c.name;
        EXPECT_EQ(record.Duration, c.duration) << c.name;
        EXPECT_EQ(record.Bitrate, c.bitrate) << c.name;
    }
    MpegAudioLength length;
    media::test::WriteFile(dir.File("a.mp3"), varying + "TAG" + std::string(125, ' '));
    ASSERT_TRUE(ReadMpegAudioLength(dir.File("a.mp3"), length));
    EXPECT_EQ(length.frames, 2000);
    EXPECT_FALSE(length.fromInfoFrame);
    EXPECT_EQ(length.Samples(), 2000 * 1152);
}

}  // namespace
