// The lyric on the lyrics page: as many whole lines as the page's box holds,
// the line being sung marked in the highlight colour and kept in the middle
// row, so that the page follows the song as the desktop lyrics do. A lyric
// that fits is shown whole; a song without lyric lines shows "暂无歌词".
#pragma once

namespace player {

// Shows the lyric of 歌词读入 at the time of 时间标签 in 歌词显示. The lyric
// clock calls it every second; a new lyric and a seek call it at once.
void ShowLyricPage();

}  // namespace player
