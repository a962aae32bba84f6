/*
 * Exercises audio effects at three levels: the AudioEngine keeps one handle per effect on a
 * channel (36 equaliser bands, reverb, echo) and refuses out-of-range records while keeping the
 * previous ones; played output is checked against ffmpeg's equalizer filter, exact echo repeats
 * and a measured reverb decay time; and the lower audio::lib calls set, read, reset and remove
 * each effect type by handle. The PullEngineTest fixture supplies the engine and Pull, which
 * returns the interleaved stereo samples the output would play. One test instead builds each
 * effect directly with MakeEffect and sweeps every parameter across its range to show no sample
 * becomes NaN or infinite.
 */
#include <cstring>
#include <set>
// Effects on a channel: the engine's bookkeeping of effect handles, parameter
// checks, and the sound of the equaliser, echo and reverb.
#include <gtest/gtest.h>

#include <cmath>

#include "AudioFixtures.h"
#include "PullEngineTest.h"
#include "audio/lib/Effect.h"
#include "audio/lib/FxParams.h"

namespace {

using audiotest::Fixture;
namespace lib = audio::lib;
using EffectsTest = PullEngineTest;

// The frame offsets used below depend on this rate, e.g. 4410 frames is 100 ms.
constexpr int kRate = 44100;

// A stream of an impulse of height 0.5 on both sides, then silence.
int OpenImpulse(AudioEngine& engine, double seconds) {
    // seconds × kRate frames of two samples each, all zero; 1.0 s gives 88200 floats before the
    // impulse is set.
    std::vector<float> samples(static_cast<size_t>(seconds * kRate) * 2, 0.0f);
    samples[0] = samples[1] = 0.5f;
    // An empty path with a byte image opens the stream from memory.
    return engine.Open({}, audiotest::FloatWav(samples, 2, kRate));
}

TEST_F(EffectsTest, EngineKeepsOneHandlePerEffect) {
    int h = engine.Open(Fixture("sine.wav"));
    ASSERT_NE(h, 0);
    // SetReverb returns the reverb's handle: 0 when switching off with none present, and the
    // removed handle when switching off an existing one.
    EXPECT_EQ(engine.SetReverb(h, false), 0);  // off: nothing is added
    int reverb = engine.SetReverb(h, true);
    EXPECT_NE(reverb, 0);
    EXPECT_EQ(engine.SetReverb(h, false), reverb);

    engine.SetEqualizer(h);
    for (int fx : engine.EqFxHandles) EXPECT_NE(fx, 0);
    // All 36 band handles are nonzero and distinct, one effect per band.
    EXPECT_EQ(std::set<int>(engine.EqFxHandles.begin(), engine.EqFxHandles.end()).size(), 36u);
    // Handle 0 is refused; band 36 is accepted, so bands run from 1 to 36 (37 is refused further
    // down).
    EXPECT_FALSE(engine.SetEqBandParams(0, 1, EqBandRecord{1000, 12, 3}));
    EXPECT_TRUE(engine.SetEqBandParams(h, 36, EqBandRecord{1000, 12, 3}));
    engine.RemoveEqualizer(0);  // nothing happens
    EXPECT_NE(engine.EqFxHandles[0], 0);
    engine.RemoveEqualizer(h);
    for (int fx : engine.EqFxHandles) EXPECT_EQ(fx, 0);

    // Play(0) forgets the equaliser; switching it on again works.
    engine.SetEqualizer(h);
    // Play(0) fails but still drops the equaliser handles and resets OriginalFrequency to 0.
    EXPECT_FALSE(engine.Play(0));
    for (int fx : engine.EqFxHandles) EXPECT_EQ(fx, 0);
    EXPECT_EQ(engine.OriginalFrequency.load(), 0);
    engine.SetEqualizer(h);
    EXPECT_NE(engine.EqFxHandles[35], 0);

    // The echo goes with its stream; removing it later clears the field.
    EXPECT_NE(engine.SetEcho(h, true), 0);
    // Freeing the channel takes its effects with it, so RemoveEcho then fails yet still zeroes
    // EchoFx.
    engine.FreeChannel(h);
    EXPECT_FALSE(engine.RemoveEcho(h));
    EXPECT_EQ(engine.EchoFx, 0);
    EXPECT_FALSE(engine.SetReverbParams(0, ReverbRecord{}));
    // Without a channel the reverb record comes back zeroed.
    EXPECT_EQ(engine.GetReverbParams(0).fReverbTime, 0.0f);
}

TEST_F(EffectsTest, OutOfRangeParametersAreRefusedAndTheOldOnesKept) {
    int h = engine.Open(Fixture("sine.wav"));
    engine.SetReverb(h, true);
    ReverbRecord good{0, -3, 1200, 0.5f};
    ASSERT_TRUE(engine.SetReverbParams(h, good));
    // Fields are in gain, mix, time in ms and high-frequency ratio; each record breaks one of
    // them: gain 1 above 0, mix -97 below -96, mix 1 above 0, time 0 and 3001 outside the range,
    // ratio 1.0 above 0.999, and a NaN time.
    const ReverbRecord bad[] = {
        {1, -3, 1200, 0.5f}, {0, -97, 1200, 0.5f}, {0, 1, 1200, 0.5f}, {0, -3, 0, 0.5f},
        {0, -3, 3001, 0.5f}, {0, -3, 1200, 1.0f},  {0, -3, NAN, 0.5f},
    };
    for (const auto& r : bad) EXPECT_FALSE(engine.SetReverbParams(h, r)) << r.fInGain << " " << r.fReverbTime;
    // The refused records left the good record in place, so its time and mix read back unchanged.
    ReverbRecord kept = engine.GetReverbParams(h);
    EXPECT_EQ(kept.fReverbTime, 1200.0f);
    EXPECT_EQ(kept.fReverbMix, -3.0f);

    engine.SetEcho(h, true);
    // Wet and feedback accept 0 to 100, both delays 1 to 2000 ms, and the last field 0 or 1, so
    // 101, a zero delay and 2 are each refused.
    EXPECT_TRUE(engine.SetEchoParams(h, EchoRecord{50, 100, 1, 2000, 1}));
    EXPECT_FALSE(engine.SetEchoParams(h, EchoRecord{50, 101, 1, 2000, 0}));
    EXPECT_FALSE(engine.SetEchoParams(h, EchoRecord{50, 50, 0, 2000, 0}));
    EXPECT_FALSE(engine.SetEchoParams(h, EchoRecord{50, 50, 100, 100, 2}));

    engine.SetEqualizer(h);
    EXPECT_FALSE(engine.SetEqBandParams(h, 1, EqBandRecord{}));              // all zero
    // 15000 Hz is above 44100 / 3 = 14700; the next lines break the width limit of 36, the gain
    // limit of 15 and the band index 37.
    EXPECT_FALSE(engine.SetEqBandParams(h, 1, EqBandRecord{15000, 12, 0}));  // above a third of 44.1 kHz
    EXPECT_FALSE(engine.SetEqBandParams(h, 1, EqBandRecord{1000, 37, 0}));
    EXPECT_FALSE(engine.SetEqBandParams(h, 1, EqBandRecord{1000, 12, 16}));
    EXPECT_FALSE(engine.SetEqBandParams(h, 37, EqBandRecord{1000, 12, 0}));
    engine.FreeChannel(h);
}

TEST_F(EffectsTest, EqualiserMatchesFfmpegsEqualizerFilter) {
    std::string path = Fixture("noise.wav");
    // Widths 12 and 6 are matched against ffmpeg widths of 1 and 0.5 octaves, so the band's second
    // field counts semitones.
    std::vector<float> reference = audiotest::DecodeWithFfmpeg(
        path, "aformat=sample_fmts=flt,equalizer=f=1000:t=o:w=1:g=6,equalizer=f=4000:t=o:w=0.5:g=-9");
    int h = engine.Open(path);
    engine.SetEqualizer(h);
    ASSERT_TRUE(engine.SetEqBandParams(h, 1, EqBandRecord{1000, 12, 6}));
    ASSERT_TRUE(engine.SetEqBandParams(h, 2, EqBandRecord{4000, 6, -9}));
    ASSERT_TRUE(engine.Play(h));
    std::vector<float> got = Pull(kRate);
    double worst = 0;
    // Samples are compared one by one with ffmpeg's decode; the largest absolute difference must
    // stay below 1e-5.
    for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::fabs(double{got[i]} - reference[i]));
    EXPECT_LT(worst, 1e-5);
    engine.FreeChannel(h);
}

