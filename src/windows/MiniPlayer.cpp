#include "windows/MiniPlayer.h"

#include "windows/DialogLook.h"
#include "state/Globals.h"
#include "desktop/WindowPlacement.h"
#include "desktop/WindowPlatform.h"
#include "player/MainUnitNames.h"
#include "player/MainUnits.h"
#include "player/Playback.h"
#include "player/PlayOrder.h"
#include "player/Settings.h"
#include "runtime/UnitWindow.h"

#include <QAction>
#include <QCursor>
#include <QFont>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <string>

using runtime::EventArgs;
using runtime::Unit;
using runtime::UnitEvent;
using runtime::UnitKind;

namespace {

const QString kWindowName = QStringLiteral("MiniPlayer");
const QString kTitle = QStringLiteral("透明标签2");  // the playing song; drags the window
const QString kTime = QStringLiteral("时间");        // time played
const QString kPrev = QStringLiteral("上一曲");
const QString kPlay = QStringLiteral("播放");
const QString kNext = QStringLiteral("下一曲");
const QString kMenuLabel = QStringLiteral("透明标签1");  // pops up the settings menu
const QString kModeLabel = QStringLiteral("透明标签3");  // shows the play mode; pops up the mode menu
const QString kAlwaysOnTop = QStringLiteral("总在前面");
const QString kClock = QStringLiteral("时钟1");        // follows the main window's labels
const QString kSettingsMenu = QStringLiteral("菜单");  // always on top, back to the main window
const QString kRestoreItem = QStringLiteral("还原");   // back to the main window
const QString kModeMenu = QStringLiteral("循环");      // the play modes
const QString kSingleRepeatItem = QStringLiteral("单曲循环");
const QString kShuffleItem = QStringLiteral("随机播放");
const QString kListLoopItem = QStringLiteral("列表循环");

// The items of the mode menu with the stored digit of each.
struct ModeItem {
    const QString* item;
    player::PlayMode mode;
};
constexpr std::array<ModeItem, 3> kModeItems = {{
    {&kSingleRepeatItem, player::PlayMode::kSingleRepeat},
    {&kShuffleItem, player::PlayMode::kShuffle},
    {&kListLoopItem, player::PlayMode::kListLoop},
}};

QPointer<runtime::UnitWindow> sWindow;

QString MainCaption(const QString& unit) {
    runtime::UnitWindow* main = player::MainUnits();
    return main ? main->Caption(unit) : QString();
}

void SetCaption(const QString& unit, const QString& text) {
    if (sWindow) sWindow->SetCaption(unit, text);
}

// The play key says what a press does, as the main window's play button
// does: "暂停" while the song plays, "播放" otherwise, however the song was
// paused or resumed.
void ShowPlayKey() { SetCaption(kPlay, player::SongPlays() ? QStringLiteral("暂停") : QStringLiteral("播放")); }

void CopyMainLabels() {
    SetCaption(kTitle, MainCaption(player::kSongLabel));
    SetCaption(kTime, MainCaption(player::kTimeLabel));
    ShowPlayKey();
}

void SetKeyCaptions() {
    SetCaption(kPrev, QStringLiteral("上一曲"));
    SetCaption(kNext, QStringLiteral("下一曲"));
    ShowPlayKey();
}

// The pressed look of a key: bold while the button is down.
void SetPressed(const QString& unit, bool pressed) {
    QWidget* key = sWindow ? sWindow->Widget(unit) : nullptr;
    if (!key) return;
    QFont font = key->font();
    font.setBold(pressed);
    key->setFont(font);
}

// Checks the item of `mode` in the mini player's own menu 循环, clears the
// other two and shows the mode's letter.
void ShowMode(player::PlayMode mode) {
    if (!sWindow) return;
    for (const ModeItem& item : kModeItems)
        if (QAction* action = sWindow->MenuItem(*item.item)) action->setChecked(item.mode == mode);
    SetCaption(kModeLabel, PlayModeLetter(player::PlayModeSetting(mode)));
}

// A mode item: the main window's mode items do the choosing (menu checks,
// the pictures of 循环 and `[Orther] Mode`); the mini player follows.
void ChooseMode(player::PlayMode mode, void (*mainItem)()) {
    mainItem();
    ShowMode(mode);
}

int StoredCoordinate(player::SettingKey key) {
    // The leading decimal number of the text; missing or empty gives 0.
    // Numbers beyond int's range stand for its ends.
    const std::string text = player::ReadSetting(key);
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QString Style() {
    return QStringLiteral(R"(
QWidget#MiniPlayer { background: #ffffff; border: 1px solid #ffb3d6; }
QLabel { color: #5b5566; background: transparent; }
QLabel#透明标签2 { color: #3d3846; }
QLabel#时间 { color: #e8448f; font-family: "DSEG7 Classic Mini"; font-size: 18px; }
QLabel#透明标签1, QLabel#透明标签3 { color: #e8448f; }
QLabel#上一曲:hover, QLabel#播放:hover, QLabel#下一曲:hover, QLabel#透明标签1:hover, QLabel#透明标签3:hover { color: #ff5fa8; }
QMenu { background: #ffffff; border: 1px solid #ffb3d6; }
QMenu::item { padding: 4px 20px 4px 24px; color: #3d3846; }
QMenu::item:selected { background: #fff0f7; color: #e8448f; }
QMenu::item:disabled { color: #b8b3c0; }
)");
}

void Bind(runtime::UnitWindow& window) {
    auto on = [&window](const QString& unit, UnitEvent event, void (*handler)()) {
        window.On(unit, event, [handler](const EventArgs&) { handler(); });
    };
    on(kWindowName, UnitEvent::Created, &OnMiniWindowCreated);
    on(kWindowName, UnitEvent::Moved, &OnMiniWindowMoved);
    on(kWindowName, UnitEvent::AboutToDestroy, &OnMiniWindowDestroy);
    on(kClock, UnitEvent::Tick, &OnMiniClockTick);
    on(kPrev, UnitEvent::LeftDown, &OnMiniPrevDown);
    on(kPrev, UnitEvent::LeftUp, &OnMiniPrevUp);
    on(kPlay, UnitEvent::LeftDown, &OnMiniPlayDown);
    on(kPlay, UnitEvent::LeftUp, &OnMiniPlayUp);
    on(kNext, UnitEvent::LeftDown, &OnMiniNextDown);
    on(kNext, UnitEvent::LeftUp, &OnMiniNextUp);
    on(kTitle, UnitEvent::LeftDown, &OnMiniTitleDrag);
    on(kMenuLabel, UnitEvent::LeftDown, &OnMiniMenuLabelDown);
    on(kModeLabel, UnitEvent::LeftDown, &OnMiniModeLabelDown);
    on(kAlwaysOnTop, UnitEvent::Click, &OnMiniMenuAlwaysOnTop);
    on(kRestoreItem, UnitEvent::Click, &OnMiniMenuRestore);
    on(kSingleRepeatItem, UnitEvent::Click, &OnMiniMenuSingleRepeat);
    on(kListLoopItem, UnitEvent::Click, &OnMiniMenuListRepeat);
    on(kShuffleItem, UnitEvent::Click, &OnMiniMenuShuffle);
}

}  // namespace

QString PlayModeLetter(const std::string& mode) {
    if (mode == "1") return QStringLiteral("单");
    if (mode == "2") return QStringLiteral("列");
    if (mode == "3") return QStringLiteral("随");
    return {};
}

runtime::WindowSpec MiniPlayerSpec() {
    using K = UnitKind;
    runtime::WindowSpec spec;
    spec.name = kWindowName;
    spec.title = QStringLiteral("Zarvo音乐");
    spec.width = 181;
    spec.height = 54;
    spec.frameless = true;
    spec.background = QColor(0xff, 0xff, 0xff);
    spec.styleSheet = Style();
    auto& u = spec.units;
    u.push_back(Unit(K::TransparentLabel, kTitle, 4, 2, 92, 24, QStringLiteral("歌曲名")));
    u.push_back(Unit(K::TransparentLabel, kTime, 97, 5, 63, 23, QStringLiteral("00:00")));
    u.push_back(
        Unit(K::TransparentLabel, kPrev, 7, 23, 56, 32, QStringLiteral("上一曲")).Align(Qt::AlignCenter).Hand());
    u.push_back(Unit(K::TransparentLabel, kPlay, 63, 31, 40, 16, QStringLiteral("暂停")).Align(Qt::AlignCenter).Hand());
    u.push_back(
        Unit(K::TransparentLabel, kNext, 103, 23, 56, 32, QStringLiteral("下一曲")).Align(Qt::AlignCenter).Hand());
    u.push_back(
        Unit(K::TransparentLabel, kMenuLabel, 160, 1, 16, 24, QStringLiteral("设")).Align(Qt::AlignCenter).Hand());
    u.push_back(
        Unit(K::TransparentLabel, kModeLabel, 159, 25, 16, 24, QStringLiteral("列")).Align(Qt::AlignCenter).Hand());
    u.push_back(Unit(K::Timer, kClock).Interval(1000));
    spec.menus.push_back({kSettingsMenu,
                          {{kAlwaysOnTop, QStringLiteral("总在前面"), true, false},
                           {kRestoreItem, QStringLiteral("还原"), false, false}}});
    runtime::MenuSpec modes{kModeMenu, {}};
    for (const ModeItem& item : kModeItems) modes.items.push_back({*item.item, *item.item, true, false});
    spec.menus.push_back(modes);
    return spec;
}

void OnOpenMiniPlayer() {
    if (!sWindow) {
        auto* window = new runtime::UnitWindow(MiniPlayerSpec());
        window->setAttribute(Qt::WA_DeleteOnClose);
        sWindow = window;
        Bind(*window);
        window->Load();
    } else {
        sWindow->showNormal();
        sWindow->raise();
    }
    if (runtime::UnitWindow* main = player::MainUnits()) main->hide();
}

runtime::UnitWindow* CurrentMiniPlayer() { return sWindow.data(); }

void ConnectMiniPlayerOpener(runtime::UnitWindow& mainWindow) {
    mainWindow.On(player::kMiniButton, UnitEvent::Click, [](const EventArgs&) { OnOpenMiniPlayer(); });
}

void OnMiniWindowCreated() {
    if (!sWindow) return;
    // A position stored under a larger or a second screen (or by hand) is
    // moved onto the screens there are now: the main window hides while the
    // mini player is open, so the mini player must be there to be seen.
    desktop::PlaceStoredWindow(*sWindow,
                               QPoint(StoredCoordinate(player::kMiniLeft), StoredCoordinate(player::kMiniTop)));
    // A Wayland compositor keeps no window on top at a client's request.
    if (desktop::IsWaylandPlatform())
        if (QAction* item = sWindow->MenuItem(kAlwaysOnTop)) item->setEnabled(false);
    SetKeyCaptions();
    CopyMainLabels();
    // The time face is the installed seven-segment font (style sheet); it
    // needs no registering at run time.
    if (auto mode = player::PlayModeFromSetting(player::ReadSetting(player::kOrtherMode))) ShowMode(*mode);
}

void OnMiniWindowMoved() {
    if (!sWindow) return;
    SetKeyCaptions();
    CopyMainLabels();
    // A Wayland window does not learn where the compositor put it (it reads
    // 0, 0): the stored position is kept for a session that can use it.
    if (desktop::IsWaylandPlatform()) return;
    const QPoint at = sWindow->pos();
    player::WriteSetting(player::kMiniLeft, std::to_string(at.x()));
    player::WriteSetting(player::kMiniTop, std::to_string(at.y()));
}

void OnMiniWindowDestroy() {
    // Closed by the window manager rather than by 还原: the main window is
    // brought back, or the player would be left without a window.
    runtime::UnitWindow* main = player::MainUnits();
    if (main && main->isHidden()) main->show();
}

void OnMiniClockTick() { CopyMainLabels(); }

void OnMiniPrevDown() {
    SetPressed(kPrev, true);
    player::PlayPrevious();
}

void OnMiniPrevUp() { SetPressed(kPrev, false); }

void OnMiniPlayDown() {
    SetPressed(kPlay, true);
    player::OnPlayPauseClick();
    ShowPlayKey();
}

void OnMiniPlayUp() { SetPressed(kPlay, false); }

void OnMiniNextDown() {
    SetPressed(kNext, true);
    player::SkipToNext();
}

void OnMiniNextUp() { SetPressed(kNext, false); }

void OnMiniTitleDrag() {
    if (sWindow) sWindow->BeginWindowDrag(QCursor::pos());
}

void OnMiniMenuLabelDown() {
    if (sWindow) sWindow->PopupMenu(kSettingsMenu);
}

void OnMiniModeLabelDown() {
    if (sWindow) sWindow->PopupMenu(kModeMenu);
}

void OnMiniMenuAlwaysOnTop() {
    if (!sWindow) return;
    QAction* item = sWindow->MenuItem(kAlwaysOnTop);
    // Changing the flag rebuilds the window, which on Wayland gains nothing
    // and lands wherever the compositor puts it.
    if (!item || desktop::IsWaylandPlatform()) return;
    // The item is checkable, so a click has already flipped its mark: the
    // window follows the mark.
    const bool onTop = item->isChecked();
    const bool shown = sWindow->isVisible();
    sWindow->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (shown) sWindow->show();
}

void OnMiniMenuRestore() {
    if (runtime::UnitWindow* main = player::MainUnits()) BringForward(*main);
    if (sWindow) sWindow->close();
}

void OnMiniMenuSingleRepeat() { ChooseMode(player::PlayMode::kSingleRepeat, &player::OnMenuSingleRepeat); }

void OnMiniMenuListRepeat() { ChooseMode(player::PlayMode::kListLoop, &player::OnMenuListLoop); }

void OnMiniMenuShuffle() { ChooseMode(player::PlayMode::kShuffle, &player::OnMenuRandomPlay); }
