// The effects window: its arithmetic, and its handlers driven on the
// offscreen platform against the engine on the pull output.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

#include <array>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "state/Globals.h"
#include "desktop/WindowShadow.h"
#include "app/MainWindow.h"
#include "audio/AudioEngine.h"
#include "audio/lib/AudioLibrary.h"
#include "base/IniItems.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"
#include "windows/EffectsMath.h"
#include "windows/EffectsWindow.h"

#include "WaitFor.h"

// Registers the compiled-in resource set named assets, which the window needs for its artwork.
// Each suite that builds windows calls this before opening any.
static void InitArtwork() { Q_INIT_RESOURCE(assets); }

namespace {

// ---- arithmetic ----

TEST(EffectsMath, BandRecordsFitTheEqualiserRanges) {
    // One row of the table: the band record as the form stores it, the song's sample rate, and the
    // record that effects::EngineBand is expected to hand to the engine.
    struct Case {
        EqBandRecord given;
        float rate;
        EqBandRecord engine;
    } const cases[] = {
        {{250, 21, 15}, 44100, {250, 21, 15}},
        {{16000, 21, -15}, 44100, {14699, 21, -15}},  // centre below a third of the rate
        {{16000, 21, 3}, 96000, {16000, 21, 3}},
        {{80, 0, 2}, 44100, {80, 1, 2}},  // bandwidth bar at its bottom
        {{80, 35, 2}, 44100, {80, 35, 2}},
        {{0, 0, 0}, 44100, {0, 0, 0}},  // never set: stays as it is
    };
    // Each case is fitted on its own. For example, 16000 Hz at 44100 comes out as 14699, one below
    // 44100 / 3 = 14700, while at 96000 the limit is 32000 and 16000 passes unchanged. A bandwidth
    // of 0 is raised to 1, and an all-zero record is left as it is.
    for (const Case& c : cases) {
        const EqBandRecord fitted = effects::EngineBand(c.given, c.rate);
        EXPECT_EQ(fitted.fCenter, c.engine.fCenter) << c.given.fCenter;
        EXPECT_EQ(fitted.fBandwidth, c.engine.fBandwidth) << c.given.fBandwidth;
        EXPECT_EQ(fitted.fGain, c.engine.fGain);
    }
}

TEST(EffectsMath, ReverbAndEchoValuesFitTheEffects) {
    // Form defaults (all bars at the bottom) and all bars at the top.
    ReverbRecord low = effects::EngineReverb({0, 0, 0, 0});
    EXPECT_FLOAT_EQ(low.fReverbMix, -96);
    EXPECT_FLOAT_EQ(low.fReverbTime, 0.001f);
    EXPECT_FLOAT_EQ(low.fHighFreqRTRatio, 0.001f);
    ReverbRecord high = effects::EngineReverb({0, 96, 3000, 10});
    EXPECT_FLOAT_EQ(high.fReverbMix, 0);
    EXPECT_FLOAT_EQ(high.fReverbTime, 3000);
    EXPECT_FLOAT_EQ(high.fHighFreqRTRatio, 0.999f);
    EXPECT_FLOAT_EQ(effects::EngineReverb({0, 48, 1500, 5}).fHighFreqRTRatio, 0.5f);

    // Echo delays of 0 come out as 1, the shortest the engine takes, while non-zero values such as
    // 1999 and 500 pass unchanged.
    EchoRecord echo = effects::EngineEcho({0, 0, 0, 0, 0});
    EXPECT_FLOAT_EQ(echo.fLeftDelay, 1);
    EXPECT_FLOAT_EQ(echo.fRightDelay, 1);
    echo = effects::EngineEcho({60, 40, 1999, 500, 0});
    EXPECT_FLOAT_EQ(echo.fWetDryMix, 60);
    EXPECT_FLOAT_EQ(echo.fFeedback, 40);
    EXPECT_FLOAT_EQ(echo.fLeftDelay, 1999);
    EXPECT_FLOAT_EQ(echo.fRightDelay, 500);
}

// Steps run in order, and each starts from the levels the previous one left, so the expected
// values depend on the sequence.
TEST(EffectsMath, BalanceMovesLowerOneChannel) {
    // The bar position, the caption it should produce, the left and right levels afterwards, and
    // the pan computed from those levels.
    struct Step {
        int position;
        const char* label;
        int left, right;
        float pan;
    } const steps[] = {
        {70, "偏左30", 100, 30, -0.7f}, {30, "偏右30", 30, 30, 0.0f},  // from 70 to 30: both channels now at 30
        {50, "平衡", 50, 50, 0.0f},     {100, "偏左0", 50, 0, -1.0f}, {1, "偏右1", 1, 0, -1.0f},
    };
    // Default-constructed levels: the first step, at 70, keeps left at 100, which shows the
    // starting left level. Traced: 70 sets right to 100 - 70 = 30. Then 30 sets left to 30 and
    // right stays 30. Then 50 sets both to 50. Then 100 sets right to 0 and left stays 50. Then 1
    // sets left to 1.
    effects::ChannelLevels levels;
    for (const Step& step : steps) {
        const effects::BalanceMove move = effects::MoveBalance(levels, step.position);
        levels = move.levels;
        EXPECT_EQ(move.label, step.label) << step.position;
        EXPECT_EQ(levels.left, step.left) << step.position;
        EXPECT_EQ(levels.right, step.right) << step.position;
        // The pan is (right - left) / 100. For example, (30 - 100) / 100 = -0.7, and {25, 100}
        // gives 0.75.
        EXPECT_NEAR(effects::PanOf(levels), step.pan, 1e-6) << step.position;
    }
    EXPECT_NEAR(effects::PanOf({25, 100}), 0.75f, 1e-6);
    // Both channels silent still gives a centred pan rather than a division by zero.
    EXPECT_EQ(effects::PanOf({0, 0}), 0.0f);
}

// The meter value is the level divided by 300 in integer arithmetic. So 299 gives 0, 300 gives 1,
// and the 16-bit peak 32768 gives 109.
TEST(EffectsMath, MeterScalesLevelsTo110) {
    EXPECT_EQ(effects::MeterValue(0), 0);
    EXPECT_EQ(effects::MeterValue(299), 0);
    EXPECT_EQ(effects::MeterValue(300), 1);
    EXPECT_EQ(effects::MeterValue(32768), 109);
}

// ---- the window ----

std::string Fixture() {
    // 3 s of a 1 kHz tone, the left channel four times as loud as the right.
    static const std::string path = [] {
        // mkdtemp rewrites the XXXXXX in place, which is why the pattern is a writable array. If
        // it fails, the tone goes straight into /tmp.
        char pattern[] = "/tmp/zarvo-effects-XXXXXX";
        const char* made = mkdtemp(pattern);
        std::string file = std::string(made != nullptr ? made : "/tmp") + "/tone.wav";
        // Channel 0 carries the sine at full scale and channel 1 carries it at 0.25. The
        // level-meter test relies on left being more than three times right. Because the path is a
        // function-local static, ffmpeg runs once per process, however many tests use the fixture.
        const std::string command =
            "ffmpeg -v error -y -f lavfi -i sine=f=1000:d=3:sample_rate=44100 "
            "-af 'pan=stereo|c0=c0|c1=0.25*c0' -c:a pcm_s16le '" +
            file + "' </dev/null";
        // A failing ffmpeg is reported as a test failure, but the path is still returned, so the
        // later Open of the stream is what stops the test.
        EXPECT_EQ(std::system(command.c_str()), 0);
        return file;
    }();
    return path;
}

// Interleaved stereo, so two floats per frame. Pulling frames through the pull output makes the
// engine process audio, which is what gives the stream measurable levels. 4410 frames at 44100 Hz
// is a tenth of a second.
void Pull(int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    audio::lib::PullOutput(out.data(), frames);
}

class EffectsWindowTest : public ::testing::Test {
protected:
    // The pull output kind is set before the globals, and with them the engine, are built. The
    // globals are built once for the whole suite.
    static void SetUpTestSuite() {
        InitArtwork();
        audio::lib::SetDefaultOutput(audio::lib::OutputKind::kPull);
        if (!GlobalsBuilt()) ConstructAllGlobals();
    }

