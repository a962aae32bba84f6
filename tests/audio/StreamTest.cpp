// Streams through AudioEngine on the pull output: lengths, positions, states,
// seeking, volume and the failures of opening.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "AudioFixtures.h"
#include "PullEngineTest.h"
#include "audio/AudioEngine.h"
#include "audio/lib/AudioLibrary.h"
#include "audio/lib/Probe.h"

namespace {

using audiotest::Fixture;
namespace lib = audio::lib;

using EngineTest = PullEngineTest;

// Expected properties of one fixture file: rate and channels give the 16-bit byte rate the engine
// reports, and toleranceFrames is how far, in frames, the engine's length may differ from the
// reference decode.
struct LengthCase {
    const char* file;
    int rate;
    int channels;
    int64_t toleranceFrames;  // MP3s with a frame count are trimmed at the end
};

// For each fixture, the opened stream's rate, byte rate and length are checked against a reference
// decode. A separate decode-only stream is then read to the end to check how many frames it yields
// and the length it settles on.
TEST_F(EngineTest, LengthsAndRatesMatchAFullDecode) {
    const LengthCase cases[] = {
        {"sine.wav", 44100, 2, 0},       {"sine.flac", 44100, 2, 0},        {"sine.ogg", 44100, 2, 0},
        {"cbr.mp3", 44100, 2, 0},        {"vbr.mp3", 44100, 2, 0},          {"vbr-noxing.mp3", 44100, 2, 0},
        {"cbr-noxing.mp3", 44100, 2, 0}, {"sine.m4a", 44100, 2, 1024},      {"sine.wma", 44100, 2, 2048},
        {"mono22k.wav", 22050, 1, 0},    {"surround48k.flac", 48000, 6, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = Fixture(c.file);
        // Open returns 0 when it fails, so a nonzero handle is required before the checks below
        // use it.
        int h = engine.Open(path);
        ASSERT_NE(h, 0);
        EXPECT_EQ(engine.GetOpenedStream(), h);
        EXPECT_EQ(engine.GetFrequency(h), c.rate);
        int64_t bytesPerSecond = engine.SecondsToBytes(h, 1.0);
        // Byte counts are for 16-bit samples: 44100 Hz stereo gives 44100 * 2 * 2 = 176400 bytes
        // per second, and the six-channel 48 kHz file gives 576000.
        EXPECT_EQ(bytesPerSecond, int64_t{c.rate} * c.channels * 2);
        // The reference decode returns interleaved samples, so dividing by the channel count gives
        // frames.
        int64_t expectedFrames = static_cast<int64_t>(audiotest::DecodeWithFfmpeg(path).size()) / c.channels;
        int64_t length = engine.GetLengthBytes(h);
        // A frame is 2 bytes per channel, 4 for stereo and 12 for six channels; a length that is
        // not a whole number of frames fails here.
        EXPECT_EQ(length % (2 * c.channels), 0);
        EXPECT_NEAR(length / (2 * c.channels), expectedFrames, c.toleranceFrames);
        // Every fixture in the table is expected to last about three seconds.
        EXPECT_NEAR(engine.GetLengthSeconds(h), 3.0, 0.1);
        // Decoding to the end settles the length on the frames decoded.
        int dec = engine.StreamCreateFile(false, path.c_str(), 0, 0, lib::kStreamDecode);
        // 4096 floats are 16384 bytes, the byte count asked for in each read below, so a read
        // never writes past the buffer.
        std::vector<float> buffer(4096);
        int64_t decoded = 0;
        // got holds the byte count of each float read; the loop adds got / 4 samples until a read
        // returns 0 or less.
        int got;
        while ((got = lib::ChannelGetData(dec, buffer.data(), lib::kDataFloat | 16384)) > 0) decoded += got / 4;
        EXPECT_EQ(decoded / c.channels, expectedFrames);
        // Even after a float decode, the length is reported in 16-bit bytes: expectedFrames * 2 *
        // channels.
        EXPECT_EQ(engine.GetLengthBytes(dec), expectedFrames * 2 * c.channels);
        EXPECT_TRUE(engine.FreeChannel(dec));
        EXPECT_TRUE(engine.FreeChannel(h));
    }
}

// Bytes between the ID3v2 tag (or the file's start) and the first frame:
// the demuxer then neither finds the info frame nor trims the encoder delay
// and padding, and the length is what plays, not what the info frame says.
TEST_F(EngineTest, Mp3LengthWithBytesBeforeTheFirstFrameIsWhatPlays) {
    // The same MP3 audio is reused behind two different prefixes.
    const std::vector<uint8_t> audio = audiotest::ReadFile(Fixture("cbr.mp3"));
    // An ID3v2-style header padded with zeros to 30 bytes; the second prefix appends JUNK bytes
    // after it.
    std::vector<uint8_t> id3 = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
    id3.resize(30, 0);
    const std::pair<const char*, std::vector<uint8_t>> prefixes[] = {
        {"zeros-before.mp3", std::vector<uint8_t>(1000, 0)},
        {"id3-junk-before.mp3",
         [&] {
             std::vector<uint8_t> bytes = id3;
             // 100 repetitions of JUNK put 400 bytes between the tag and the first MP3 frame.
             for (int i = 0; i < 100; ++i) bytes.insert(bytes.end(), {'J', 'U', 'N', 'K'});
             return bytes;
         }()},
    };
    for (const auto& [name, prefix] : prefixes) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes = prefix;
        bytes.insert(bytes.end(), audio.begin(), audio.end());
        std::string path = audiotest::WriteFile(name, bytes);
        // Reference frame count: the stereo file's interleaved samples divided by 2.
        int64_t plays = static_cast<int64_t>(audiotest::DecodeWithFfmpeg(path).size()) / 2;
        int h = engine.Open(path);
        ASSERT_NE(h, 0);
        // Frames times 4 bytes, for two 16-bit channels, must equal the opened stream's length.
        EXPECT_EQ(engine.GetLengthBytes(h), plays * 4);
        int dec = engine.StreamCreateFile(false, path.c_str(), 0, 0, lib::kStreamDecode);
        std::vector<float> buffer(4096);
        int64_t decoded = 0;
        // Each read returns bytes of stereo float frames at 8 bytes per frame, so got / 8 counts
        // frames.
        for (int got; (got = lib::ChannelGetData(dec, buffer.data(), lib::kDataFloat | 16384)) > 0;) decoded += got / 8;
        EXPECT_EQ(decoded, plays);
        engine.FreeChannel(dec);
        engine.FreeChannel(h);
    }
}

// The length measured without a stream (by the file's extension, from
// headers where they are exact) is the length a stream reports, also for a
// file whose extension lies and one with bytes before its first frame.
TEST_F(EngineTest, ProbedLengthIsTheStreamsLength) {
    // Writes a renamed copy of a fixture, giving a file whose extension does not match its
    // contents, or that has no extension.
    auto copy = [](const std::string& from, const std::string& name) {
        return audiotest::WriteFile(name, audiotest::ReadFile(Fixture(from)));
    };
    // 700 zero bytes followed by the whole of vbr.mp3, so the first frame does not start at byte
    // 0.
    std::vector<uint8_t> junk(700, 0);
    std::vector<uint8_t> mp3 = audiotest::ReadFile(Fixture("vbr.mp3"));
    junk.insert(junk.end(), mp3.begin(), mp3.end());
    const std::string files[] = {
        Fixture("sine.wav"),
        Fixture("sine.flac"),
        Fixture("sine.ogg"),
        Fixture("cbr.mp3"),
        Fixture("vbr.mp3"),
        Fixture("vbr-noxing.mp3"),
        Fixture("cbr-noxing.mp3"),
        Fixture("sine.m4a"),
        Fixture("sine.wma"),
        Fixture("mono22k.wav"),
        copy("sine.wav", "wave-named.mp3"),
        copy("sine.m4a", "mp4-named.wav"),
        copy("sine.flac", "no-extension"),
        audiotest::WriteFile("junk-first.mp3", junk),
    };
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        int h = engine.Open(path);
        ASSERT_NE(h, 0);
        // Probe and stream must agree exactly, not just closely; EXPECT_DOUBLE_EQ allows only a
        // few units in the last place.
        EXPECT_DOUBLE_EQ(lib::ProbeLengthSeconds(path), engine.GetLengthSeconds(h));
        engine.FreeChannel(h);
    }
    // A negative result marks a file the probe could not measure: here a missing path, then a
    // five-byte text file named as an MP3.
    EXPECT_LT(lib::ProbeLengthSeconds(Fixture("sine.wav") + ".missing"), 0);
    EXPECT_LT(lib::ProbeLengthSeconds(audiotest::WriteFile("text.mp3", {'h', 'e', 'l', 'l', 'o'})), 0);
}

