// The exit dialog: what the main window's close button does. The first
// choice keeps the program running with the main window hidden in the tray
// (minimised instead when the desktop has no tray, so that the window can
// always be reached again); the second closes the main window, whose
// shutdown ends the program.
#pragma once

namespace runtime {
class UnitWindow;
struct WindowSpec;
}  // namespace runtime

runtime::WindowSpec ExitDialogSpec();

// Builds the dialog with its handlers bound, not yet shown.
runtime::UnitWindow* CreateExitDialog();
// Asks the question modally: returns once the dialog is gone.
void RunExitDialog();
// The open dialog, or nullptr.
runtime::UnitWindow* CurrentExitDialog();

void OnExitDialogCreated();
void OnExitDialogOk();
void OnExitDialogClose();
void OnExitDialogLabelDown();
void OnExitDialogLabelUp();