    // Each test gets a fresh home folder and a resume file inside it. Saved reads that file, so
    // positions saved by one test never show in another. The stream is playing before the window
    // opens, so switches find a stream to attach effects to.
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        qputenv("ZARVO_HOME", home_.path().toUtf8());
        ResetAllState();
        gPlayback.resumeIniPath = home_.path().toStdString() + "/resume.ini";
        ResetBalanceLevels();
        ASSERT_TRUE(gObjects.audio->Init());
        gPlayback.stream = gObjects.audio->Open(Fixture());
        ASSERT_NE(gPlayback.stream, 0);
        ASSERT_TRUE(gObjects.audio->Play(gPlayback.stream));
        window_ = OpenEffectsWindow(false);
        ASSERT_NE(window_, nullptr);
    }

    // The window is closed first, and pending events are processed before the stream and engine
    // are released. The stream is freed only if a test has not already freed it and set it to 0.
    void TearDown() override {
        OnEffectsClose();
        QApplication::processEvents();
        if (gPlayback.stream != 0) gObjects.audio->StopAndFree(gPlayback.stream);
        ResetAllState();
        gObjects.audio->Free();
        gPlayback.resumeIniPath.clear();
        qunsetenv("ZARVO_HOME");
    }

    QAbstractSlider* Bar(const char* name) const { return window_->Get<QAbstractSlider>(QString::fromUtf8(name)); }
    void Move(const char* bar, int position) const { Bar(bar)->setValue(position); }
    void Click(const char* unit) const { window_->Get<QAbstractButton>(QString::fromUtf8(unit))->click(); }
    QString Caption(const char* unit) const { return window_->Caption(QString::fromUtf8(unit)); }
    // Reads the bar position the window saved under its section of the resume file. It returns an
    // empty string when nothing was written, which the balance test checks.
    std::string Saved(const char* key) const { return base::ReadIniItem(gPlayback.resumeIniPath, "效果设置", key); }

