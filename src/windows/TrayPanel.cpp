#include "windows/TrayPanel.h"

#include "windows/DialogLook.h"
#include "state/Globals.h"
#include "desktop/ScreenFit.h"
#include "desktop/WindowEffects.h"
#include "desktop/WindowShadow.h"
#include "player/MainMenus.h"
#include "player/MainUnitNames.h"
#include "player/MainUnits.h"
#include "player/Playback.h"
#include "player/Progress.h"
#include "runtime/Pictures.h"
#include "runtime/UnitWindow.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>

#include <algorithm>

using runtime::EventArgs;
using runtime::Unit;
using runtime::UnitEvent;
using runtime::UnitKind;

namespace {

const QString kWindowName = QStringLiteral("TrayPanel");
const QString kSongName = QStringLiteral("透明标签3");
const QString kVolumeFill = QStringLiteral("音量");
const QString kPrevKey = QStringLiteral("上一曲");
const QString kPauseKey = QStringLiteral("暂停");  // play / pause
const QString kNextKey = QStringLiteral("下一曲");
const QString kVolumeTrack = QStringLiteral("透明标签1");  // click to set the volume
const QString kExitButton = QStringLiteral("图形按钮1");   // quits the program
const QString kFocusClock = QStringLiteral("时钟1");       // hides the panel once it loses focus
const QString kTitleClock = QStringLiteral("时钟2");       // follows the playing song's name
const QString kNoSong = QStringLiteral("无正在播放曲目。");
// The main window's song name while nothing is loaded.
const QString kNoSongName = QStringLiteral("  ");
// The play key's symbol, centred in its 48-pixel square.
constexpr int kPlayKeySize = 42;
// The panel opens this far up and to the left of the mouse.
constexpr int kOffsetFromMouse = 200;

QPointer<runtime::UnitWindow> sPanel;

std::uintptr_t ForegroundWindow() {
    QWidget* active = QApplication::activeWindow();
    return active ? static_cast<std::uintptr_t>(active->winId()) : 0;
}

void SetWidth(QWidget* widget, int width) {
    if (widget) widget->resize(std::max(0, width), widget->height());
}

// Up and to the left of the mouse, kept on the screen under it: trays sit
// at any edge, and a panel hanging off the top would be out of reach.
QPoint PanelPosition(const QPoint& mouse, const QSize& size) {
    QPoint at(mouse.x() - kOffsetFromMouse, mouse.y() - kOffsetFromMouse);
    QScreen* screen = QGuiApplication::screenAt(mouse);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return at;
    const QRect area = screen->availableGeometry();
    const desktop::ScreenRect screens[] = {{area.x(), area.y(), area.width(), area.height()}};
    const desktop::ScreenPoint fitted = desktop::FitOnScreens({at.x(), at.y(), size.width(), size.height()}, screens);
    return QPoint(fitted.x, fitted.y);
}

QString Art(const char* name) { return QStringLiteral(":/zarvo/") + QLatin1String(name) + QStringLiteral(".svg"); }

QString Style() {
    return QStringLiteral(R"(
QWidget#TrayPanel { background: #ffffff; }
QLabel { background: transparent; }
QLabel#透明标签3 { color: #3d3846; }
)");
}

// The play key shows what a press does: the pause symbol while the song
// plays, the play symbol while it is paused or nothing plays. Its tip names
// the symbol it shows, so the panel's clock draws it again only on a change.
void ShowPlayKey() {
    auto* key = sPanel ? sPanel->Get<QLabel>(kPauseKey) : nullptr;
    if (key == nullptr) return;
    const bool playing = player::SongPlays();
    const QString tip = playing ? QStringLiteral("暂停") : QStringLiteral("播放");
    if (key->toolTip() == tip) return;
    key->setPixmap(runtime::LoadPicture(Art(playing ? "pause" : "play"), QSize(kPlayKeySize, kPlayKeySize)));
    key->setToolTip(tip);
}

void Bind(runtime::UnitWindow& panel) {
    auto on = [&panel](const QString& unit, UnitEvent event, void (*handler)()) {
        panel.On(unit, event, [handler](const EventArgs&) { handler(); });
    };
    on(kWindowName, UnitEvent::Created, &OnTrayPanelCreated);
    on(kTitleClock, UnitEvent::Tick, &OnTrayPanelTitleTimer);
    on(kFocusClock, UnitEvent::Tick, &OnTrayPanelFocusTimer);
    on(kPrevKey, UnitEvent::LeftDown, &OnTrayPanelPrev);
    on(kPauseKey, UnitEvent::LeftDown, &OnTrayPanelPause);
    on(kNextKey, UnitEvent::LeftDown, &OnTrayPanelNext);
    on(kExitButton, UnitEvent::Click, &OnTrayPanelExit);
    panel.On(kVolumeTrack, UnitEvent::LeftDown, [](const EventArgs& args) { OnTrayPanelVolume(args.x); });
}

}  // namespace

