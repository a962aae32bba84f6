#include "state/Globals.h"

#include "audio/AudioEngine.h"
#include "desktop/DesktopLyricWindow.h"
#include "desktop/TaskbarButtonList.h"
#include "net/NetSocket.h"
#include "player/GdiImage.h"

std::string gSearchSource{};
int gWorkerThread1{};
int gWorkerThread2{};
int gWorkerThread3{};
int gWorkerThread4{};
std::vector<std::string> gSongPaths{};
std::unique_ptr<AudioEngine> gAudio{};
int gStream{};
int gGdiplusTokenA{}, gGdiplusTokenC{}, gGdiplusTokenMain{}, gGdiplusTokenB{};
int gCurrentTrackIndex{};
bool gStopped{};
std::int64_t gPlayPosition{};
std::string gResumeIniPath{};
bool gSpectrumOn{};
int gCoverJpegQuality{};
std::unique_ptr<GdiImage> gCoverImage{};
std::vector<std::uint8_t> gCoverBytes{};
std::string gCoverSongName{};
bool gDownloadRemind{};
double gPixelsPerSecond{};
bool gDesktopLyricsOn{};
int gSpinnerGlyph{};
std::string gDownloadLocation{};
std::string gLyricFontName{};
bool gPageEffectsOn{};
int gSpectrumColour{};
std::array<float, kSpectrumSize> gSpectrumBins{};
std::array<float, kSpectrumSize> gSpectrumPeaks{};
std::array<int, kSpectrumSize> gSpectrumCaps{};
bool gProgressUpdating{};
std::string gDownloadFolder{};
std::string gDownloadFolderRaw{};
int gStreamLengthLow{};
std::string gNetEaseSongId{};
std::string gOnlineSongUrl{};
bool gDownloadCancel{};
std::unique_ptr<NetSocket> gSocket{};
std::string gHttpReplyText{};
std::unique_ptr<NetStartup> gNetStartup{};
int gLabelColour{};
int gHighlightColour{};
std::unique_ptr<TaskbarButtonList> gTaskbar{};
std::string gPromptTitle{};
std::string gPromptText{};
bool gPromptOkOnly{};
int gPromptPicture{};
std::string gLyricLine{};
std::unique_ptr<DesktopLyricWindow> gLyricWindow{};
std::string gLastLyricLine{};
bool gExitOnPromptClose{};
int gBarColour{};
int gTaskbarCreatedMsg{};
std::array<ThumbButtonCallback, kThumbButtonCount> gThumbButtonCallbacks{};
std::array<int, kThumbButtonCount> gThumbButtonArgs{};
UnitRef gSubclassedWindow{};
std::uintptr_t gOldWndProc{};
ShowEffectArgs gLastShowEffect{};
EchoRecord gEchoParams{};
std::array<EqBandRecord, kEqBandCount> gEqBands{};
int gEqBandwidth{};
ReverbRecord gReverbParams{};
std::string gDownloadSongName{};
std::string gDownloadSourcePath{};
std::uintptr_t gTrayPanelHandle{};
std::uintptr_t gForegroundWindow{};
std::optional<QCursor> gCursorArrow{};
int gMiniPlayClicks{};
std::string gDownloadLabelName{};
std::unique_ptr<AudioEngine> gTagAudio{};
std::vector<std::string> gGenreNames{};

namespace {

bool gBuilt = false;

template <class T> void Zero(T& value) { value = T{}; }

} // namespace

void ConstructGlobals()
{
    gSongPaths.clear();
    gAudio = std::make_unique<AudioEngine>();
    gAudio->LoadFormatTables();
    gTaskbar = std::make_unique<TaskbarButtonList>();
    gTaskbar->Construct();
    gCoverImage = std::make_unique<GdiImage>();
    gSocket = std::make_unique<NetSocket>();
    gLyricWindow = std::make_unique<DesktopLyricWindow>();
    gThumbButtonCallbacks.fill(nullptr);
    gThumbButtonArgs.fill(0);
    gSpectrumBins.fill(0);
    gSpectrumPeaks.fill(0);
    gSpectrumCaps.fill(0);
    Zero(gEchoParams);
    gEqBands.fill(EqBandRecord{});
    Zero(gReverbParams);
    gNetStartup = std::make_unique<NetStartup>();
    gBuilt = true;
}

void ConstructTagEditorGlobals()
{
    gTagAudio = std::make_unique<AudioEngine>();
    gTagAudio->LoadFormatTables();
    gGenreNames.clear();
}

void ConstructAllGlobals()
{
    ConstructGlobals();
    ConstructTagEditorGlobals();
}

void DestroyGlobals()
{
    for (std::string* text : {&gSearchSource, &gResumeIniPath, &gCoverSongName, &gDownloadLocation, &gLyricFontName,
                              &gDownloadFolder, &gDownloadFolderRaw, &gNetEaseSongId, &gOnlineSongUrl,
                              &gHttpReplyText, &gPromptTitle, &gPromptText, &gLyricLine, &gLastLyricLine,
                              &gDownloadSongName, &gDownloadSourcePath, &gDownloadLabelName})
        text->clear();
    Zero(gSongPaths);
    Zero(gCoverBytes);
    gSpectrumBins.fill(0);
    gSpectrumPeaks.fill(0);
    gSpectrumCaps.fill(0);
    gThumbButtonCallbacks.fill(nullptr);
    gThumbButtonArgs.fill(0);
    Zero(gEchoParams);
    gEqBands.fill(EqBandRecord{});
    Zero(gReverbParams);
    gAudio.reset();
    gTaskbar.reset();
    gCoverImage.reset();
    gSocket.reset();
    gLyricWindow.reset();
    if (gNetStartup && gNetStartup->Started())
        gNetStartup->Cleanup();
    gNetStartup.reset();
}

void DestroyTagEditorGlobals()
{
    gTagAudio.reset();
    Zero(gGenreNames);
}

void DestroyAllGlobals()
{
    if (!gBuilt)
        return;
    gBuilt = false;
    DestroyGlobals();
    DestroyTagEditorGlobals();
}

bool GlobalsBuilt()
{
    return gBuilt;
}
