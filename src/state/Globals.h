// Every global variable of the program, in one place, grouped by the part of
// the program that owns it. Each field names in a comment the global it
// replaced, so a grep for the old name finds it. All of them belong to the UI thread. Texts are UTF-8;
// "text arrays" are vectors whose element 0 is the first entry (entry i of a
// 1-based count is element i-1). Objects are built by ConstructAllGlobals and
// destroyed by DestroyAllGlobals; between the two they are never rebuilt.
#pragma once

#include "audio/EffectRecords.h"

#include <QCursor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AudioEngine;
class DesktopLyricWindow;
class GdiImage;
class NetSocket;
class NetStartup;
class TaskbarButtonList;

// A window, or a unit of it, as the runtime names it.
struct UnitRef {
    QPointer<QWidget> window;
    QString unit;
};

// Arguments of the last animated show, replayed by the animated hide.
struct ShowEffectArgs {
    UnitRef target;
    int effect = 0;
    int delayMs = 0;
    int steps = 0;
};

// Routine run for a taskbar thumbnail button, given its argument.
using ThumbButtonCallback = void (*)(int);

constexpr int kSpectrumSize = 512;
constexpr int kEqBandCount = 10;
constexpr int kThumbButtonCount = 3;

// ---- the objects built at start-up and freed at exit ----
// ResetAllState leaves these alone: tests build and free them themselves.
struct ProgramObjects {
    std::unique_ptr<AudioEngine> audio;               // gAudio: the player's audio engine
    std::unique_ptr<AudioEngine> tagAudio;            // gTagAudio: the tag editor's engine
    std::unique_ptr<GdiImage> coverImage;             // gCoverImage
    std::unique_ptr<NetSocket> socket;                // gSocket
    std::unique_ptr<NetStartup> netStartup;           // gNetStartup
    std::unique_ptr<TaskbarButtonList> taskbar;       // gTaskbar
    std::unique_ptr<DesktopLyricWindow> lyricWindow;  // gLyricWindow
    std::optional<QCursor> cursorArrow;               // gCursorArrow
    // Picture-module start-up tokens.
    int gdiplusTokenA = 0;     // gGdiplusTokenA
    int gdiplusTokenB = 0;     // gGdiplusTokenB
    int gdiplusTokenC = 0;     // gGdiplusTokenC
    int gdiplusTokenMain = 0;  // gGdiplusTokenMain
};

// ---- the song now playing ----
struct PlaybackState {
    int stream = 0;                 // gStream: stream of the song now playing
    int currentTrackIndex = 0;      // gCurrentTrackIndex: 1-based play-list entry now playing, 0 = none
    bool stopped = false;           // gStopped
    std::int64_t playPosition = 0;  // gPlayPosition: last play position in bytes
    double pixelsPerSecond = 0;     // gPixelsPerSecond
    bool progressUpdating = false;  // gProgressUpdating
    std::string resumeIniPath;      // gResumeIniPath
    int trackShift = 0;  // gTrackShift: positions go into the track bar shifted so that the length fits an int
};

// ---- the spectrum view ----
struct SpectrumState {
    bool on = false;                           // gSpectrumOn
    int colour = 0;                            // gSpectrumColour: 0x00BBGGRR
    std::array<float, kSpectrumSize> bins{};   // gSpectrumBins: bin i of the spectrum code is element i-1
    std::array<float, kSpectrumSize> peaks{};  // gSpectrumPeaks
    std::array<int, kSpectrumSize> caps{};     // gSpectrumCaps
    bool resting = false;  // gSpectrumResting: true while the clock rests because the window cannot be seen
};

// ---- the play list ----
struct PlaylistState {
    std::vector<std::string> songPaths;  // gSongPaths: element i is row i of 播放列表框
    int workerThread1 = 0;               // gWorkerThread1: tag-conversion worker of the play-list loader
    int workerThread2 = 0;               // gWorkerThread2: ... of the add-folder command
    int workerThread3 = 0;               // gWorkerThread3: fourth slot: polled, never started
    int workerThread4 = 0;               // gWorkerThread4: ... of the add-files command and dropped files
};