TEST_F(EffectsTest, EchoRepeatsAtItsDelaysAndDecays) {
    int h = OpenImpulse(engine, 1.0);
    engine.SetEcho(h, true);
    // Traced with a 0.5 impulse: the dry half gives 0.25 at frame 0, the 100 ms left delay repeats
    // it at frame 4410 as the wet half 0.25, and 50 % feedback halves each later repeat (0.125 at
    // 8820, 0.0625 at 13230); the right side uses its 200 ms delay, so it is silent at 4410 and
    // gives 0.25 at 8820 and 0.125 at 17640.
    ASSERT_TRUE(engine.SetEchoParams(h, EchoRecord{50, 50, 100, 200, 0}));
    ASSERT_TRUE(engine.Play(h));
    std::vector<float> out = Pull(kRate);
    auto left = [&](int frame) { return out[static_cast<size_t>(frame) * 2]; };
    auto right = [&](int frame) { return out[static_cast<size_t>(frame) * 2 + 1]; };
    EXPECT_FLOAT_EQ(left(0), 0.25f);      // dry half
    EXPECT_FLOAT_EQ(left(4410), 0.25f);   // first repeat: wet half
    EXPECT_FLOAT_EQ(left(8820), 0.125f);  // then × feedback
    EXPECT_FLOAT_EQ(left(13230), 0.0625f);
    EXPECT_FLOAT_EQ(right(4410), 0.0f);
    EXPECT_FLOAT_EQ(right(8820), 0.25f);
    EXPECT_FLOAT_EQ(right(17640), 0.125f);
    // The frames on either side of the first repeat are zero, so the repeat lands on exactly one
    // frame.
    EXPECT_FLOAT_EQ(left(4409) + left(4411), 0.0f);
    engine.FreeChannel(h);
}

