/*
 * Builds and runs the sound effects window. It lays the window out as a WindowSpec, binds each
 * bar, check box, button and timer to a handler, and turns bar positions into the records in
 * gEffects that are handed to the audio engine for the playing stream. Bars read from the top, so
 * handlers convert each position with BarValue and save the position, not the value, into the
 * resume file. The balance lives in file-level state that outlives the window. A shared timer
 * carries the pan onto each new stream while the balance is off-centre. One window exists at a
 * time, in sWindow, opened modal or not.
 */
#include "windows/EffectsWindow.h"

#include "windows/DialogLook.h"
#include "state/Globals.h"
#include "audio/AudioEngine.h"
#include "audio/lib/AudioLibrary.h"
#include "base/IniItems.h"
#include "desktop/WindowShadow.h"
#include "player/MainUnitNames.h"
#include "runtime/UnitWindow.h"
#include "runtime/Units.h"
#include "windows/EffectsMath.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QCursor>
#include <QPointer>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <array>

using runtime::EventArgs;
using runtime::Unit;
using runtime::UnitEvent;
using runtime::UnitKind;

namespace {

// The literal QWidget# and QLabel# selectors in Style() repeat this name and the title label's
// name, so renaming either unit needs the sheet changed as well.
const QString kWindowName = QStringLiteral("EffectsWindow");
const QString kTitleLabel = QStringLiteral("标签1");  // the title; drags the window
const QString kMinimiseButton = QStringLiteral("最小化");
const QString kCloseButton = QStringLiteral("关闭");
const QString kEqCheck = QStringLiteral("EQ选择框");        // equaliser on or off
const QString kReverbCheck = QStringLiteral("混响选择框");  // reverb on or off
const QString kEchoCheck = QStringLiteral("回声选择框");    // echo on or off
const QString kEqReset = QStringLiteral("均衡器重置按钮");
const QString kReverbReset = QStringLiteral("混响重置按钮");
const QString kEchoReset = QStringLiteral("回声重置按钮");
const QString kBalanceReset = QStringLiteral("声道重置按钮");
const QString kBandwidthValue = QStringLiteral("透明标签18");  // the equaliser bandwidth as a number
const QString kBalanceLabel = QStringLiteral("平衡");          // where the balance stands
const QString kRightMeter = QStringLiteral("进度条2");         // level of the right channel
const QString kLeftMeter = QStringLiteral("进度条3");          // level of the left channel
const QString kMeterClock = QStringLiteral("均衡器时钟");      // updates the level meters
// The section of the resume file that holds the bar positions, keyed by each bar's unit name, and
// the three switch states.
constexpr const char* kSettingsSection = "效果设置";

// A scroll bar with its range and form position.
struct BarSpec {
    const char* name;
    // minimum and maximum set the bar's range, and maximum is also the figure BarValue and
    // PositionFor subtract from.
    int minimum;
    int maximum;
    // The position Position() assumes when the bar does not exist. For the balance bar, it is also
    // where ResetBalanceLevels puts the remembered position.
    int start;
};

// Band bars in band order 1..10 and the gain labels above them.
constexpr std::array<BarSpec, effects::kBandCount> kBandBars = {{
    {"纵向滚动条17", 0, 30, 15},
    {"纵向滚动条16", 0, 30, 15},
    {"纵向滚动条15", 0, 30, 15},
    {"纵向滚动条14", 0, 30, 15},
    {"纵向滚动条13", 0, 30, 15},
    {"纵向滚动条12", 0, 30, 15},
    {"纵向滚动条11", 0, 30, 15},
    {"纵向滚动条10", 0, 30, 15},
    {"纵向滚动条9", 0, 30, 15},
    {"纵向滚动条18", 0, 30, 15},
}};
// Element b−1 belongs to band b here, as it does in kBandBars and kEqCentreTable, so the three
// arrays must keep the same band order.
constexpr std::array<const char*, effects::kBandCount> kGainLabels = {
    "透明标签19", "透明标签13", "透明标签12", "透明标签23", "透明标签25",
    "透明标签24", "透明标签29", "透明标签28", "透明标签27", "透明标签26",
};
// These captions are display text only; the frequencies the engine gets come from kEqCentreTable.
constexpr std::array<const char*, effects::kBandCount> kBandCaptions = {
    "80", "125", "250", "500", "800", "1k", "2k", "4k", "8k", "16k",
};
// The value is 36 minus the position. Position 15 gives a bandwidth of 21, and position 36 gives
// 0, which EngineBand raises to 1.
constexpr BarSpec kBandwidthBar{"纵向滚动条3", 1, 36, 15};
// Starting at the bottom means a value of 0, which EngineReverb hands on as −96 dB.
constexpr BarSpec kReverbMixBar{"纵向滚动条4", 0, 96, 96};
// The bottom position gives a time of 0, which EngineReverb raises to 0.001.
constexpr BarSpec kReverbTimeBar{"纵向滚动条5", 0, 3000, 3000};
constexpr BarSpec kReverbRatioBar{"纵向滚动条6", 0, 10, 10};
constexpr BarSpec kEchoWetDryBar{"纵向滚动条8", 0, 100, 100};
constexpr BarSpec kEchoFeedbackBar{"纵向滚动条7", 0, 100, 100};
// The bottom position gives a delay of 0, which EngineEcho raises to 1 ms.
constexpr BarSpec kEchoLeftBar{"纵向滚动条19", 1, 2000, 2000};
constexpr BarSpec kEchoRightBar{"纵向滚动条20", 1, 2000, 2000};
// Position 50 is the centre, where MoveBalance sets both levels to 50.
constexpr BarSpec kBalanceBar{"横向滚动条1", 1, 100, 50};
// Used in place of kBandwidthBar.maximum. The two must stay equal, or BarValue here and
// PositionFor in ShowAppliedState stop inverting each other.
constexpr int kBandwidthMaximum = 36;

// The open window, or null. QPointer clears itself when the window object is destroyed, including
// through WA_DeleteOnClose.
QPointer<runtime::UnitWindow> sWindow;
// Starts at the ChannelLevels defaults of 100 and 100, and keeps its levels across openings of the
// window.
effects::ChannelLevels sLevels;
// The stream the pan was last applied to, with 0 when none. The follower timer compares it with
// gPlayback.stream.
int sPannedStream = 0;
// Where the balance bar was left and what its label said.
int sBalancePosition = kBalanceBar.start;
QString sBalanceLabel = QStringLiteral("平衡");

QString Name(const char* utf8) { return QString::fromUtf8(utf8); }

// Returns null when no window is open or no slider has that name, so callers skip the widget or
// fall back.
QAbstractSlider* Bar(const char* name) { return sWindow ? sWindow->Get<QAbstractSlider>(Name(name)) : nullptr; }

// Falls back to the bar's start position when no window is open.
int Position(const BarSpec& bar) {
    QAbstractSlider* slider = Bar(bar.name);
    return slider ? slider->value() : bar.start;
}

void SaveItem(const char* key, const std::string& value) {
    // The resume file is kept only where one was named.
    if (!gPlayback.resumeIniPath.empty()) base::WriteIniItem(gPlayback.resumeIniPath, kSettingsSection, key, value);
}

void SavePosition(const char* key, int position) { SaveItem(key, std::to_string(position)); }

// The switch is stored as one of two fixed text values rather than as a number.
void SaveState(const char* key, bool on) { SaveItem(key, on ? "真" : "假"); }

void SetLabel(const QString& unit, const QString& text) {
    if (sWindow) sWindow->SetCaption(unit, text);
}

// Returns 0 without an engine, and EngineBand then leaves the band's centre unlimited.
float StreamRate() { return gObjects.audio ? gObjects.audio->GetFrequency(gPlayback.stream) : 0.0f; }

// The stored record keeps the window's own value, and only the copy fitted by EngineBand reaches
// the engine. band must be 1..10, since it indexes eqBands.
void ApplyBand(int band) {
    if (gObjects.audio)
        gObjects.audio->SetEqBandParams(gPlayback.stream, band,
                                        effects::EngineBand(gEffects.eqBands[band - 1], StreamRate()));
}

void ApplyReverbParams() {
    if (gObjects.audio) gObjects.audio->SetReverbParams(gPlayback.stream, effects::EngineReverb(gEffects.reverb));
}

void ApplyEchoParams() {
    if (gObjects.audio) gObjects.audio->SetEchoParams(gPlayback.stream, effects::EngineEcho(gEffects.echo));
}

// A reverb or echo bar moved: its field takes the bar's value, the effect
// its record, the resume file the position.
void TakeBar(float& field, const BarSpec& bar, int position, void (*apply)()) {
    // For example, reverb mix position 40 stores a value of 96 − 40 = 56 before the record is
    // applied.
    field = static_cast<float>(effects::BarValue(bar.maximum, position));
    apply();
    SavePosition(bar.name, position);
}

// Writes band `band`'s record (set: gain from the position; init: gain 0)
// and hands the record, changed or not, to the engine.
void SetEqBand(int band, int position, bool set, bool init = false) {
    // Position 10 gives a gain of 5 dB, and position 30 gives −15 dB. When both set and init are
    // false, the record is left as it is and only sent again. The current eqBandwidth is taken
    // when a record is written, so a bandwidth change reaches a band only when that band is next
    // written.
    if (set)
        gEffects.eqBands[band - 1] = effects::BandRecord(band, gEffects.eqBandwidth, static_cast<float>(15 - position));
    else if (init)
        gEffects.eqBands[band - 1] = effects::BandRecord(band, gEffects.eqBandwidth, 0.0f);
    ApplyBand(band);
}

// The balance on the player's output: the pan of the stream now playing.
// A new song gets it as soon as its stream exists.
void ApplyBalanceToStream() {
    // With no stream (0) nothing is set, but sPannedStream still becomes 0. The follower then
    // waits until a stream appears.
    const float pan = effects::PanOf(sLevels);
    if (gPlayback.stream != 0)
        audio::lib::ChannelSetAttribute(static_cast<audio::lib::Handle>(gPlayback.stream), audio::lib::kAttribPan, pan);
    sPannedStream = gPlayback.stream;
}

QTimer& BalanceFollower() {
    // Created on first use, without a parent, and kept for the rest of the program. It polls every
    // 100 ms and does work only when the playing stream has changed.
    static QTimer* timer = [] {
        auto* t = new QTimer;
        t->setInterval(100);
        QObject::connect(t, &QTimer::timeout, [] {
            if (gPlayback.stream != sPannedStream) ApplyBalanceToStream();
        });
        return t;
    }();
    return *timer;
}

void ApplyBalance() {
    ApplyBalanceToStream();
    QTimer& follower = BalanceFollower();
    // The follower runs only while the pan is off-centre. At the centre it is stopped, and a new
    // stream keeps whatever pan it starts with.
    if (effects::PanOf(sLevels) != 0.0f)
        follower.start();
    else
        follower.stop();
}

// Writes a bar's position from code and runs its handler once, whether or
// not the position changed.
void SetBarAndRaise(const BarSpec& bar, int position) {
    QAbstractSlider* slider = Bar(bar.name);
    if (!slider) return;
    {
        // Blocks the slider's signals during setValue, so the only handler run is the one raised
        // below. That handler runs even when the value did not change and no signal would have
        // fired.
        const QSignalBlocker quiet(slider);
        slider->setValue(position);
    }
    // Passes slider->value() rather than position, so a position outside the range arrives already
    // clamped by QAbstractSlider.
    sWindow->Raise(Name(bar.name), UnitEvent::Changed, EventArgs{0, 0, 0, slider->value(), {}});
}

void SetProgress(const QString& unit, int value) {
    // The meter value is clamped to the bar's own range, so a negative level shows as 0.
    if (auto* bar = sWindow ? sWindow->Get<QProgressBar>(unit) : nullptr)
        bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
}

QString Style() {
    return QStringLiteral(R"(
QWidget#EffectsWindow { background: #ffffff; }
QLabel { color: #5b5566; }
QLabel#标签1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #ffe3f0, stop:1 #fff5fa);
               color: #e8448f; font-weight: bold; padding-left: 14px; border-bottom: 1px solid #f6dbe9; }
QLabel[class="gain"] { color: #e8448f; font-size: 11px; }
QLabel[class="tick"] { color: #a59dae; font-size: 11px; }
QLabel[class="section"] { background: #fdf2f8; border-radius: 8px; }
QCheckBox { color: #3d3846; font-weight: bold; spacing: 6px; background: transparent; }
QCheckBox::indicator { width: 16px; height: 16px; }
QCheckBox::indicator:unchecked { image: url(:/zarvo/effects-check-off.svg); }
QCheckBox::indicator:checked { image: url(:/zarvo/effects-check-on.svg); }
QPushButton { background: #ffffff; color: #e8448f; border: 1px solid #ffb3d6; border-radius: 10px; padding: 0; font-size: 12px; }
QPushButton:hover { background: #fff0f7; }
QPushButton:pressed { background: #ffe3f0; }
QScrollBar:vertical { background: #f3e8f4; width: 8px; border-radius: 4px; margin: 0; }
QScrollBar:horizontal { background: #f3e8f4; height: 8px; border-radius: 4px; margin: 0; }
QScrollBar::handle:vertical { background: #ff5fa8; border-radius: 4px; min-height: 12px; }
QScrollBar::handle:horizontal { background: #ff5fa8; border-radius: 4px; min-width: 14px; }
QScrollBar::handle:hover { background: #ff77b6; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QProgressBar { background: #f3e8f4; border: none; border-radius: 3px; }
QProgressBar::chunk { border-radius: 3px;
                      background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #ffb3d6, stop:0.7 #ff5fa8, stop:1 #e8448f); }
)");
}

// Builds the resource path of an SVG icon from its base name.
QString Art(const char* name) { return QStringLiteral(":/zarvo/") + QLatin1String(name) + QStringLiteral(".svg"); }

// Every vertical bar is 8 pixels wide. Its position is not set here; ShowAppliedState places it
// after the window is built.
runtime::UnitSpec VBar(const BarSpec& bar, int x, int y, int h) {
    return Unit(UnitKind::VScrollBar, Name(bar.name), x, y, 8, h).Range(bar.minimum, bar.maximum);
}

runtime::UnitSpec Tick(const QString& name, int x, int y, int w, const QString& text) {
    return Unit(UnitKind::TransparentLabel, name, x, y, w, 16, text).Align(Qt::AlignCenter).Class("tick");
}

// A bar's position for a value the window keeps (value = maximum - position).
int PositionFor(const BarSpec& bar, float value) {
    // The inverse of BarValue, clamped to the bar's range. A reverb time of 1200 gives position
    // 1800. Fractional values are truncated first, so a ratio of 0.5 gives position 10.
    return std::clamp(bar.maximum - static_cast<int>(value), bar.minimum, bar.maximum);
}

// The three check boxes as the effects are on the playing stream: a new
// song starts without them, and a switch that did not take shows off.
void ShowSwitches(runtime::UnitWindow& window) {
    // Reads the engine for the playing stream rather than the saved states. A box that already
    // matches is skipped, and no handler runs, so showing a switch as off never removes an effect.
    const int stream = gPlayback.stream;
    const std::array<std::pair<const QString*, bool>, 3> switches = {{
        {&kEqCheck, gObjects.audio && gObjects.audio->HasEqualizer(stream)},
        {&kReverbCheck, gObjects.audio && gObjects.audio->HasReverb(stream)},
        {&kEchoCheck, gObjects.audio && gObjects.audio->HasEcho(stream)},
    }};
    for (const auto& [name, on] : switches) {
        auto* box = window.Get<QCheckBox>(*name);
        if (box == nullptr || box->isChecked() == on) continue;
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
}

// The window shows what is applied to the sound, not its form defaults:
// the bars at the values the effects hold (the values they get when
// switched on), the gain and bandwidth labels, the balance where it was
// left with its label, and the switches. No handler runs.
void ShowAppliedState(runtime::UnitWindow& window) {
    auto place = [&window](const BarSpec& bar, int position) {
        if (auto* slider = window.Get<QAbstractSlider>(Name(bar.name))) {
            const QSignalBlocker quiet(slider);
            // A small page keeps every thumb the same short size and lets a
            // click beside it move a twentieth of the range.
            slider->setPageStep(std::max(1, (bar.maximum - bar.minimum) / 20));
            slider->setValue(position);
        }
    };
    for (int band = 1; band <= effects::kBandCount; ++band) {
        const float gain = gEffects.eqBands[band - 1].fGain;
        // A gain of 5 gives position 10; the result is clamped to 0..30.
        place(kBandBars[band - 1], std::clamp(15 - static_cast<int>(gain), 0, 30));
        window.SetCaption(Name(kGainLabels[band - 1]), QString::number(static_cast<int>(gain)));
    }
    place(kBandwidthBar, PositionFor(kBandwidthBar, static_cast<float>(gEffects.eqBandwidth)));
    window.SetCaption(kBandwidthValue, QString::number(gEffects.eqBandwidth));
    place(kReverbMixBar, PositionFor(kReverbMixBar, gEffects.reverb.fReverbMix));
    place(kReverbTimeBar, PositionFor(kReverbTimeBar, gEffects.reverb.fReverbTime));
    place(kReverbRatioBar, PositionFor(kReverbRatioBar, gEffects.reverb.fHighFreqRTRatio));
    place(kEchoWetDryBar, PositionFor(kEchoWetDryBar, gEffects.echo.fWetDryMix));
    place(kEchoFeedbackBar, PositionFor(kEchoFeedbackBar, gEffects.echo.fFeedback));
    place(kEchoLeftBar, PositionFor(kEchoLeftBar, gEffects.echo.fLeftDelay));
    place(kEchoRightBar, PositionFor(kEchoRightBar, gEffects.echo.fRightDelay));
    // The balance bar goes back to its remembered position rather than being derived from sLevels,
    // because the levels depend on earlier moves as well as the last one.
    place(kBalanceBar, sBalancePosition);
    window.SetCaption(kBalanceLabel, sBalanceLabel);
    ShowSwitches(window);
}

void Bind(runtime::UnitWindow& window) {
    // Each handler is registered by unit name. The band lambda below captures band by value, so
    // each bar reports its own band number.
    auto onBar = [&window](const BarSpec& bar, void (*handler)(int)) {
        window.On(Name(bar.name), UnitEvent::Changed, [handler](const EventArgs& args) { handler(args.index); });
    };
    auto onCheck = [&window](const QString& unit, void (*handler)(bool)) {
        window.On(unit, UnitEvent::Changed, [handler](const EventArgs& args) { handler(args.index != 0); });
    };
    auto onClick = [&window](const QString& unit, UnitEvent event, void (*handler)()) {
        window.On(unit, event, [handler](const EventArgs&) { handler(); });
    };
    window.On(kWindowName, UnitEvent::Created, [](const EventArgs&) { OnEffectsWindowCreated(); });
    for (int band = 1; band <= effects::kBandCount; ++band)
        window.On(Name(kBandBars[band - 1].name), UnitEvent::Changed,
                  [band](const EventArgs& args) { OnEqBandScroll(band, args.index); });
    onBar(kBandwidthBar, &OnEqBandwidthScroll);
    onBar(kReverbMixBar, &OnReverbMixScroll);
    onBar(kReverbTimeBar, &OnReverbTimeScroll);
    onBar(kReverbRatioBar, &OnReverbHfRatioScroll);
    onBar(kEchoWetDryBar, &OnEchoWetDryScroll);
    onBar(kEchoFeedbackBar, &OnEchoFeedbackScroll);
    onBar(kEchoLeftBar, &OnEchoLeftDelayScroll);
    onBar(kEchoRightBar, &OnEchoRightDelayScroll);
    onBar(kBalanceBar, &OnBalanceScroll);
    onCheck(kEqCheck, &OnEqCheck);
    onCheck(kReverbCheck, &OnReverbCheck);
    onCheck(kEchoCheck, &OnEchoCheck);
    onClick(kEqReset, UnitEvent::Click, &OnEqReset);
    onClick(kReverbReset, UnitEvent::Click, &OnReverbReset);
    onClick(kEchoReset, UnitEvent::Click, &OnEchoReset);
    onClick(kBalanceReset, UnitEvent::Click, &OnBalanceReset);
    onClick(kMeterClock, UnitEvent::Tick, &OnEqualizerMeterTimer);
    onClick(kMinimiseButton, UnitEvent::Click, &OnEffectsMinimise);
    onClick(kCloseButton, UnitEvent::Click, &OnEffectsClose);
    onClick(kTitleLabel, UnitEvent::LeftDown, &OnEffectsTitleDrag);
}

}  // namespace

runtime::WindowSpec EffectsWindowSpec() {
    using K = UnitKind;
    // Only the layout is given here; bar positions and captions come from ShowAppliedState once
    // the window exists.
    runtime::WindowSpec spec;
    spec.name = kWindowName;
    spec.title = QStringLiteral("均衡器");
    spec.width = 352;
    spec.height = 435;
    spec.frameless = true;
    spec.background = QColor(0xff, 0xff, 0xff);
    spec.styleSheet = Style();
    auto& u = spec.units;
    u.push_back(Unit(K::Label, kTitleLabel, 0, 0, 352, 34, QStringLiteral("均衡器")).Font(14, true));
    u.push_back(Unit(K::ImageButton, kMinimiseButton, 294, 5, 24, 24, QStringLiteral("最小化"))
                    .Picture(Art("minimise"), Art("minimise-hover")));
    u.push_back(Unit(K::ImageButton, kCloseButton, 320, 5, 24, 24, QStringLiteral("关闭"))
                    .Picture(Art("close"), Art("close-hover")));

    // Equaliser: ten bands, the bandwidth at the right.
    u.push_back(Unit(K::Label, QStringLiteral("均衡器底板"), 8, 42, 336, 186).Class("section"));
    u.push_back(Unit(K::CheckBox, kEqCheck, 18, 48, 110, 22, QStringLiteral("均衡器")));
    u.push_back(Unit(K::Button, kEqReset, 278, 49, 56, 20, QStringLiteral("重置")));
    for (int band = 0; band < effects::kBandCount; ++band) {
        // Column index 0 starts at x 16 and index 9 at 268; each bar sits 10 pixels into its
        // 28-pixel column.
        const int x = 16 + band * 28;
        u.push_back(Unit(K::TransparentLabel, Name(kGainLabels[band]), x, 74, 28, 16, QStringLiteral("0"))
                        .Align(Qt::AlignCenter)
                        .Class("gain"));
        u.push_back(VBar(kBandBars[band], x + 10, 92, 108));
        // The tick names are numbered 1..10 through %1.
        u.push_back(Tick(QStringLiteral("频率标签%1").arg(band + 1), x, 204, 28, Name(kBandCaptions[band])));
    }
    u.push_back(Unit(K::TransparentLabel, kBandwidthValue, 298, 74, 40, 16).Align(Qt::AlignCenter).Class("gain"));
    u.push_back(VBar(kBandwidthBar, 314, 92, 108));
    u.push_back(Tick(QStringLiteral("带宽标签"), 298, 204, 40, QStringLiteral("带宽")));

    // Reverb at the left, echo at the right.
    u.push_back(Unit(K::Label, QStringLiteral("混响底板"), 8, 234, 134, 130).Class("section"));
    u.push_back(Unit(K::CheckBox, kReverbCheck, 16, 240, 70, 22, QStringLiteral("混响")));
    u.push_back(Unit(K::Button, kReverbReset, 88, 241, 46, 20, QStringLiteral("重置")));
    u.push_back(VBar(kReverbMixBar, 30, 268, 72));
    u.push_back(VBar(kReverbTimeBar, 72, 268, 72));
    u.push_back(VBar(kReverbRatioBar, 114, 268, 72));
    u.push_back(Tick(QStringLiteral("混响量标签"), 14, 344, 40, QStringLiteral("混响量")));
    u.push_back(Tick(QStringLiteral("混响时间标签"), 56, 344, 40, QStringLiteral("时间")));
    u.push_back(Tick(QStringLiteral("高频比标签"), 98, 344, 40, QStringLiteral("高频")));

    u.push_back(Unit(K::Label, QStringLiteral("回声底板"), 148, 234, 196, 130).Class("section"));
    u.push_back(Unit(K::CheckBox, kEchoCheck, 156, 240, 70, 22, QStringLiteral("回声")));
    u.push_back(Unit(K::Button, kEchoReset, 290, 241, 46, 20, QStringLiteral("重置")));
    u.push_back(VBar(kEchoWetDryBar, 172, 268, 72));
    u.push_back(VBar(kEchoFeedbackBar, 218, 268, 72));
    u.push_back(VBar(kEchoLeftBar, 264, 268, 72));
    u.push_back(VBar(kEchoRightBar, 310, 268, 72));
    u.push_back(Tick(QStringLiteral("干湿标签"), 156, 344, 40, QStringLiteral("干湿")));
    u.push_back(Tick(QStringLiteral("反馈标签"), 202, 344, 40, QStringLiteral("反馈")));
    u.push_back(Tick(QStringLiteral("左延时标签"), 248, 344, 40, QStringLiteral("左延时")));
    u.push_back(Tick(QStringLiteral("右延时标签"), 294, 344, 40, QStringLiteral("右延时")));

    // Balance and level meter.
    u.push_back(Unit(K::TransparentLabel, QStringLiteral("声道标签"), 14, 372, 36, 20, QStringLiteral("声道")));
    u.push_back(
        Unit(K::HScrollBar, Name(kBalanceBar.name), 54, 378, 170, 8).Range(kBalanceBar.minimum, kBalanceBar.maximum));
    u.push_back(
        Unit(K::TransparentLabel, kBalanceLabel, 230, 372, 56, 20, QStringLiteral("平衡")).Align(Qt::AlignCenter));
    u.push_back(Unit(K::Button, kBalanceReset, 290, 372, 46, 20, QStringLiteral("重置")));
    u.push_back(Unit(K::TransparentLabel, QStringLiteral("电平标签"), 14, 402, 36, 20, QStringLiteral("电平")));
    u.push_back(Unit(K::ProgressBar, kRightMeter, 54, 402, 282, 6).Range(0, 110));
    u.push_back(Unit(K::ProgressBar, kLeftMeter, 54, 414, 282, 6).Range(0, 110));
    // The meter clock ticks every 50 ms. A timer unit takes no geometry.
    u.push_back(Unit(K::Timer, kMeterClock).Interval(50));
    return spec;
}

// When a window is already open, it is brought forward and returned at once, even when modal is
// asked for. ShowAppliedState runs before Bind, so placing the bars finds no handler bound yet.
runtime::UnitWindow* OpenEffectsWindow(bool modal) {
    if (sWindow) {
        BringForward(*sWindow);
        return sWindow;
    }
    auto* window = new runtime::UnitWindow(EffectsWindowSpec());
    sWindow = window;
    ShowAppliedState(*window);
    Bind(*window);
    if (!modal) {
        // A non-modal window deletes itself when closed, and QPointer then clears sWindow.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->Load();
        return window;
    }
    window->LoadModal();
    // LoadModal returns once the window has closed. When the window was closed through
    // OnEffectsClose, that handler has already cleared sWindow and scheduled the deletion, so this
    // branch is skipped.
    if (sWindow == window) {
        // Closed by the window manager rather than by 关闭.
        sWindow = nullptr;
        window->deleteLater();
    }
    return sWindow;
}

runtime::UnitWindow* CurrentEffectsWindow() { return sWindow.data(); }

void ConnectEffectsLinks(runtime::UnitWindow& mainWindow) {
    // One label opens the window modal and the other non-modal. Whichever opens it first decides,
    // and a later click only brings it forward.
    mainWindow.On(player::kSoundLabel, UnitEvent::LeftDown, [](const EventArgs&) { OpenEffectsWindow(true); });
    mainWindow.On(player::kEffectsLabel, UnitEvent::LeftDown, [](const EventArgs&) { OpenEffectsWindow(false); });
}

void OnEffectsWindowCreated() {
    // The bandwidth is read back from the bar placed by ShowAppliedState. The position is then
    // saved again, so the resume file matches what the window shows.
    gEffects.eqBandwidth = effects::BarValue(kBandwidthMaximum, Position(kBandwidthBar));
    SetLabel(kBandwidthValue, QString::number(gEffects.eqBandwidth));
    SavePosition(kBandwidthBar.name, Position(kBandwidthBar));
    desktop::AttachWindowShadow(sWindow);
}

void OnEqBandScroll(int band, int position) {
    // The band number indexes eqBands, kGainLabels and kBandBars, so one outside 1..10 is ignored.
    if (band < 1 || band > effects::kBandCount) return;
    SetEqBand(band, position, true);
    SetLabel(Name(kGainLabels[band - 1]), QString::number(static_cast<int>(gEffects.eqBands[band - 1].fGain)));
    SavePosition(kBandBars[band - 1].name, position);
}

void OnEqBandwidthScroll(int position) {
    // Only the stored bandwidth and its label change here; no band is sent to the engine until
    // that band is next written.
    gEffects.eqBandwidth = effects::BarValue(kBandwidthMaximum, position);
    SetLabel(kBandwidthValue, QString::number(gEffects.eqBandwidth));
    SavePosition(kBandwidthBar.name, position);
}

void OnEqCheck(bool checked) {
    if (gObjects.audio) {
        if (checked) {
            // After the equaliser is added, the stored bands are sent unchanged. Without an
            // engine, only the switch state is saved.
            gObjects.audio->SetEqualizer(gPlayback.stream);
            for (int band = 1; band <= effects::kBandCount; ++band) SetEqBand(band, 0, false);
        } else {
            gObjects.audio->RemoveEqualizer(gPlayback.stream);
        }
    }
    SaveState("均衡器", checked);
}

void OnEqReset() {
    // Raising each band bar at 15 runs OnEqBandScroll, which writes gain 0 with the old bandwidth.
    // The bandwidth bar is raised after them and sets 21. The loop below then rewrites all ten
    // records with the new bandwidth.
    for (const BarSpec& bar : kBandBars) SetBarAndRaise(bar, 15);
    SetBarAndRaise(kBandwidthBar, 15);
    for (int band = 1; band <= effects::kBandCount; ++band) {
        SetEqBand(band, 0, false, true);
        SetLabel(Name(kGainLabels[band - 1]), QStringLiteral("0"));
    }
    for (const BarSpec& bar : kBandBars) SavePosition(bar.name, 15);
    SavePosition(kBandwidthBar.name, 15);
}

void OnReverbMixScroll(int position) {
    TakeBar(gEffects.reverb.fReverbMix, kReverbMixBar, position, &ApplyReverbParams);
}

void OnReverbTimeScroll(int position) {
    TakeBar(gEffects.reverb.fReverbTime, kReverbTimeBar, position, &ApplyReverbParams);
}

void OnReverbHfRatioScroll(int position) {
    TakeBar(gEffects.reverb.fHighFreqRTRatio, kReverbRatioBar, position, &ApplyReverbParams);
}

void OnEchoWetDryScroll(int position) { TakeBar(gEffects.echo.fWetDryMix, kEchoWetDryBar, position, &ApplyEchoParams); }

void OnEchoFeedbackScroll(int position) {
    TakeBar(gEffects.echo.fFeedback, kEchoFeedbackBar, position, &ApplyEchoParams);
}

void OnEchoLeftDelayScroll(int position) {
    TakeBar(gEffects.echo.fLeftDelay, kEchoLeftBar, position, &ApplyEchoParams);
}

void OnEchoRightDelayScroll(int position) {
    TakeBar(gEffects.echo.fRightDelay, kEchoRightBar, position, &ApplyEchoParams);
}

void OnReverbCheck(bool checked) {
    if (gObjects.audio) {
        if (checked) {
            gObjects.audio->SetReverb(gPlayback.stream, true);
            // The stored record is sent right after the effect is added, so it starts with the
            // window's values.
            ApplyReverbParams();
        } else {
            gObjects.audio->RemoveReverb(gPlayback.stream);
        }
    }
    SaveState("混响", checked);
}

void OnEchoCheck(bool checked) {
    if (gObjects.audio) {
        if (checked) {
            gObjects.audio->SetEcho(gPlayback.stream, true);
            ApplyEchoParams();
        } else {
            gObjects.audio->RemoveEcho(gPlayback.stream);
        }
    }
    SaveState("回声", checked);
}

void OnReverbReset() {
    // The bottom positions give values of 0, which the engine receives as −96 dB, a time of 0.001
    // and a ratio of 0.001.
    SetBarAndRaise(kReverbMixBar, 96);
    SetBarAndRaise(kReverbTimeBar, 3000);
    SetBarAndRaise(kReverbRatioBar, 10);
    SavePosition(kReverbMixBar.name, 96);
    SavePosition(kReverbTimeBar.name, 3000);
    SavePosition(kReverbRatioBar.name, 10);
}

void OnEchoReset() {
    // This leaves wet/dry and feedback at 0, and both delays at 0, which EngineEcho raises to 1
    // ms.
    SetBarAndRaise(kEchoFeedbackBar, 100);
    SetBarAndRaise(kEchoWetDryBar, 100);
    SetBarAndRaise(kEchoLeftBar, 2000);
    SetBarAndRaise(kEchoRightBar, 2000);
    SavePosition(kEchoFeedbackBar.name, 100);
    SavePosition(kEchoWetDryBar.name, 100);
    SavePosition(kEchoLeftBar.name, 2000);
    SavePosition(kEchoRightBar.name, 2000);
}

void OnBalanceScroll(int position) {
    // The state is updated even with no window open, in which case SetLabel does nothing and only
    // the sound changes.
    const effects::BalanceMove move = effects::MoveBalance(sLevels, position);
    sLevels = move.levels;
    sBalancePosition = position;
    sBalanceLabel = QString::fromStdString(move.label);
    SetLabel(kBalanceLabel, sBalanceLabel);
    ApplyBalance();
}

// Goes through OnBalanceScroll at 50, which sets both levels to 50. ResetBalanceLevels instead
// sets them back to 100.
void OnBalanceReset() { SetBarAndRaise(kBalanceBar, 50); }

void OnEqualizerMeterTimer() {
    // Without an engine both meters drop to 0. Every 50 ms tick also refreshes the switches, so
    // they follow a new song's stream.
    const LevelPair levels = gObjects.audio ? gObjects.audio->GetLevelPair(gPlayback.stream) : LevelPair{};
    // The upper bar shows the right channel, the lower one the left.
    SetProgress(kRightMeter, effects::MeterValue(levels.Right));
    SetProgress(kLeftMeter, effects::MeterValue(levels.Left));
    if (sWindow) ShowSwitches(*sWindow);
}

void OnEffectsMinimise() {
    if (sWindow) sWindow->showMinimized();
}

void OnEffectsClose() {
    // Clears sWindow before closing. In the modal case this lets OpenEffectsWindow see the window
    // already handled once LoadModal returns.
    if (!sWindow) return;
    runtime::UnitWindow* window = sWindow;
    sWindow = nullptr;
    window->close();
    window->deleteLater();
}

void OnEffectsTitleDrag() {
    // The drag starts from the cursor's screen position at the time of the press.
    if (sWindow) sWindow->BeginWindowDrag(QCursor::pos());
}

// The current levels as percents of full; they are kept whether or not the window is open.
int BalanceLeftLevel() { return sLevels.left; }
int BalanceRightLevel() { return sLevels.right; }

// Returns the levels to the 100 and 100 defaults, puts the remembered position back at the start
// with the centred label, and stops the follower. An open window's bar and label are not changed.
void ResetBalanceLevels() {
    sLevels = {};
    sBalancePosition = kBalanceBar.start;
    sBalanceLabel = QStringLiteral("平衡");
    BalanceFollower().stop();
    sPannedStream = 0;
}