TEST_F(EngineTest, BitrateIsFileSizeOverPlayingTime) {
    // Handle 0, the value Open returns on failure, gives a bitrate of 0.
    EXPECT_EQ(engine.GetBitrate(0), 0.0f);
    int h = engine.Open(Fixture("cbr.mp3"));
    ASSERT_NE(h, 0);
    double size = static_cast<double>(audiotest::ReadFile(Fixture("cbr.mp3")).size());
    // Bitrate is in kbit/s, file bytes divided by seconds * 125, since 125 bytes per second is 1
    // kbit/s. For example, a 3 s file of 48000 bytes gives 48000 / 375.5, about 127.8.
    EXPECT_FLOAT_EQ(engine.GetBitrate(h), static_cast<float>(size / (engine.GetLengthSeconds(h) * 125.0 + 0.5)));
    // The cbr.mp3 fixture is expected to come out within 8 of 128 kbit/s.
    EXPECT_NEAR(engine.GetBitrate(h), 128.0, 8.0);
    engine.FreeChannel(h);
}

TEST_F(EngineTest, UnusableSourcesGiveNoStream) {
    std::vector<uint8_t> wav = audiotest::ReadFile(Fixture("sine.wav"));
    std::vector<uint8_t> random(20000);
    uint32_t seed = 12345;
    // 20000 pseudo-random bytes from a fixed-seed linear congruential generator, so every run
    // writes the same file; the top 8 bits of each state become one byte.
    for (auto& b : random) b = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
    // The header-only WAV keeps the first 44 bytes of sine.wav and no samples. Each entry is tried
    // both as a file and as memory.
    const std::pair<const char*, std::vector<uint8_t>> files[] = {
        {"empty.mp3", {}},
        {"header-only.wav", std::vector<uint8_t>(wav.begin(), wav.begin() + 44)},
        {"random.mp3", random},
        {"text.ogg", std::vector<uint8_t>(400, 'a')},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(engine.Open(audiotest::WriteFile(name, bytes)), 0);
        // An empty path with the bytes opens from memory, so every bad source is checked on both
        // paths.
        EXPECT_EQ(engine.Open({}, bytes), 0);
    }
    EXPECT_EQ(engine.Open("/nonexistent/file.mp3"), 0);
    // A directory path is refused too.
    EXPECT_EQ(engine.Open("/tmp"), 0);
    // A named pipe without a writer is refused at once, not waited on.
    std::string pipe = audiotest::WriteFile("pipe.mp3", {}) + ".fifo.mp3";
    // mkfifo creates a named pipe with no writer; opening such a pipe for reading would normally
    // block until a writer appears.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(engine.Open(pipe), 0);
    // The probe also refuses the pipe instead of blocking on it.
    EXPECT_LT(lib::ProbeLengthSeconds(pipe), 0);
    // unlink removes the pipe so it is not left in the folder.
    unlink(pipe.c_str());

    // Nothing to open leaves the last opened stream as it was.
    int h = engine.Open(Fixture("sine.wav"));
    ASSERT_NE(h, 0);
    // Open with no arguments has no source to try and returns 0.
    EXPECT_EQ(engine.Open(), 0);
    EXPECT_EQ(engine.Open("/nonexistent/file.mp3"), 0);
    EXPECT_EQ(engine.GetOpenedStream(), h);
    engine.FreeChannel(h);
}