TEST_F(EffectsTest, FullFeedbackStaysBoundedOnLoudInput) {
    std::vector<float> loud(static_cast<size_t>(kRate) * 4);
    // Both samples of a frame share the sign, which flips every frame: a full-scale square wave at
    // half the sample rate.
    for (size_t i = 0; i < loud.size(); ++i) loud[i] = (i / 2) % 2 ? 1.0f : -1.0f;
    // Frame 5 carries a NaN and an infinity to check they do not spread through the feedback
    // paths.
    loud[10] = NAN;
    loud[11] = INFINITY;
    int h = engine.Open({}, audiotest::FloatWav(loud, 2, kRate));
    engine.SetEcho(h, true);
    // Full feedback with 1 ms delays plus a 3000 ms reverb at ratio 0.999 is the loudest setting;
    // every sample must stay finite and below 8 in magnitude.
    ASSERT_TRUE(engine.SetEchoParams(h, EchoRecord{100, 100, 1, 1, 1}));
    engine.SetReverb(h, true);
    ASSERT_TRUE(engine.SetReverbParams(h, ReverbRecord{0, 0, 3000, 0.999f}));
    ASSERT_TRUE(engine.Play(h));
    std::vector<float> out = Pull(kRate * 2);
    for (float x : out) {
        ASSERT_TRUE(std::isfinite(x));
        ASSERT_LT(std::fabs(x), 8.0f);
    }
    engine.FreeChannel(h);
}

// Time for the energy left in the impulse response to fall from -5 dB to
// -35 dB, times two: the decay time to -60 dB.
double MeasureDecaySeconds(const std::vector<float>& out) {
    std::vector<double> energy(out.size() / 2 + 1, 0.0);
    // energy[i] is the sum of the squared left samples from frame i to the end, built backwards;
    // the extra slot energy[frames] stays 0 as the starting point, and frame 0 is left out.
    for (size_t i = out.size() / 2; i-- > 1;) energy[i] = energy[i + 1] + double{out[2 * i]} * out[2 * i];
    double total = energy[1];
    size_t at5 = 0, at35 = 0;
    for (size_t i = 1; i < energy.size(); ++i) {
        // The 1e-30 keeps log10 finite once the remaining energy reaches zero.
        double db = 10 * std::log10(energy[i] / total + 1e-30);
        if (at5 == 0 && db <= -5) at5 = i;
        if (at35 == 0 && db <= -35) at35 = i;
    }
    // -5 to -35 dB spans 30 dB, so doubling the time gives the time for 60 dB; e.g. at5 = 4410 and
    // at35 = 15435 give 2 × 11025 / 44100 = 0.5 s.
    return 2.0 * static_cast<double>(at35 - at5) / kRate;
}