    template <class Record>
    static Record EngineParams(int fx) {
        Record record{};
        EXPECT_TRUE(audio::lib::FxGetParameters(static_cast<audio::lib::Handle>(fx), &record));
        return record;
    }

    // 99 lies outside the pan range, so a failed read cannot pass for a centred 0.
    static float StreamPan(int stream) {
        float pan = 99;
        audio::lib::ChannelGetAttribute(static_cast<audio::lib::Handle>(stream), audio::lib::kAttribPan, &pan);
        return pan;
    }

    QTemporaryDir home_;
    runtime::UnitWindow* window_ = nullptr;
};

// The bandwidth bar's position 15 is already saved on opening. The reverb mix bar at 96 gives mix
// 0, the left echo delay bar at 2000 gives 0 ms, and the balance bar at 50 is centred.
TEST_F(EffectsWindowTest, OpensAtItsFormDefaults) {
    EXPECT_EQ(window_->size(), QSize(352, 435));
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("均衡器"));
    EXPECT_NE(desktop::ShadowOf(window_), nullptr);
    EXPECT_EQ(Caption("标签1"), QStringLiteral("均衡器"));
    EXPECT_EQ(gEffects.eqBandwidth, 21);
    EXPECT_EQ(Caption("透明标签18"), QStringLiteral("21"));
    EXPECT_EQ(Saved("纵向滚动条3"), "15");
    EXPECT_EQ(Bar("纵向滚动条17")->value(), 15);
    EXPECT_EQ(Bar("纵向滚动条4")->value(), 96);
    EXPECT_EQ(Bar("纵向滚动条19")->value(), 2000);
    EXPECT_EQ(Bar("横向滚动条1")->value(), 50);
    EXPECT_EQ(Caption("平衡"), QStringLiteral("平衡"));
    EXPECT_FALSE(window_->Get<QCheckBox>(QStringLiteral("EQ选择框"))->isChecked());
    EXPECT_EQ(window_->Timer(QStringLiteral("均衡器时钟"))->Interval(), 50);
    // A second open brings the same window forward.
    EXPECT_EQ(OpenEffectsWindow(false), window_);
}

