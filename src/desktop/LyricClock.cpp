/*
 * Drives the desktop lyric window from the main window. Opening recreates the window with a fixed
 * font, karaoke colours and a welcome line. Each tick of the lyric clock reads the time, the
 * lyrics source and the song captions from the main units window, and asks NextLyricTick for the
 * line to show. It then stores the line state in gLyrics and hands the text to the window.
 */
#include "desktop/LyricClock.h"

#include "state/Globals.h"
#include "desktop/DesktopLyricWindow.h"
#include "desktop/LrcLookup.h"
#include "player/LyricPage.h"
#include "player/MainUnitNames.h"
#include "player/MainUnits.h"
#include "runtime/UnitWindow.h"

namespace desktop {

void OpenDesktopLyrics() {
    if (!gObjects.lyricWindow) return;
    DesktopLyricWindow& lyrics = *gObjects.lyricWindow;
    lyrics.Destroy();
    lyrics.Create();
    lyrics.SetDragMove(true);
    lyrics.SetNoClose(true);
    lyrics.SetFont(gLyrics.fontName, 40, true);
    lyrics.SetKaraokeColors(Rgb(0, 255, 0), Rgb(255, 255, 0), 0, DesktopLyricWindow::kMirroredGradient);
    lyrics.Redraw();
    lyrics.SetText("欢迎使用Zarvo音乐~~~");
}

void OnLyricTimer() {
    runtime::UnitWindow* window = player::MainUnits();
    if (window == nullptr) return;
    // The lyrics page is updated before the lyric-window check, so it follows the time even when
    // no desktop lyric window exists.
    player::ShowLyricPage();
    if (!gObjects.lyricWindow) return;
    // gLyrics.lastLine goes into each tick and is replaced from its result, so every tick builds
    // on the previous one's state.
    const LyricTick tick = NextLyricTick(window->Caption(player::kTimeLabel).toStdString(),
                                         window->Caption(player::kLyricsSource).toStdString(),
                                         window->Caption(player::kSongLabel).toStdString(), gLyrics.lastLine);
    gLyrics.line = tick.line;
    gLyrics.lastLine = tick.lastLine;
    gObjects.lyricWindow->SetText(tick.shown);
}

void ConnectLyricClock(runtime::UnitWindow& window) {
    window.On(player::kLyricClock, runtime::UnitEvent::Tick, [](const runtime::EventArgs&) { OnLyricTimer(); });
}

}  // namespace desktop