TEST_F(EffectsTest, ReverbDecaysInAboutTheRequestedTime) {
    for (float ms : {500.0f, 1500.0f}) {
        SCOPED_TRACE(ms);
        int h = OpenImpulse(engine, 4.0);
        engine.SetReverb(h, true);
        ASSERT_TRUE(engine.SetReverbParams(h, ReverbRecord{0, 0, ms, 0.999f}));
        ASSERT_TRUE(engine.Play(h));
        std::vector<float> out = Pull(kRate * 4);
        out[0] = out[1] = 0.0f;  // the dry impulse
        // A 20 % tolerance: the 500 ms case accepts 0.4 to 0.6 s.
        EXPECT_NEAR(MeasureDecaySeconds(out), ms / 1000.0, ms / 1000.0 * 0.2);
        engine.FreeChannel(h);
    }
}

TEST_F(EffectsTest, EveryEffectTypeChangesTheSoundAndChecksItsRecord) {
    // Each record is handed over as raw bytes; the Case table below pairs it with the index of one
    // 32-bit field and a value outside that field's range.
    lib::ChorusParams chorus{50, 10, 25, 1.1f, 1, 16, 3};
    lib::ChorusParams flanger{50, 100, -50, 0.25f, 1, 2, 2};
    lib::DistortionParams distortion{-18, 15, 2400, 2400, 8000};
    lib::CompressorParams compressor{0, 10, 200, -20, 3, 4};
    lib::GargleParams gargle{20, 0};
    lib::I3dl2ReverbParams i3dl2{-1000, -100, 0, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100, 5000};
    lib::BiquadParams biquad{lib::kLowpass, 500, 0, 0, 0.707f, 0, -1};
    struct Case {
        uint32_t type;
        void* good;
        size_t size;
        int badField;  // index of a 32-bit field to push out of range
        float badValue;
    } cases[] = {
        {lib::kFxChorus, &chorus, sizeof chorus, 5, 21.0f},
        {lib::kFxFlanger, &flanger, sizeof flanger, 5, 4.5f},
        {lib::kFxDistortion, &distortion, sizeof distortion, 0, 1.0f},
        {lib::kFxCompressor, &compressor, sizeof compressor, 4, 0.5f},
        {lib::kFxGargle, &gargle, sizeof gargle, -1, 0},
        {lib::kFxI3dl2Reverb, &i3dl2, sizeof i3dl2, 3, 25.0f},
        {lib::kFxBiquad, &biquad, sizeof biquad, 1, 30000.0f},
    };
    std::string path = Fixture("noise.wav");
    std::vector<float> dry = audiotest::DecodeWithFfmpeg(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        int h = engine.Open(path);
        uint32_t fx = lib::ChannelSetFx(h, c.type, 1);
        ASSERT_NE(fx, 0u);
        ASSERT_TRUE(lib::FxSetParameters(fx, c.good));
        // A byte copy of the good record with one field overwritten, so only that field is out of
        // range.
        std::vector<uint8_t> bad(static_cast<const uint8_t*>(c.good), static_cast<const uint8_t*>(c.good) + c.size);
        if (c.badField >= 0)
            std::memcpy(bad.data() + 4 * c.badField, &c.badValue, 4);
        else
            bad[0] = 0;  // gargle rate 0 Hz (integer field)
        EXPECT_FALSE(lib::FxSetParameters(fx, bad.data()));
        std::vector<uint8_t> kept(c.size);
        ASSERT_TRUE(lib::FxGetParameters(fx, kept.data()));
        // After the refusal the stored parameters match the good record byte for byte.
        EXPECT_EQ(std::memcmp(kept.data(), c.good, c.size), 0);
        ASSERT_TRUE(engine.Play(h));
        std::vector<float> out = Pull(kRate / 2);
        double difference = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_TRUE(std::isfinite(out[i]));
            difference += std::fabs(out[i] - dry[i]);
        }
        // The mean absolute difference from the dry decode over half a second must exceed 1e-3, so
        // the effect is audible.
        EXPECT_GT(difference / out.size(), 1e-3);
        EXPECT_TRUE(lib::FxReset(fx));
        EXPECT_TRUE(lib::ChannelRemoveFx(h, fx));
        // Once removed, the handle accepts no parameters.
        EXPECT_FALSE(lib::FxSetParameters(fx, c.good));
        engine.FreeChannel(h);
    }
    // An unknown effect type yields handle 0.
    EXPECT_EQ(lib::ChannelSetFx(engine.Open(path), 99, 1), 0u);
}