// Band gain is 15 minus the bar position: 0 gives +15, 30 gives -15, and 5 on band 10 gives +10.
TEST_F(EffectsWindowTest, BandBarsSetGainsOnTheEqualiser) {
    Click("EQ选择框");
    for (int handle : gObjects.audio->EqFxHandles) EXPECT_NE(handle, 0);
    EXPECT_EQ(Saved("均衡器"), "真");

    // Bar 15 drives band 3, index 2. The stored record, the caption and the saved position all
    // change together with the engine filter.
    Move("纵向滚动条15", 0);  // band 3 at the top
    EXPECT_EQ(gEffects.eqBands[2].fCenter, 250);
    EXPECT_EQ(gEffects.eqBands[2].fBandwidth, 21);
    EXPECT_EQ(gEffects.eqBands[2].fGain, 15);
    EXPECT_EQ(Caption("透明标签12"), QStringLiteral("15"));
    EXPECT_EQ(Saved("纵向滚动条15"), "0");
    auto band3 = EngineParams<audio::lib::ParamEqParams>(gObjects.audio->EqFxHandles[2]);
    EXPECT_EQ(band3.center, 250);
    EXPECT_EQ(band3.gain, 15);

    Move("纵向滚动条15", 30);
    EXPECT_EQ(gEffects.eqBands[2].fGain, -15);
    EXPECT_EQ(Caption("透明标签12"), QStringLiteral("-15"));
    EXPECT_EQ(EngineParams<audio::lib::ParamEqParams>(gObjects.audio->EqFxHandles[2]).gain, -15);

    // A position outside the bar's range is not taken.
    Move("纵向滚动条15", 40);
    // setValue with 40 leaves the bar at 30 and raises no new handler call, so the band keeps -15.
    EXPECT_EQ(Bar("纵向滚动条15")->value(), 30);
    EXPECT_EQ(gEffects.eqBands[2].fGain, -15);

    // The 16 kHz band still reaches the filter of a 44.1 kHz song.
    Move("纵向滚动条18", 5);
    EXPECT_EQ(gEffects.eqBands[9].fCenter, 16000);
    auto band10 = EngineParams<audio::lib::ParamEqParams>(gObjects.audio->EqFxHandles[9]);
    EXPECT_LT(band10.center, 44100.0f / 3);
    EXPECT_EQ(band10.gain, 10);

    // The bandwidth counts for bands set afterwards only.
    Move("纵向滚动条3", 1);
    EXPECT_EQ(gEffects.eqBandwidth, 35);
    EXPECT_EQ(Caption("透明标签18"), QStringLiteral("35"));
    Move("纵向滚动条17", 10);
    EXPECT_EQ(gEffects.eqBands[0].fBandwidth, 35);
    EXPECT_EQ(gEffects.eqBands[2].fBandwidth, 21);
    EXPECT_EQ(EngineParams<audio::lib::ParamEqParams>(gObjects.audio->EqFxHandles[0]).bandwidth, 35);

    Click("EQ选择框");
    for (int handle : gObjects.audio->EqFxHandles) EXPECT_EQ(handle, 0);
    EXPECT_EQ(Saved("均衡器"), "假");
}

// Bar 14 drives band 4, index 3. At position 3 the gain is 15 - 3 = 12. The record is kept while
// the equaliser is off and sent to the engine when the box switches it on.
TEST_F(EffectsWindowTest, BandsMovedBeforeSwitchingOnAreApplied) {
    Move("纵向滚动条14", 3);  // band 4: +12 dB while the equaliser is off
    Click("EQ选择框");
    EXPECT_EQ(EngineParams<audio::lib::ParamEqParams>(gObjects.audio->EqFxHandles[3]).gain, 12);
    // Bands never moved stay flat.
    EXPECT_EQ(EngineParams<audio::lib::ParamEqParams>(gObjects.audio->EqFxHandles[0]).gain, 0);
}

