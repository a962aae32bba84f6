// The desktop lyrics on the main window: opening the lyric window, and the
// lyric clock 歌词控制 that hands it the line for the current second.
#pragma once

namespace runtime {
class UnitWindow;
}

namespace desktop {

// Opens the desktop lyrics afresh (an open window is replaced): full
// work-area width, 150 pixels high, the font of [Lyric] Font at 40 pixels
// bold, with a welcome line.
void OpenDesktopLyrics();

// A tick of 歌词控制: the lyrics page follows the time in 时间标签, and the
// line of 歌词读入 for that time (or the last line, the song's name in
// 歌曲名标签, or the no-lyrics text) goes to the lyric window, every second,
// even when it has not changed.
void OnLyricTimer();

// Binds the lyric clock of the main window.
void ConnectLyricClock(runtime::UnitWindow& window);

}  // namespace desktop