// One 32-bit field of a parameter record and its accepted range.
struct FieldRange {
    // Integer fields are written as int32, the others as 32-bit floats.
    bool integer;
    double lo, hi;
};

struct EffectRanges {
    uint32_t type;
    std::vector<float> defaults;  // every field as float; integer fields converted when written
    std::vector<FieldRange> fields;
};

// Writes the record of values, integer fields as int32.
std::vector<uint8_t> Record(const EffectRanges& e, const std::vector<double>& values) {
    // Four bytes per value, in the same order as the fields table.
    std::vector<uint8_t> bytes(values.size() * 4);
    for (size_t i = 0; i < values.size(); ++i) {
        if (e.fields[i].integer) {
            auto v = static_cast<int32_t>(values[i]);
            std::memcpy(bytes.data() + 4 * i, &v, 4);
        } else {
            auto v = static_cast<float>(values[i]);
            std::memcpy(bytes.data() + 4 * i, &v, 4);
        }
    }
    return bytes;
}

// Every effect, every field at both ends of its range and in the middle
// (the others at their defaults), on full-scale noise with clipped peaks:
// no output sample is ever NaN or infinite.
TEST(EffectRanges, NoParameterWithinRangeGivesANonFiniteSample) {
    // The ParamEq centre tops out at 15999, just below 48000 / 3, and the biquad frequency at
    // 23999, just below 48000 / 2.
    constexpr int kSweepRate = 48000;  // centres are checked against a third and a half of it
    const EffectRanges effects[] = {
        {lib::kFxEcho,
         {50, 50, 500, 500, 0},
         {{false, 0, 100}, {false, 0, 100}, {false, 1, 2000}, {false, 1, 2000}, {true, 0, 1}}},
        {lib::kFxReverb,
         {0, 0, 1000, 0.001f},
         {{false, -96, 0}, {false, -96, 0}, {false, 0.001, 3000}, {false, 0.001, 0.999}}},
        {lib::kFxParamEq, {8000, 12, 0}, {{false, 80, 15999}, {false, 1, 36}, {false, -15, 15}}},
        {lib::kFxChorus,
         {50, 10, 25, 1.1f, 1, 16, 3},
         {{false, 0, 100},
          {false, 0, 100},
          {false, -99, 99},
          {false, 0, 10},
          {true, 0, 1},
          {false, 0, 20},
          {true, 0, 4}}},
        {lib::kFxFlanger,
         {50, 100, -50, 0.25f, 1, 2, 2},
         {{false, 0, 100},
          {false, 0, 100},
          {false, -99, 99},
          {false, 0, 10},
          {true, 0, 1},
          {false, 0, 4},
          {true, 0, 4}}},
        {lib::kFxDistortion,
         {-18, 15, 2400, 2400, 8000},
         {{false, -60, 0}, {false, 0, 100}, {false, 100, 8000}, {false, 100, 8000}, {false, 100, 8000}}},
        {lib::kFxCompressor,
         {0, 10, 200, -20, 3, 4},
         {{false, -60, 60}, {false, 0.01, 500}, {false, 50, 3000}, {false, -60, 0}, {false, 1, 100}, {false, 0, 4}}},
        {lib::kFxGargle, {20, 0}, {{true, 1, 1000}, {true, 0, 1}}},
        {lib::kFxI3dl2Reverb,
         {-1000, -100, 0, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100, 5000},
         {{true, -10000, 0},
          {true, -10000, 0},
          {false, 0, 10},
          {false, 0.1, 20},
          {false, 0.1, 2},
          {true, -10000, 1000},
          {false, 0, 0.3},
          {true, -10000, 2000},
          {false, 0, 0.1},
          {false, 0, 100},
          {false, 0, 100},
          {false, 20, 20000}}},
        {lib::kFxBiquad,
         {lib::kPeaking, 1000, 0, 1, 0.707f, 0.5f, -1},
         {{true, lib::kLowpass, lib::kHighShelf},
          {false, 1, 23999},
          {false, -60, 60},
          {false, 0, 10},
          {false, 0, 100},
          {false, 0, 1},
          {true, -1, 1}}},
    };
    // Half a second of stereo: 24000 frames, 48000 samples.
    std::vector<float> input(static_cast<size_t>(kSweepRate / 2) * 2);
    uint32_t seed = 7;
    for (size_t i = 0; i < input.size(); ++i) {
        // A fixed-seed linear congruential generator gives the same noise every run; the top 24
        // bits divided by 2^23 minus 1 map to [-1, 1), and every 997th sample is forced to the
        // full-scale peak 1.0.
        seed = seed * 1664525u + 1013904223u;
        input[i] = i % 997 == 0 ? 1.0f : static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    }
    for (const auto& e : effects) {
        for (size_t field = 0; field < e.fields.size(); ++field) {
            const FieldRange& range = e.fields[field];
            // Integer midpoints are rounded so they can be written as int32, e.g. gargle rate 1 to
            // 1000 gives 501.
            double mid = range.integer ? std::round((range.lo + range.hi) / 2) : (range.lo + range.hi) / 2;
            for (double value : {range.lo, mid, range.hi}) {
                SCOPED_TRACE(testing::Message() << "effect " << e.type << " field " << field << " = " << value);
                std::vector<double> values(e.defaults.begin(), e.defaults.end());
                values[field] = value;
                // A new effect for every value, so no state from an earlier setting carries over.
                auto effect = lib::MakeEffect(e.type);
                ASSERT_NE(effect, nullptr);
                effect->Configure(kSweepRate, 2);
                ASSERT_TRUE(effect->SetParameters(Record(e, values).data()));
                std::vector<float> out = input;
                // Processed in blocks of 1024 frames; 24000 frames end with a short block of 448.
                for (size_t at = 0; at < out.size() / 2; at += 1024)
                    effect->Process(out.data() + 2 * at, static_cast<int>(std::min<size_t>(1024, out.size() / 2 - at)));
                size_t bad = 0;
                for (float x : out) bad += !std::isfinite(x);
                ASSERT_EQ(bad, 0u);
            }
        }
    }
}