TEST_F(EngineTest, TruncatedFilePlaysWhatItHas) {
    std::vector<uint8_t> flac = audiotest::ReadFile(Fixture("sine.flac"));
    // Keeping half of the FLAC bytes cuts the stream partway through its audio.
    flac.resize(flac.size() / 2);
    int h = engine.Open(audiotest::WriteFile("half.flac", flac));
    ASSERT_NE(h, 0);
    ASSERT_TRUE(engine.Play(h));
    // Each pull is 4410 frames, 100 ms at 44100 Hz; at most 400 pulls, 40 s of output, are allowed
    // for the stream to stop by itself.
    for (int i = 0; i < 400 && engine.IsActive(h) == lib::kPlaying; ++i) Pull(4410);
    EXPECT_EQ(engine.IsActive(h), lib::kStopped);
    // 44100 * 4 * 3 bytes is the full three seconds of the intact file. The cut file must end
    // before that, and its position must equal its own length.
    EXPECT_LT(engine.GetPosition(h), 44100 * 4 * 3);
    EXPECT_EQ(engine.GetPosition(h), engine.GetLengthBytes(h));
    engine.FreeChannel(h);
}

TEST_F(EngineTest, SourcePriorityFileThenMemoryThenUrl) {
    std::vector<uint8_t> flac = audiotest::ReadFile(Fixture("sine.flac"));
    // An existing file wins over data.
    int h = engine.Open(Fixture("mono22k.wav"), flac);
    // 22050 Hz is the WAV's rate, so the file was opened and the FLAC data ignored.
    EXPECT_EQ(engine.GetFrequency(h), 22050.0f);
    engine.FreeChannel(h);
    // A missing file falls through to the data, which is copied.
    std::vector<uint8_t> copy = flac;
    // The URL is only a later fallback; with usable data it is not reached.
    h = engine.Open("/nonexistent.wav", copy, "http://127.0.0.1:9/never");
    // The caller's copy is overwritten with zeros after Open.
    copy.assign(copy.size(), 0);
    ASSERT_NE(h, 0);
    EXPECT_EQ(engine.GetFrequency(h), 44100.0f);
    ASSERT_TRUE(engine.Play(h));
    Pull(44100);
    // 44100 frames pulled at 4 bytes per stereo 16-bit frame.
    EXPECT_EQ(engine.GetPosition(h), 44100 * 4);
    engine.FreeChannel(h);
}

