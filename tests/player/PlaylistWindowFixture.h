// A main window with the play-list handlers bound, a fresh program folder,
// the recording desktop and the engine on the pull output. Files are
// generated once per test program.
#pragma once

#include "PlayerTestSupport.h"
#include "app/MainWindow.h"
#include "player/PlaylistFile.h"
#include "runtime/RecordingDesktopServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace player::test {

class PlaylistWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Builds the window, binds the handlers and loads it (start-up runs).
    void Start();
    // Closes the window and frees the engine, ready for another Start.
    void Stop();
    // Runs queued work until no conversion worker runs and none is pending.
    void WaitForConversion();

    // A 1.5 s song in the shared song folder ("<name>.wav" when the name has
    // no extension), tagged when asked.
    static std::string Song(const std::string& name, const std::string& artist = {}, const std::string& title = {});

    std::string Cell(int row, int column) const;
    int Rows() const;
    std::vector<std::string> Names() const;
    void Select(int row);
    // Raises a unit's event as the user would.
    void Raise(const char* unit, runtime::UnitEvent event);
    std::vector<PlaylistEntry> SavedEntries() const;
    // The prompt's title and text when one is open, else empty.
    std::string PromptText() const;
    void ClosePrompt();

    TempHome home_;
    runtime::ScopedFakeDesktop desktop_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace player::test