runtime::WindowSpec TrayPanelSpec() {
    using K = UnitKind;
    runtime::WindowSpec spec;
    spec.name = kWindowName;
    spec.title = QStringLiteral("Zarvo音乐");
    spec.width = 213;
    spec.height = 178;
    spec.frameless = true;
    spec.alwaysOnTop = true;
    spec.toolWindow = true;
    spec.background = QColor(0xff, 0xff, 0xff);
    spec.backgroundPicture = Art("tray-panel");
    spec.styleSheet = Style();
    auto& u = spec.units;
    u.push_back(Unit(K::TransparentLabel, kPrevKey, 40, 12, 40, 48).Hand());
    u.push_back(Unit(K::TransparentLabel, kPauseKey, 87, 12, 48, 48).Align(Qt::AlignCenter).Hand());
    u.push_back(Unit(K::TransparentLabel, kNextKey, 144, 12, 48, 48).Hand());
    u.push_back(Unit(K::TransparentLabel, kSongName, 40, 60, 132, 24).Align(Qt::AlignCenter));
    u.push_back(Unit(K::ImageButton, kVolumeFill, 56, 117, 20, 9).Back(QColor(0xff80c0)));
    // The click area lies over the fill so that a press anywhere on the
    // strip reaches it.
    u.push_back(Unit(K::TransparentLabel, kVolumeTrack, 56, 109, 144, 25).Hand());
    u.push_back(Unit(K::ImageButton, kExitButton, 8, 140, 207, 32, QStringLiteral("退出"))
                    .Picture(Art("tray-exit"), Art("tray-exit-hover")));
    u.push_back(Unit(K::Timer, kTitleClock).Interval(1000));
    u.push_back(Unit(K::Timer, kFocusClock).Interval(3000));
    return spec;
}

void OnTrayEvent(int kind) {
    if (kind == 2) {
        if (runtime::UnitWindow* main = player::MainUnits()) BringForward(*main);
    } else if (kind == 3) {
        OpenTrayPanel();
    }
}

void ConnectTrayEvents(runtime::UnitWindow& mainWindow) {
    mainWindow.On(mainWindow.objectName(), UnitEvent::TrayEvent,
                  [](const EventArgs& args) { OnTrayEvent(args.index); });
}

runtime::UnitWindow* OpenTrayPanel() {
    if (!sPanel) {
        auto* panel = new runtime::UnitWindow(TrayPanelSpec());
        panel->setAttribute(Qt::WA_DeleteOnClose);
        sPanel = panel;
        Bind(*panel);
        panel->Load();
    }
    if (sPanel) {
        sPanel->raise();
        sPanel->activateWindow();
    }
    return sPanel.data();
}

runtime::UnitWindow* CurrentTrayPanel() { return sPanel.data(); }

void OnTrayPanelCreated() {
    if (!sPanel) return;
    sPanel->move(PanelPosition(QCursor::pos(), sPanel->size()));
    desktop::AttachWindowShadow(sPanel);
    runtime::UnitWindow* main = player::MainUnits();
    QWidget* mainFill = main ? main->Widget(player::kVolumeFill) : nullptr;
    SetWidth(sPanel->Widget(kVolumeFill), mainFill ? mainFill->width() : 0);
    gWindows.trayPanelHandle = static_cast<std::uintptr_t>(sPanel->winId());
    gWindows.foregroundWindow = ForegroundWindow();
    OnTrayPanelTitleTimer();
    // One of the twelve opening patterns, picked at random each time.
    desktop::ShowWindowAnimated(sPanel, desktop::RandomShowEffect(), 2);
}

void OnTrayPanelTitleTimer() {
    if (!sPanel) return;
    runtime::UnitWindow* main = player::MainUnits();
    const QString name = main ? main->Caption(player::kSongLabel) : kNoSongName;
    sPanel->SetCaption(kSongName, name == kNoSongName ? kNoSong : name);
    // The song may have been paused or resumed elsewhere since.
    ShowPlayKey();
}

void OnTrayPanelFocusTimer() {
    if (!sPanel) return;
    // The exit dialog asked from the panel holds the foreground while it
    // runs; the panel goes once the dialog has returned.
    if (QApplication::activeModalWidget() != nullptr) return;
    gWindows.foregroundWindow = ForegroundWindow();
    if (gWindows.foregroundWindow != gWindows.trayPanelHandle) sPanel->close();
}

void OnTrayPanelPrev() {
    player::PlayPrevious();
    ShowPlayKey();
}

void OnTrayPanelPause() {
    player::OnPlayPauseClick();
    ShowPlayKey();
}

void OnTrayPanelNext() {
    player::PlayNext();
    ShowPlayKey();
}

void OnTrayPanelVolume(int x) {
    // The strip is wider than the volume range: a press beyond its end is
    // full volume, and the fill never shows more than that.
    const int volume = std::clamp(x, 0, 100);
    if (sPanel) SetWidth(sPanel->Widget(kVolumeFill), volume);
    player::SetPlayerVolume(volume);
}

void OnTrayPanelExit() {
    // Leaving the program goes the way of the main window's close button.
    player::OnCloseButtonClick();
    if (sPanel) sPanel->close();
}