TEST_F(EngineTest, StateTransitionsAndStaleHandles) {
    int h = engine.Open(Fixture("sine.wav"));
    ASSERT_NE(h, 0);
    EXPECT_EQ(engine.IsActive(h), lib::kStopped);
    // Pausing a stream that is not playing fails.
    EXPECT_FALSE(engine.Pause(h));
    EXPECT_TRUE(engine.Play(h));
    EXPECT_EQ(engine.IsActive(h), lib::kPlaying);
    Pull(1000);
    EXPECT_EQ(engine.GetPosition(h), 4000);
    EXPECT_TRUE(engine.Pause(h));
    EXPECT_EQ(engine.IsActive(h), lib::kPaused);
    Pull(1000);
    EXPECT_EQ(engine.GetPosition(h), 4000);  // paused: no progress
    EXPECT_TRUE(engine.Play(h, false));      // resume
    Pull(500);
    // 4000 bytes before the pause plus 500 frames * 4 bytes gives 6000. After the restart the
    // count begins at 0, so 100 frames give 400 bytes.
    EXPECT_EQ(engine.GetPosition(h), 6000);
    EXPECT_TRUE(engine.Play(h));  // restart
    Pull(100);
    EXPECT_EQ(engine.GetPosition(h), 400);

    // After StopAndFree the handle is stale: its state reads as stopped, positions and lengths
    // read as -1, and every change fails.
    EXPECT_TRUE(engine.StopAndFree(h));
    EXPECT_EQ(engine.IsActive(h), lib::kStopped);
    EXPECT_EQ(engine.GetPosition(h), -1);
    EXPECT_EQ(engine.GetLengthBytes(h), -1);
    EXPECT_FALSE(engine.Play(h));
    EXPECT_FALSE(engine.SetVolume(h, 50));
    EXPECT_FALSE(engine.FreeChannel(h));
    int next = engine.Open(Fixture("sine.wav"));
    // A stale handle therefore cannot reach a stream opened later.
    EXPECT_GT(next, h);  // handles are never given out again
    engine.FreeChannel(next);
}

