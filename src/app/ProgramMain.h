// The program's entry: builds the globals, runs the module initialisers,
// loads the main window and runs the message loop.
#pragma once

#include <functional>

class MainWindow;

// Creates the application object, then RunProgram; gives the exit code.
int ProgramMain(int argc, char** argv);

// Everything after the application object exists: globals, initialisers, the
// main window and the message loop, then the exit routine. `loaded` (when
// given) runs once the main window is loaded, before the loop starts.
int RunProgram(const std::function<void(MainWindow&)>& loaded = {});

// From now on a RunProgram whose workers do not end soon after the message
// loop (the state is saved by then) ends the process at once with its exit
// code (runtime::EndProcessNow), rather than waiting for them. The program
// sets this; tests that run RunProgram in their own process leave it off.
void EndAtOnceWhenWorkersLinger();

// Qt's own texts (file and folder dialogs, message-box buttons) in Chinese,
// like the program's: installs Qt's translator for zh_CN. False when the
// translation files are not installed (the texts then stay English).
bool InstallChineseQtTranslations();