// A file holding NaN and infinite samples plays them as silence; the levels
// and the samples handed out stay finite.
TEST_F(EffectsTest, NonFiniteSamplesReachTheOutputAsSilence) {
    // A tenth of a second at 0.25; every 7th sample is replaced, odd indexes by NaN and even ones
    // by infinity, and sample 1 becomes negative infinity.
    std::vector<float> samples(static_cast<size_t>(kRate / 10) * 2, 0.25f);
    for (size_t i = 0; i < samples.size(); i += 7) samples[i] = i % 2 ? NAN : INFINITY;
    samples[1] = -INFINITY;
    int h = engine.Open({}, audiotest::FloatWav(samples, 2, kRate));
    ASSERT_NE(h, 0);
    ASSERT_TRUE(engine.Play(h));
    std::vector<float> out = Pull(kRate / 20);
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out[i])) << i;
        // Half of the file is pulled; every replaced sample must come out as exactly 0 and all
        // others stay 0.25.
        EXPECT_EQ(out[i], i % 7 == 0 || i == 1 ? 0.0f : 0.25f) << i;
    }
    // Both 16-bit halves must be 8192, which is 0.25 × 32768, so the non-finite samples raised
    // neither side's level.
    EXPECT_EQ(lib::ChannelGetLevel(h), (8192 << 16) | 8192);
    std::vector<float> data(512);
    ASSERT_GT(lib::ChannelGetData(h, data.data(), lib::kDataFloat | 2048), 0);
    for (float x : data) EXPECT_TRUE(std::isfinite(x));
    engine.FreeChannel(h);
}

}  // namespace