TEST_F(EngineTest, EndOfStreamIsReachedOnTime) {
    int h = engine.Open(Fixture("sine.wav"));
    ASSERT_TRUE(engine.Play(h));
    // About 3 s of 44100 Hz stereo, near 3 * 44100 * 4 = 529200 bytes.
    int64_t length = engine.GetLengthBytes(h);
    // 500 ms ticks, like the play clock.
    int ticks = 0;
    // Each tick pulls 22050 frames, 88200 bytes. The loop stops once the position is within 9999
    // bytes of the end; for 529200 bytes that takes six ticks (6 * 88200 = 529200), and 20 ticks
    // is the cap.
    while (engine.GetPosition(h) < length - 9999 && ticks < 20) {
        Pull(22050);
        ++ticks;
    }
    EXPECT_EQ(ticks, 6);
    // One more pull lets the engine see the end and stop, with the position left at exactly the
    // length.
    Pull(22050);
    EXPECT_EQ(engine.IsActive(h), lib::kStopped);
    EXPECT_EQ(engine.GetPosition(h), length);
    // Playing an ended stream again starts it from the top.
    EXPECT_TRUE(engine.Play(h, false));
    Pull(10);
    // 10 frames from the top are 40 bytes.
    EXPECT_EQ(engine.GetPosition(h), 40);
    engine.FreeChannel(h);
}

TEST_F(EngineTest, VolumeIsLinearAndRamped) {
    int h = engine.Open(Fixture("sine.wav"));
    // Set before playing: holds from the first sample.
    ASSERT_TRUE(engine.SetVolume(h, 0));
    ASSERT_TRUE(engine.Play(h));
    // With volume 0 set before Play, every output sample is exactly zero, with no ramp from an
    // earlier level.
    for (float s : Pull(100)) ASSERT_EQ(s, 0.0f);
    // Play restarts the stream, then full volume is set.
    ASSERT_TRUE(engine.Play(h));
    ASSERT_TRUE(engine.SetVolume(h, 100));
    // 441 frames, 10 ms, are discarded so the ramp to full volume is over before the reference
    // block.
    Pull(441);
    std::vector<float> full = Pull(4410);
    ASSERT_TRUE(engine.SetVolume(h, 50));
    EXPECT_FLOAT_EQ(engine.GetVolume(h), 0.5f);
    std::vector<float> ramp = Pull(441);  // 10 ms ramp: no jump
    // Stepping by 2 compares each left sample with the previous left sample; a step of 0.2 or more
    // would mean the volume changed at once.
    for (size_t i = 2; i < ramp.size(); i += 2) EXPECT_LT(std::fabs(ramp[i] - ramp[i - 2]), 0.2f);
    std::vector<float> half = Pull(4410);
    auto rms = [](const std::vector<float>& v) {
        double sum = 0;
        for (float s : v) sum += double{s} * s;
        return std::sqrt(sum / v.size());
    };
    // Half amplitude is 20 * log10(0.5) = -6.02 dB of RMS.
    EXPECT_NEAR(20 * std::log10(rms(half) / rms(full)), -6.02, 0.05);
    ASSERT_TRUE(engine.SetVolume(h, 100));
    EXPECT_FLOAT_EQ(engine.GetVolume(h), 1.0f);
    // A volume of -5 is refused.
    EXPECT_FALSE(engine.SetVolume(h, -5));
    // Handle 0 reports a volume of 0.
    EXPECT_EQ(engine.GetVolume(0), 0.0f);

    // Pan -1 keeps only the left side.
    ASSERT_TRUE(engine.SetPan(h, -1));
    // One 441-frame pull lets the pan change settle before the block is checked.
    Pull(441);
    std::vector<float> left = Pull(441);
    // Odd indices are the right channel, which must be exactly silent.
    for (size_t i = 0; i < left.size(); i += 2) EXPECT_EQ(left[i + 1], 0.0f);
    // A pan of 2 is refused.
    EXPECT_FALSE(engine.SetPan(h, 2));
    engine.FreeChannel(h);
}