// ---- online search and song lookups ----
struct OnlineState {
    std::string searchSource;   // gSearchSource: "QQ音乐", "网易", "酷狗音乐" or "AI引擎"
    std::string songUrl;        // gOnlineSongUrl
    std::string httpReplyText;  // gHttpReplyText
    int spinnerGlyph = 0;       // gSpinnerGlyph: the busy spinner's frame
};

// ---- downloads ----
struct DownloadState {
    bool remind = false;     // gDownloadRemind
    bool cancel = false;     // gDownloadCancel: read and written through std::atomic_ref
    std::string location;    // gDownloadLocation
    std::string folder;      // gDownloadFolder: with a trailing separator
    std::string folderRaw;   // gDownloadFolderRaw
    std::string songName;    // gDownloadSongName
    std::string sourcePath;  // gDownloadSourcePath
    std::string labelName;   // gDownloadLabelName
};

// ---- desktop lyrics ----
struct LyricsState {
    bool desktopOn = false;  // gDesktopLyricsOn
    std::string fontName;    // gLyricFontName
    std::string line;        // gLyricLine
    std::string lastLine;    // gLastLyricLine
};

// ---- colours and effects of the windows ----
struct ThemeState {
    int labelColour = 0;         // gLabelColour: 0x00BBGGRR
    int highlightColour = 0;     // gHighlightColour
    int barColour = 0;           // gBarColour
    bool pageEffectsOn = false;  // gPageEffectsOn
};

// ---- the prompt window ----
struct PromptState {
    std::string title;         // gPromptTitle
    std::string text;          // gPromptText
    bool okOnly = false;       // gPromptOkOnly
    int picture = 0;           // gPromptPicture
    bool exitOnClose = false;  // gExitOnPromptClose
};

// ---- sound effects ----
struct EffectsState {
    EchoRecord echo{};                                 // gEchoParams
    std::array<EqBandRecord, kEqBandCount> eqBands{};  // gEqBands
    int eqBandwidth = 21;                              // gEqBandwidth: semitones (the bar's default)
    ReverbRecord reverb{};                             // gReverbParams
};

// ---- taskbar, tray and window handling ----
struct WindowsState {
    std::array<ThumbButtonCallback, kThumbButtonCount>
        thumbButtonCallbacks{};                            // gThumbButtonCallbacks: button n is element n-1
    std::array<int, kThumbButtonCount> thumbButtonArgs{};  // gThumbButtonArgs
    UnitRef subclassedWindow;                              // gSubclassedWindow
    ShowEffectArgs lastShowEffect;                         // gLastShowEffect
    std::uintptr_t trayPanelHandle = 0;                    // gTrayPanelHandle
    std::uintptr_t foregroundWindow = 0;                   // gForegroundWindow
};

// ---- the tag editor ----
struct TagEditorState {
    std::vector<std::string> genreNames;  // gGenreNames
};

extern ProgramObjects gObjects;
extern PlaybackState gPlayback;
extern SpectrumState gSpectrum;
extern PlaylistState gPlaylist;
extern OnlineState gOnline;
extern DownloadState gDownload;
extern LyricsState gLyrics;
extern ThemeState gTheme;
extern PromptState gPrompt;
extern EffectsState gEffects;
extern WindowsState gWindows;
extern TagEditorState gTagEditor;

// Puts every group but gObjects back to its initial values. Test fixtures call
// it instead of resetting fields one by one.
void ResetAllState();

// Builds the objects and arrays of the player, online and desktop parts.
void ConstructGlobals();
// Builds the tag editor's engine and genre list.
void ConstructTagEditorGlobals();
void ConstructAllGlobals();

// Resets every group (ResetAllState) and destroys the objects (in the order
// audio, taskbar, picture, socket, lyric window, network start-up).
void DestroyGlobals();
void DestroyTagEditorGlobals();
// The exit routine: runs once, however the program ends; later calls do nothing.
void DestroyAllGlobals();
// True between ConstructAllGlobals and DestroyAllGlobals.
bool GlobalsBuilt();
