/*
 * Defines the program's global state groups and the routines that build and free the objects they
 * hold. ConstructAllGlobals builds the player objects, then the tag editor's engine.
 * DestroyAllGlobals frees them in the same two steps, guarded by a flag so it acts once per build.
 */
#include "state/Globals.h"

#include "audio/AudioEngine.h"
#include "desktop/DesktopLyricWindow.h"
#include "desktop/TaskbarButtonList.h"
#include "net/NetSocket.h"
#include "player/GdiImage.h"

ProgramObjects gObjects;
PlaybackState gPlayback;
SpectrumState gSpectrum;
PlaylistState gPlaylist;
OnlineState gOnline;
DownloadState gDownload;
LyricsState gLyrics;
ThemeState gTheme;
PromptState gPrompt;
EffectsState gEffects;
WindowsState gWindows;
TagEditorState gTagEditor;

namespace {

// Set at the end of ConstructGlobals alone, so GlobalsBuilt is already true before the tag
// editor's part is built.
bool gBuilt = false;

}  // namespace

void ResetAllState() {
    gPlayback = {};
    gSpectrum = {};
    gPlaylist = {};
    gOnline = {};
    gDownload = {};
    gLyrics = {};
    gTheme = {};
    gPrompt = {};
    gEffects = {};
    gWindows = {};
    gTagEditor = {};
}

void ConstructGlobals() {
    gPlaylist.songPaths.clear();
    gObjects.audio = std::make_unique<AudioEngine>();
    gObjects.audio->LoadFormatTables();
    gObjects.taskbar = std::make_unique<TaskbarButtonList>();
    gObjects.taskbar->Construct();
    gObjects.coverImage = std::make_unique<GdiImage>();
    gObjects.socket = std::make_unique<NetSocket>();
    gObjects.lyricWindow = std::make_unique<DesktopLyricWindow>();
    gWindows.thumbButtonCallbacks.fill(nullptr);
    gWindows.thumbButtonArgs.fill(0);
    gSpectrum.bins.fill(0);
    gSpectrum.peaks.fill(0);
    gSpectrum.caps.fill(0);
    // Effects return to their defaults on every build.
    gEffects = {};
    gObjects.netStartup = std::make_unique<NetStartup>();
    gBuilt = true;
}

void ConstructTagEditorGlobals() {
    gObjects.tagAudio = std::make_unique<AudioEngine>();
    gObjects.tagAudio->LoadFormatTables();
    gTagEditor.genreNames.clear();
}

void ConstructAllGlobals() {
    ConstructGlobals();
    ConstructTagEditorGlobals();
}

void DestroyGlobals() {
    ResetAllState();
    gObjects.audio.reset();
    gObjects.taskbar.reset();
    gObjects.coverImage.reset();
    gObjects.socket.reset();
    gObjects.lyricWindow.reset();
    // Cleanup runs only for a network start-up that reports it started.
    if (gObjects.netStartup && gObjects.netStartup->Started()) gObjects.netStartup->Cleanup();
    gObjects.netStartup.reset();
}

void DestroyTagEditorGlobals() {
    gObjects.tagAudio.reset();
    gTagEditor = {};
}

void DestroyAllGlobals() {
    if (!gBuilt) return;
    // Cleared before anything is freed, so a call made during teardown returns at once.
    gBuilt = false;
    DestroyGlobals();
    DestroyTagEditorGlobals();
}

bool GlobalsBuilt() { return gBuilt; }
