// The lyrics and the cover of the song that starts, as kept in the program
// folder: Lyrics/<display name>.lrc and Pic/d<display name>.dpc (the display
// copy of the cover). What is missing is looked up at NetEase on a worker
// and shown when it arrives, as long as the song is still the one shown;
// until then the song shows no lyrics and the default cover.
#pragma once

#include <string>

namespace player {

// Whether missing lyrics and covers are looked up online. The program turns
// this on at start; tests that play songs leave it off, so they never talk
// to a real service unless they point one at a fake.
void SetOnlineLookups(bool on);

// The lyric file's text into the hidden edit box 歌词读入, and onto the
// lyrics page. A song shown again
// while its lyric lookup runs starts no second lookup.
void ShowSongLyrics(const std::string& displayName);
// Lyric lookups that have not handed their result back yet (UI thread).
int RunningLyricLookups();
// The cover's display copy into 图片框2, or the default cover. A song shown
// again while its cover lookup runs starts no second lookup.
void ShowSongCover(const std::string& displayName);
// Cover lookups that have not handed their result back yet (UI thread).
int RunningCoverLookups();

}  // namespace player
