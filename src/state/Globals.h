// Every global variable of the program, in one place, under the names the
// rest of the code uses. All of them belong to the UI thread. Texts are UTF-8;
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

// ---- player core ----
extern std::string gSearchSource;            // "QQ音乐", "网易", "酷狗音乐" or "AI引擎"
extern int gWorkerThread1;                   // tag-conversion worker of the play-list loader
extern int gWorkerThread2;                   // ... of the add-folder command
extern int gWorkerThread3;                   // fourth slot: polled, never started
extern int gWorkerThread4;                   // ... of the add-files command and dropped files
extern std::vector<std::string> gSongPaths;  // play-list paths; element i is row i of 播放列表框
extern std::unique_ptr<AudioEngine> gAudio;  // the player's audio engine
extern int gStream;                          // stream of the song now playing
extern int gGdiplusTokenA, gGdiplusTokenC, gGdiplusTokenMain, gGdiplusTokenB; // picture-module start-up tokens
extern int gCurrentTrackIndex;               // 1-based play-list entry now playing, 0 = none
extern bool gStopped;
extern std::int64_t gPlayPosition;           // last play position in bytes
extern std::string gResumeIniPath;
extern bool gSpectrumOn;
extern int gCoverJpegQuality;
extern std::unique_ptr<GdiImage> gCoverImage;
extern std::vector<std::uint8_t> gCoverBytes;
extern std::string gCoverSongName;
extern bool gDownloadRemind;
extern double gPixelsPerSecond;
extern bool gDesktopLyricsOn;
extern int gSpinnerGlyph;
extern std::string gDownloadLocation;
extern std::string gLyricFontName;
extern bool gPageEffectsOn;
extern int gSpectrumColour;                  // 0x00BBGGRR
extern std::array<float, kSpectrumSize> gSpectrumBins; // bin i of the spectrum code is element i-1
extern std::array<float, kSpectrumSize> gSpectrumPeaks;
extern std::array<int, kSpectrumSize> gSpectrumCaps;
extern bool gProgressUpdating;
extern std::string gDownloadFolder;          // with a trailing separator
extern std::string gDownloadFolderRaw;
extern int gStreamLengthLow;

// ---- online music ----
extern std::string gNetEaseSongId;
extern std::string gOnlineSongUrl;
extern bool gDownloadCancel;
extern std::unique_ptr<NetSocket> gSocket;
extern std::string gHttpReplyText;
extern std::unique_ptr<NetStartup> gNetStartup;

// ---- desktop lyrics and secondary windows ----
extern int gLabelColour;                     // 0x00BBGGRR
extern int gHighlightColour;
extern std::unique_ptr<TaskbarButtonList> gTaskbar;
extern std::string gPromptTitle;
extern std::string gPromptText;
extern bool gPromptOkOnly;
extern int gPromptPicture;
extern std::string gLyricLine;
extern std::unique_ptr<DesktopLyricWindow> gLyricWindow;
extern std::string gLastLyricLine;
extern bool gExitOnPromptClose;
extern int gBarColour;
extern int gTaskbarCreatedMsg;
extern std::array<ThumbButtonCallback, kThumbButtonCount> gThumbButtonCallbacks; // button n is element n-1
extern std::array<int, kThumbButtonCount> gThumbButtonArgs;
extern UnitRef gSubclassedWindow;
extern std::uintptr_t gOldWndProc;
extern ShowEffectArgs gLastShowEffect;
extern EchoRecord gEchoParams;
extern std::array<EqBandRecord, kEqBandCount> gEqBands;
extern int gEqBandwidth;                     // semitones
extern ReverbRecord gReverbParams;
extern std::string gDownloadSongName;
extern std::string gDownloadSourcePath;
extern std::uintptr_t gTrayPanelHandle;
extern std::uintptr_t gForegroundWindow;
extern std::optional<QCursor> gCursorArrow;
extern int gMiniPlayClicks;
extern std::string gDownloadLabelName;
extern std::unique_ptr<AudioEngine> gTagAudio; // the tag editor's engine
extern std::vector<std::string> gGenreNames;

// Builds the objects and arrays of the player, online and desktop parts.
void ConstructGlobals();
// Builds the tag editor's engine and genre list.
void ConstructTagEditorGlobals();
void ConstructAllGlobals();

// Frees every text and array, zeroes the fixed arrays and records, and destroys the objects (in the order
// audio, taskbar, picture, socket, lyric window, network start-up).
void DestroyGlobals();
void DestroyTagEditorGlobals();
// The exit routine: runs once, however the program ends; later calls do nothing.
void DestroyAllGlobals();
// True between ConstructAllGlobals and DestroyAllGlobals.
bool GlobalsBuilt();