// The reset puts every band back to its table centre, bandwidth 21 and gain 0 on the engine too.
// Each bar goes back to 15, its flat position, and that position is saved.
TEST_F(EffectsWindowTest, EqualiserResetFlattensEveryBand) {
    Click("EQ选择框");
    Move("纵向滚动条3", 30);
    for (const char* bar : {"纵向滚动条17", "纵向滚动条13", "纵向滚动条18"}) Move(bar, 2);
    Click("均衡器重置按钮");
    EXPECT_EQ(gEffects.eqBandwidth, 21);
    EXPECT_EQ(Caption("透明标签18"), QStringLiteral("21"));
    for (int band = 1; band <= effects::kBandCount; ++band) {
        const EqBandRecord& record = gEffects.eqBands[band - 1];
        EXPECT_EQ(record.fCenter, effects::kEqCentreTable[band - 1]) << band;
        EXPECT_EQ(record.fBandwidth, 21) << band;
        EXPECT_EQ(record.fGain, 0) << band;
        EXPECT_EQ(EngineParams<audio::lib::ParamEqParams>(gObjects.audio->EqFxHandles[band - 1]).gain, 0) << band;
    }
    for (const char* label : {"透明标签19", "透明标签25", "透明标签26"}) EXPECT_EQ(Caption(label), QStringLiteral("0"));
    for (const char* bar : {"纵向滚动条17", "纵向滚动条13", "纵向滚动条18", "纵向滚动条3"}) {
        EXPECT_EQ(Bar(bar)->value(), 15) << bar;
        EXPECT_EQ(Saved(bar), "15") << bar;
    }
}

// The reverb record is derived from the positions: mix is 96 - position, time is 3000 - position,
// and the ratio is 10 - position. So 0, 1000 and 5 give 96, 2000 and 5, which EngineReverb turns
// into 0, 2000 and 0.5.
TEST_F(EffectsWindowTest, ReverbSwitchesOnWithTheBarsParameters) {
    Move("纵向滚动条4", 0);     // mix at the top: full reverb
    Move("纵向滚动条5", 1000);  // 2000 ms
    Move("纵向滚动条6", 5);     // ratio 5 tenths
    EXPECT_EQ(gEffects.reverb.fReverbMix, 96);
    EXPECT_EQ(gEffects.reverb.fReverbTime, 2000);
    EXPECT_EQ(gEffects.reverb.fHighFreqRTRatio, 5);
    EXPECT_EQ(Saved("纵向滚动条5"), "1000");

    Click("混响选择框");
    ASSERT_NE(gObjects.audio->ReverbFx, 0);
    EXPECT_EQ(Saved("混响"), "真");
    auto reverb = EngineParams<audio::lib::ReverbParams>(gObjects.audio->ReverbFx);
    EXPECT_FLOAT_EQ(reverb.reverbMix, 0);
    EXPECT_FLOAT_EQ(reverb.reverbTime, 2000);
    EXPECT_FLOAT_EQ(reverb.highFreqRtRatio, 0.5f);

    Move("纵向滚动条4", 48);
    EXPECT_FLOAT_EQ(EngineParams<audio::lib::ReverbParams>(gObjects.audio->ReverbFx).reverbMix, -48);

    // The reset moves the bars to 96, 3000 and 10, which makes the record all zeros. The engine
    // therefore gets -96 and 0.001, the lowest values, rather than switching the effect off.
    Click("混响重置按钮");
    EXPECT_EQ(Bar("纵向滚动条4")->value(), 96);
    EXPECT_EQ(gEffects.reverb.fReverbMix, 0);
    EXPECT_EQ(gEffects.reverb.fReverbTime, 0);
    EXPECT_EQ(gEffects.reverb.fHighFreqRTRatio, 0);
    EXPECT_EQ(Saved("纵向滚动条4"), "96");
    EXPECT_EQ(Saved("纵向滚动条5"), "3000");
    EXPECT_EQ(Saved("纵向滚动条6"), "10");
    reverb = EngineParams<audio::lib::ReverbParams>(gObjects.audio->ReverbFx);
    EXPECT_FLOAT_EQ(reverb.reverbMix, -96);
    EXPECT_FLOAT_EQ(reverb.reverbTime, 0.001f);

    Click("混响选择框");
    EXPECT_EQ(gObjects.audio->ReverbFx, 0);
    EXPECT_EQ(Saved("混响"), "假");
}

