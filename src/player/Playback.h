// Playback control of the main window: playing a play-list entry, stop,
// pause and resume, next and previous by play mode, the advance at the end
// of a song, and the play-mode menu. Everything runs on the UI thread on the
// player's engine gObjects.audio and the stream gPlayback.stream.
#pragma once

#include "player/PlayOrder.h"

namespace player {

// Loads and plays entry n (1-based). An entry whose file is missing or
// cannot be decoded is marked unavailable and the song that was playing
// goes on; n outside the list plays nothing. When no output can be opened,
// playback stops with entry n as the current one and the user is told. The
// song starts at the knob's volume, or silent with fadeIn (the caller then
// runs FadeVolume(1)). True when entry n now plays.
bool PlaySongAtIndex(int n, bool fadeIn = false);

// The end of the song of stream (the engine's end event, or the play clock
// finding it ended): advances by play mode when stream is still the current
// one. Everything a song's end does starts here.
void OnSongEnded(int stream);

// The output's device went away while playing: a new one is opened and the
// song plays on; without one the song is paused, and the next play press
// tries again.
void OnOutputLost();

// Stops and frees the stream and resets the display to "等待播放".
void StopPlayback();

// Whether the current song plays (a stall waiting for data included), as
// opposed to paused, stopped or ended: what the play keys show.
bool SongPlays();

// TogglePlayPause, PlayPrevious and SkipToNext may be called from any thread
// (the taskbar's buttons): off the UI thread they are handed to it.
//
// Pause and resume of the plain button 播放暂停按钮 (and the taskbar's
// play key), and of the image button 播放暂停, which also stores NextPlay.
void TogglePlayPause();
void OnPlayPauseClick();

// Pauses the song that plays as the pause button does: caption "继续", the
// paused pictures, both clocks off, and the paused state on the taskbar
// button and the media controls. A song that is paused or stopped already
// is left as it is, so the window never shows a pause that did not happen.
void PausePlayback();

// Moves by play mode, skipping entries that cannot be played, then fades
// in. Next and previous store NextPlay, the skip does not. When a whole
// pass over the list finds nothing playable, playback stops with a message.
void PlayNext();
void OnNextButtonClick();
void PlayPrevious();
void SkipToNext();
// The end of a song (called by the play clock). When the play mode moves
// nowhere, the window shows the song as stopped.
void AdvanceByPlayMode();
// The look of a song that ended with nothing after it: the play picture,
// the play clock off, the knob back at the start of its track. Any path
// that sees a song end without playing another calls it.
void ShowSongEndedWithoutAdvance();

void OnPlaylistDoubleClick();
void OnMenuPlayThis();

// The play mode is the checked item of the menu 模式.
PlayMode CurrentPlayMode();
// Checks the mode's menu item (and only it) and gives 循环 its pictures.
void ShowPlayMode(PlayMode mode);
// The menu items: ShowPlayMode, then `[Orther] Mode` is stored.
void OnMenuSingleRepeat();
void OnMenuListLoop();
void OnMenuRandomPlay();
void OnLoopButtonClick();

// The playing song's name as its row now shows it (after its tags were
// saved): 歌曲名标签, the title and singer labels, the media controls, the
// window title and the lyrics page's title. The song plays on; a stopped
// window is left as it is.
void ShowPlayingEntryName();

// Writes `[Orther] NextPlay` = gPlayback.currentTrackIndex.
void SaveNextPlay();

}  // namespace player