TEST_F(EngineTest, SeekLandsOnTheSameSamplesAsAFullDecode) {
    // MP3 frames borrow bits from the frames before them: after a seek the
    // decoder rebuilds that reservoir from a little earlier.
    const std::pair<const char*, double> files[] = {
        {"sine.wav", 1e-6}, {"sine.flac", 1e-6},      {"noise.wav", 1e-6}, {"sine.ogg", 1e-6}, {"cbr.mp3", 1e-4},
        {"vbr.mp3", 1e-4},  {"vbr-noxing.mp3", 1e-4}, {"sine.wma", 1e-4},  {"sine.m4a", 1e-4},
    };
    // Lossless files and Vorbis must match the reference to 1e-6; the MP3, WMA and M4A files are
    // allowed 1e-4.
    for (const auto& [file, tolerance] : files) {
        SCOPED_TRACE(file);
        std::string path = Fixture(file);
        std::vector<float> reference = audiotest::DecodeWithFfmpeg(path);
        int h = engine.Open(path);
        ASSERT_TRUE(engine.Play(h));
        // Frame targets: 12345 and 66150 inside the file, 3 near its start and 44877 just past one
        // second. Positions are in bytes, 4 per frame.
        for (int64_t frame : {int64_t{12345}, int64_t{66150}, int64_t{3}, int64_t{44100 + 777}}) {
            ASSERT_TRUE(engine.SetPosition(h, frame * 4));
            // Right after the seek, GetPosition reports exactly the requested byte position.
            EXPECT_EQ(engine.GetPosition(h), frame * 4);
            std::vector<float> got = Pull(256);
            // 256 stereo frames give 512 floats, compared with the reference starting at sample
            // frame * 2.
            for (int i = 0; i < 512; ++i)
                ASSERT_NEAR(got[i], reference[static_cast<size_t>(frame) * 2 + i], tolerance) << frame << " " << i;
        }
        // One frame past the length and a negative position are both refused.
        EXPECT_FALSE(engine.SetPosition(h, engine.GetLengthBytes(h) + 4));
        EXPECT_FALSE(engine.SetPosition(h, -4));
        engine.FreeChannel(h);
    }
}

TEST_F(EngineTest, Id3v1BlockOfTheStreamsFile) {
    std::vector<uint8_t> bytes = audiotest::ReadFile(Fixture("cbr.mp3"));
    // Opened from cbr.mp3's bytes in memory, the stream gives no ID3v1 block.
    int h = engine.Open({}, bytes);
    SimpleTagRecord record;
    EXPECT_FALSE(engine.GetStreamId3v1(h, record));
    engine.FreeChannel(h);
    // A 128-byte ID3v1 block: TAG at 0, title at 3, artist at 33, year at 93 and genre in the last
    // byte. The album field at 63 stays zero.
    std::vector<uint8_t> tag(128, 0);
    auto put = [&](int at, const std::string& text) { std::copy(text.begin(), text.end(), tag.begin() + at); };
    put(0, "TAG");
    put(3, "\xB1\xEA\xCC\xE2");     // GBK
    put(33, std::string(30, 'A'));  // no terminating zero
    put(93, "1999");
    tag[127] = 17;
    // The block is appended after the audio, so it fills the last 128 bytes of the file.
    bytes.insert(bytes.end(), tag.begin(), tag.end());
    h = engine.Open(audiotest::WriteFile("tagged.mp3", bytes));
    ASSERT_TRUE(engine.GetStreamId3v1(h, record));
    EXPECT_EQ(record.Identifier, "TAG");
    // The title bytes come back converted from GBK to UTF-8.
    EXPECT_EQ(record.Title, "标题");
    // A 30-byte field with no terminator is read in full and no further.
    EXPECT_EQ(record.Artist, std::string(30, 'A'));
    EXPECT_EQ(record.Album, "");
    EXPECT_EQ(record.Year, "1999");
    // The genre comes back as its raw byte: 17 is 0x11.
    EXPECT_EQ(record.Genre, "\x11");
    EXPECT_FALSE(engine.GetStreamId3v1(0, record));
    engine.FreeChannel(h);
}

TEST_F(EngineTest, EndSyncAndSpeed) {
    int h = engine.Open(Fixture("mono22k.wav"));
    // Static so the lambda can reach it without capturing anything.
    static std::atomic<int> ended{0};
    int sync = engine.SetSync(
        h, lib::kSyncEnd, 0, [](uint32_t, uint32_t, uint32_t, void*) { ++ended; }, nullptr);
    EXPECT_NE(sync, 0);
    // An unknown sync type, 99, yields 0.
    EXPECT_EQ(engine.SetSync(
                  h, 99, 0, [](uint32_t, uint32_t, uint32_t, void*) {}, nullptr),
              0);
    // StoreFrequency records the stream's rate before the speed change, so OriginalFrequency holds
    // 22050.
    engine.StoreFrequency(h);
    EXPECT_EQ(engine.OriginalFrequency.load(), 22050);
    // Speed 2 doubles the playback frequency: 22050 * 2 = 44100.
    ASSERT_TRUE(engine.SetSpeed(h, 2.0f));
    EXPECT_EQ(engine.GetFrequency(h), 44100.0f);
    ASSERT_TRUE(engine.Play(h));
    Pull(44100);  // one second of output plays two seconds of the stream
    // At double speed, 44100 output frames cover 44100 source frames, 2 s of the mono 22050 Hz
    // file: 2 * 22050 * 2 bytes = 88200, give or take 200.
    EXPECT_NEAR(engine.GetPosition(h), 2 * 22050 * 2, 200);
    Pull(44100);
    // The second pull runs past the file's end, at about three seconds, so the stream stops and
    // the end sync fires exactly once.
    EXPECT_EQ(engine.IsActive(h), lib::kStopped);
    EXPECT_EQ(ended.load(), 1);
    EXPECT_TRUE(engine.RemoveSync(h, sync));
    // A sync that was removed cannot be removed again.
    EXPECT_FALSE(engine.RemoveSync(h, sync));
    EXPECT_FALSE(engine.SetSpeed(0, 1.0f));
    engine.FreeChannel(h);
}

