#include "app/ModuleInit.h"

#include "state/Globals.h"
#include "net/NetSocket.h"

namespace {

// The picture services are Qt's and need no start-up of their own; each
// start-up still hands out its own non-zero token, in the order the start-ups
// ran, so that code that keeps a token sees a started module.
int gPictureStartups = 0;

void StartPictureModule(int& token) { token = ++gPictureStartups; }

void NothingToInitialise() {}

void InitGdiplusModuleA() { StartPictureModule(gObjects.gdiplusTokenA); }
void InitGdiplusModuleC() { StartPictureModule(gObjects.gdiplusTokenC); }
void InitMainModule() { StartPictureModule(gObjects.gdiplusTokenMain); }

void InitSocketModule() {
    if (gObjects.netStartup) gObjects.netStartup->Startup();
}

// Start-up of the desktop-lyrics module: its picture start-up, the arrow
// cursor of its window. The window itself is a Qt widget and needs no class
// registration.
void RegisterLyricsWindowClass() {
    StartPictureModule(gObjects.gdiplusTokenB);
    gObjects.cursorArrow = QCursor(Qt::ArrowCursor);
}

void InitDesktopLyricsModule() { RegisterLyricsWindowClass(); }

}  // namespace

void NoOpCallback(int) {}

void InitCallbackTable() { gWindows.thumbButtonCallbacks.fill(&NoOpCallback); }

const std::array<ModuleInitialiser, 16> kModuleInitialisers = {{
    {"InitModule1", &NothingToInitialise},
    {"InitModule2", &NothingToInitialise},
    {"InitGdiplusModuleA", &InitGdiplusModuleA},
    {"InitSocketModule", &InitSocketModule},
    {"InitModule5", &NothingToInitialise},
    {"InitGdiplusModuleC", &InitGdiplusModuleC},
    {"InitModule7", &NothingToInitialise},
    {"InitModule8", &NothingToInitialise},
    {"InitMainModule", &InitMainModule},
    {"InitModule10", &NothingToInitialise},
    {"InitModule11", &NothingToInitialise},
    {"InitCallbackTable", &InitCallbackTable},
    {"InitModule13", &NothingToInitialise},
    {"InitDesktopLyricsModule", &InitDesktopLyricsModule},
    {"InitModule15", &NothingToInitialise},
    {"InitModule16", &NothingToInitialise},
}};

void RunModuleInitialisers() {
    gPictureStartups = 0;
    for (const ModuleInitialiser& initialiser : kModuleInitialisers) initialiser.run();
}