// Echo values are 100 - position for wet/dry and feedback, and 2000 - position for each delay. The
// right delay bar is untouched, so its record stays 0.
TEST_F(EffectsWindowTest, EchoSwitchesOnWithTheBarsParameters) {
    Move("纵向滚动条8", 40);     // wet/dry 60
    Move("纵向滚动条7", 70);     // feedback 30
    Move("纵向滚动条19", 1750);  // 250 ms
    EXPECT_EQ(gEffects.echo.fWetDryMix, 60);
    EXPECT_EQ(gEffects.echo.fFeedback, 30);
    EXPECT_EQ(gEffects.echo.fLeftDelay, 250);
    EXPECT_EQ(gEffects.echo.fRightDelay, 0);

    Click("回声选择框");
    ASSERT_NE(gObjects.audio->EchoFx, 0);
    auto echo = EngineParams<audio::lib::EchoParams>(gObjects.audio->EchoFx);
    EXPECT_FLOAT_EQ(echo.wetDryMix, 60);
    EXPECT_FLOAT_EQ(echo.feedback, 30);
    EXPECT_FLOAT_EQ(echo.leftDelay, 250);
    EXPECT_FLOAT_EQ(echo.rightDelay, 1);  // bar at the bottom: the shortest delay
    EXPECT_EQ(echo.panDelay, 0);

    Move("纵向滚动条20", 1);
    EXPECT_FLOAT_EQ(EngineParams<audio::lib::EchoParams>(gObjects.audio->EchoFx).rightDelay, 1999);
    EXPECT_EQ(Saved("纵向滚动条20"), "1");

    // The reset saves positions that make every record value 0. Those are 100 for wet/dry and
    // feedback and 2000 for each delay.
    Click("回声重置按钮");
    for (const char* bar : {"纵向滚动条7", "纵向滚动条8"}) EXPECT_EQ(Saved(bar), "100") << bar;
    for (const char* bar : {"纵向滚动条19", "纵向滚动条20"}) EXPECT_EQ(Saved(bar), "2000") << bar;
    EXPECT_EQ(gEffects.echo.fWetDryMix, 0);
    EXPECT_EQ(gEffects.echo.fLeftDelay, 0);
    EXPECT_FLOAT_EQ(EngineParams<audio::lib::EchoParams>(gObjects.audio->EchoFx).wetDryMix, 0);

    Click("回声选择框");
    EXPECT_EQ(gObjects.audio->EchoFx, 0);
    EXPECT_EQ(Saved("回声"), "假");
}

TEST_F(EffectsWindowTest, ReopenedWindowShowsWhatIsApplied) {
    Click("EQ选择框");
    Move("纵向滚动条3", 5);    // bandwidth 31
    Move("纵向滚动条15", 0);   // band 3 +15
    Move("纵向滚动条18", 20);  // band 10 -5
    Click("混响选择框");
    Move("纵向滚动条4", 10);  // mix 86
    Click("回声选择框");
    Move("纵向滚动条19", 1500);  // left delay 500 ms
    Move("横向滚动条1", 70);
    // Copies taken before the reopen, to show that opening again creates no new effects.
    const std::array<int, 36> eqHandles = gObjects.audio->EqFxHandles;
    const int reverbFx = gObjects.audio->ReverbFx;
    const int echoFx = gObjects.audio->EchoFx;
    // Overwritten behind the window. If the reopen wrote the saved positions, this value would be
    // lost.
    base::WriteIniItem(gPlayback.resumeIniPath, "效果设置", "纵向滚动条15", "untouched");

    // Closes, flushes the pending events and opens a fresh window, keeping window_ pointed at the
    // live one for TearDown.
    auto reopen = [this] {
        OnEffectsClose();
        QApplication::processEvents();
        window_ = OpenEffectsWindow(false);
        ASSERT_NE(window_, nullptr);
    };
    auto checked = [this](const char* box) { return window_->Get<QCheckBox>(QString::fromUtf8(box))->isChecked(); };
    reopen();
    for (const char* box : {"EQ选择框", "混响选择框", "回声选择框"}) EXPECT_TRUE(checked(box)) << box;
    EXPECT_EQ(Bar("纵向滚动条3")->value(), 5);
    EXPECT_EQ(Caption("透明标签18"), QStringLiteral("31"));
    EXPECT_EQ(Bar("纵向滚动条15")->value(), 0);
    EXPECT_EQ(Caption("透明标签12"), QStringLiteral("15"));
    EXPECT_EQ(Bar("纵向滚动条18")->value(), 20);
    EXPECT_EQ(Caption("透明标签26"), QStringLiteral("-5"));
    EXPECT_EQ(Bar("纵向滚动条17")->value(), 15);
    EXPECT_EQ(Bar("纵向滚动条4")->value(), 10);
    EXPECT_EQ(Bar("纵向滚动条5")->value(), 3000);
    EXPECT_EQ(Bar("纵向滚动条19")->value(), 1500);
    EXPECT_EQ(Bar("横向滚动条1")->value(), 70);
    EXPECT_EQ(Caption("平衡"), QStringLiteral("偏左30"));
    // Shown, not applied again: the same effects, records and levels.
    EXPECT_EQ(gObjects.audio->EqFxHandles, eqHandles);
    EXPECT_EQ(gObjects.audio->ReverbFx, reverbFx);
    EXPECT_EQ(gObjects.audio->EchoFx, echoFx);
    EXPECT_EQ(gEffects.eqBandwidth, 31);
    EXPECT_EQ(gEffects.eqBands[2].fGain, 15);
    EXPECT_EQ(gEffects.eqBands[2].fBandwidth, 31);
    EXPECT_EQ(gEffects.reverb.fReverbMix, 86);
    EXPECT_EQ(BalanceRightLevel(), 30);
    EXPECT_EQ(Saved("纵向滚动条15"), "untouched");
    EXPECT_NEAR(StreamPan(gPlayback.stream), -0.7f, 1e-6);

    // The next song plays without the effects: the boxes say so at the
    // meter's next tick, and on the next opening; the bars keep the values
    // a switch puts on again.
    gObjects.audio->StopAndFree(gPlayback.stream);
    gPlayback.stream = gObjects.audio->Open(Fixture());
    ASSERT_NE(gPlayback.stream, 0);
    window_->Raise(QStringLiteral("均衡器时钟"), runtime::UnitEvent::Tick);
    for (const char* box : {"EQ选择框", "混响选择框", "回声选择框"}) EXPECT_FALSE(checked(box)) << box;
    reopen();
    for (const char* box : {"EQ选择框", "混响选择框", "回声选择框"}) EXPECT_FALSE(checked(box)) << box;
    EXPECT_EQ(Bar("纵向滚动条15")->value(), 0);
    Click("EQ选择框");
    EXPECT_EQ(EngineParams<audio::lib::ParamEqParams>(gObjects.audio->EqFxHandles[2]).gain, 15);
}