TEST_F(EngineTest, StreamsLongerThanTwoGigabytesKeepExactPositions) {
    // A sparse WAV of 2.25 GiB of silence: nothing is written to disk but the
    // header.
    const uint32_t dataBytes = 0x90000000u;
    // A 44-byte WAV header whose RIFF and data size fields are filled in below.
    std::vector<uint8_t> header = {'R', 'I', 'F', 'F', 0,  0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                                   ' ', 16,  0,   0,   0,  1, 0,   2,   0,   0x44, 0xAC, 0,   0,   0x10, 0xB1,
                                   2,   0,   4,   0,   16, 0, 'd', 'a', 't', 'a',  0,    0,   0,   0};
    uint32_t riff = dataBytes + 36;
    // Writes the RIFF size (data size + 36) at offset 4 and the data size at offset 40, least
    // significant byte first.
    for (int i = 0; i < 4; ++i) {
        header[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
        header[40 + i] = static_cast<uint8_t>(dataBytes >> (8 * i));
    }
    std::string path = audiotest::WriteFile("big.wav", header);
    // truncate extends the file to 44 + dataBytes bytes with zeros that take no disk space.
    ASSERT_EQ(truncate(path.c_str(), 44 + int64_t{dataBytes}), 0);
    int h = engine.Open(path);
    ASSERT_NE(h, 0);
    EXPECT_EQ(engine.GetLengthBytes(h), int64_t{dataBytes});
    // Seconds are bytes divided by 176400, the byte rate this test uses for the header it wrote.
    EXPECT_NEAR(engine.GetLengthSeconds(h), dataBytes / 176400.0, 1e-6);
    // 2^31 + 4004 bytes is a whole number of 4-byte frames just beyond the largest 32-bit signed
    // value.
    int64_t target = (int64_t{1} << 31) + 4 * 1001;
    ASSERT_TRUE(engine.SetPosition(h, target));
    EXPECT_EQ(engine.GetPosition(h), target);
    ASSERT_TRUE(engine.Play(h, false));
    Pull(1000);
    // After 1000 frames the position has moved by exactly 4000 bytes.
    EXPECT_EQ(engine.GetPosition(h), target + 4000);
    EXPECT_NEAR(engine.BytesToSeconds(h, target), target / 176400.0, 1e-9);
    engine.FreeChannel(h);
    std::remove(path.c_str());
}

TEST(EngineDevice, InitFreeAndRepeatedCyclesLeakNothing) {
    AudioEngine engine;
    lib::SetDefaultOutput(lib::OutputKind::kNull);
    // Free before any Init returns false, and a second Init without a Free in between is refused.
    EXPECT_FALSE(engine.Free());
    ASSERT_TRUE(engine.Init());
    EXPECT_FALSE(engine.Init());  // already initialised
    EXPECT_TRUE(engine.Free());
    std::string path = Fixture("cbr.mp3");
    int fds = 0, threads = 0;
    // 200 full Init, Open, Play, Free cycles.
    for (int i = 0; i < 200; ++i) {
        // What the player does before every song.
        ASSERT_TRUE(engine.Init());
        int h = engine.Open(path);
        ASSERT_NE(h, 0);
        ASSERT_TRUE(engine.Play(h));
        engine.StopAndFree(h);
        engine.FreeChannel(h);
        engine.Free();
        // Counts are taken after ten cycles, once anything set up on first use already exists. The
        // counts at the end must match them, so the later cycles leak no files or threads.
        if (i == 9) {
            fds = audiotest::OpenFileCount();
            threads = audiotest::ThreadCount();
            // Nothing counted means /proc/self cannot be read.
            ASSERT_GT(fds, 0) << "open files cannot be counted";
            ASSERT_GT(threads, 0) << "threads cannot be counted";
        }
    }
    EXPECT_EQ(audiotest::OpenFileCount(), fds);
    EXPECT_EQ(audiotest::ThreadCount(), threads);
}

TEST(EngineDevice, SdlOutputPlaysOnTheDummyDriver) {
    // The final 0 leaves an SDL_AUDIODRIVER already set in the environment unchanged.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    AudioEngine engine;
    lib::SetDefaultOutput(lib::OutputKind::kSdl);
    ASSERT_TRUE(engine.Init());
    int h = engine.Open(Fixture("sine.wav"));
    ASSERT_TRUE(engine.Play(h));
    // 300 ms of real time lets the output advance the position.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_GT(engine.GetPosition(h), 0);
    EXPECT_EQ(engine.IsActive(h), lib::kPlaying);
    // Only -1 is rejected as a level here.
    int level = engine.GetLevel(h);
    EXPECT_NE(level, -1);
    EXPECT_TRUE(engine.Pause(h));
    int64_t paused = engine.GetPosition(h);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // While paused, the position stays put for 100 ms.
    EXPECT_EQ(engine.GetPosition(h), paused);
    EXPECT_TRUE(engine.StopAndFree(h));
    EXPECT_TRUE(engine.Free());
    // Device 0 is the paced null output: real time, no device.
    // The upper bound follows the time that really passed, so a loaded
    // machine that oversleeps does not fail a correctly paced output.
    ASSERT_TRUE(engine.Init(0));
    h = engine.Open(Fixture("sine.wav"));
    // The clock starts just before Play, so elapsed bounds how much audio could have played.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(engine.Play(h));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    double seconds = engine.BytesToSeconds(h, engine.GetPosition(h));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_GT(seconds, 0.1);
    // At least 0.1 s of the 200 ms sleep must have played, and no more than the measured time plus
    // 0.2 s.
    EXPECT_LT(seconds, elapsed + 0.2);
    engine.FreeChannel(h);
    engine.Free();
}

// With nothing playing for a while the SDL output lets its device go (SDL
// would write silence to it for ever); the next song opens it again, and a
// pause long enough closes it too.
TEST(EngineDevice, SdlOutputClosesItsDeviceWhileIdleAndReopensToPlay) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // A 100 ms idle time makes the device close quickly; the test sets 10 seconds again at its
    // end.
    lib::SetSdlIdleClose(std::chrono::milliseconds(100));
    AudioEngine engine;
    lib::SetDefaultOutput(lib::OutputKind::kSdl);
    ASSERT_TRUE(engine.Init());
    // Polls every 10 ms, up to 200 times (2 s), for the device to reach the wanted state, then
    // reports whether it did.
    auto waitFor = [](bool open) {
        for (int i = 0; i < 200 && lib::OutputDeviceOpen() != open; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return lib::OutputDeviceOpen() == open;
    };
    // Right after Init nothing is playing, so the device goes idle and closes.
    EXPECT_TRUE(waitFor(false));
    int h = engine.Open(Fixture("sine.wav"));
    ASSERT_TRUE(engine.Play(h));
    ASSERT_TRUE(waitFor(true));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(lib::OutputDeviceOpen());  // playing: kept
    // A positive level shows the output is carrying sound.
    EXPECT_GT(engine.GetLevel(h), 0);
    ASSERT_TRUE(engine.Pause(h));
    EXPECT_TRUE(waitFor(false));
    const int64_t paused = engine.GetPosition(h);
    ASSERT_TRUE(engine.Play(h, false));
    EXPECT_TRUE(waitFor(true));
    // Waits up to 1 s for the reopened device to move the position on.
    for (int i = 0; i < 100 && engine.GetPosition(h) <= paused; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(engine.GetPosition(h), paused);
    // Closing and reopening while idle is not reported as a lost output.
    EXPECT_FALSE(lib::OutputLost());
    engine.StopAndFree(h);
    engine.Free();
    lib::SetSdlIdleClose(std::chrono::seconds(10));
}

}  // namespace
