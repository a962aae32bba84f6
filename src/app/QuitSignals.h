// SIGTERM, SIGINT and SIGHUP end the program in order: the main window is
// closed as if the user closed it, so that the exit handlers run.
#pragma once

class QWidget;

// Catches the signals from now on; call before anything else.
void InstallQuitSignalHandlers();
// Closes `window` when one of the signals arrives (also one that came earlier).
void CloseOnQuitSignals(QWidget& window);