// The box is still checked after the song change because no tick ran, so the second click switches
// the echo off.
TEST_F(EffectsWindowTest, EffectsStayWithTheirStream) {
    Click("回声选择框");
    const int oldFx = gObjects.audio->EchoFx;
    ASSERT_NE(oldFx, 0);
    // The next song: the effect went with the freed stream.
    gObjects.audio->StopAndFree(gPlayback.stream);
    gPlayback.stream = gObjects.audio->Open(Fixture());
    ASSERT_NE(gPlayback.stream, 0);
    EchoRecord record{};
    EXPECT_FALSE(audio::lib::FxGetParameters(static_cast<audio::lib::Handle>(oldFx), &record));
    // Switching off clears the handle although the library no longer knows it.
    Click("回声选择框");
    EXPECT_EQ(gObjects.audio->EchoFx, 0);
}

TEST_F(EffectsWindowTest, BalancePansThePlayerAndFollowsSongChanges) {
    Move("横向滚动条1", 70);
    EXPECT_EQ(Caption("平衡"), QStringLiteral("偏左30"));
    EXPECT_EQ(BalanceRightLevel(), 30);
    EXPECT_EQ(BalanceLeftLevel(), 100);
    EXPECT_NEAR(StreamPan(gPlayback.stream), -0.7f, 1e-6);

    // The next song plays with the same balance.
    gObjects.audio->StopAndFree(gPlayback.stream);
    gPlayback.stream = gObjects.audio->Open(Fixture());
    ASSERT_NE(gPlayback.stream, 0);
    // The pan reaches the new stream later than Open returns, so the test waits up to 2000 ms for
    // it to stop reading 0.
    uitest::WaitFor([] { return StreamPan(gPlayback.stream) != 0.0f; }, 2000);
    EXPECT_NEAR(StreamPan(gPlayback.stream), -0.7f, 1e-6);

    // Moving from 70 to 30 keeps right at 30 and sets left to 30, so the pan becomes 0 even though
    // the caption is not centred.
    Move("横向滚动条1", 30);
    EXPECT_EQ(Caption("平衡"), QStringLiteral("偏右30"));
    EXPECT_EQ(BalanceLeftLevel(), 30);
    EXPECT_EQ(BalanceRightLevel(), 30);
    EXPECT_NEAR(StreamPan(gPlayback.stream), 0.0f, 1e-6);

    Move("横向滚动条1", 20);
    // The bar is moved off centre first, so the reset has something to undo.
    Click("声道重置按钮");
    EXPECT_EQ(Bar("横向滚动条1")->value(), 50);
    EXPECT_EQ(Caption("平衡"), QStringLiteral("平衡"));
    EXPECT_EQ(BalanceLeftLevel(), 50);
    EXPECT_EQ(BalanceRightLevel(), 50);
    EXPECT_NEAR(StreamPan(gPlayback.stream), 0.0f, 1e-6);
    // Not saved with the other positions.
    EXPECT_EQ(Saved("横向滚动条1"), "");
}

// 4410 frames give the meter levels to read. The upper bar shows right / 300 and the lower bar
// shows left / 300.
TEST_F(EffectsWindowTest, LevelMeterShowsTheRightChannelOnTheUpperBar) {
    Pull(4410);
    const LevelPair levels = gObjects.audio->GetLevelPair(gPlayback.stream);
    ASSERT_GT(levels.Left, levels.Right * 3);
    window_->Raise(QStringLiteral("均衡器时钟"), runtime::UnitEvent::Tick);
    const int upper = window_->Get<QProgressBar>(QStringLiteral("进度条2"))->value();
    const int lower = window_->Get<QProgressBar>(QStringLiteral("进度条3"))->value();
    EXPECT_EQ(upper, levels.Right / 300);
    EXPECT_EQ(lower, levels.Left / 300);
    EXPECT_GT(lower, 10);  // the tone peaks at an eighth of full scale

    // Stopped: both bars drop to zero.
    gObjects.audio->StopAndFree(gPlayback.stream);
    gPlayback.stream = 0;
    // With the stream 0, the tick sets both bars to 0 instead of reading a freed stream.
    window_->Raise(QStringLiteral("均衡器时钟"), runtime::UnitEvent::Tick);
    EXPECT_EQ(window_->Get<QProgressBar>(QStringLiteral("进度条2"))->value(), 0);
    EXPECT_EQ(window_->Get<QProgressBar>(QStringLiteral("进度条3"))->value(), 0);
}

// Closing through the title button clears the current window, so the next open builds a new one.
TEST_F(EffectsWindowTest, TitleButtonsMinimiseAndClose) {
    Click("最小化");
    EXPECT_TRUE(window_->windowState() & Qt::WindowMinimized);
    Click("关闭");
    EXPECT_EQ(CurrentEffectsWindow(), nullptr);
    // Reopened, the window starts from its form defaults again.
    window_ = OpenEffectsWindow(false);
    ASSERT_NE(window_, nullptr);
    EXPECT_EQ(Bar("纵向滚动条15")->value(), 15);
}

// Runs without the fixture, so it builds the artwork and globals itself.
TEST(EffectsWindowLinks, MainWindowLabelsOpenTheWindow) {
    InitArtwork();
    if (!GlobalsBuilt()) ConstructAllGlobals();
    MainWindow main;
    ConnectEffectsLinks(main);

    main.Raise(QStringLiteral("透明标签8"), runtime::UnitEvent::LeftDown);
    runtime::UnitWindow* plain = CurrentEffectsWindow();
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->isModal());
    OnEffectsClose();
    QApplication::processEvents();

    // The modal one runs its own loop until it is closed.
    bool wasModal = false;
    // The timer is queued before the Raise and can fire only once an event loop runs. For the
    // modal window that loop is its own, inside the Raise. The callback records whether the window
    // was modal and closes it, which lets the Raise return. With no window open, wasModal stays
    // false.
    QTimer::singleShot(0, [&wasModal] {
        if (runtime::UnitWindow* window = CurrentEffectsWindow()) {
            wasModal = window->isModal();
            OnEffectsClose();
        }
    });
    main.Raise(QStringLiteral("透明标签4"), runtime::UnitEvent::LeftDown);
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(CurrentEffectsWindow(), nullptr);
}

}  // namespace
