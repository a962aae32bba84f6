// The download dialog: copies the song selected in the play list (a file on
// disk, usually in the song cache) into a download folder as
// "<display name>.mp3" and reports the result through the prompt. The source
// path and the name are both read from the row selected when the dialog
// opens. The folder chosen here lasts until the program ends
// (gDownload.folder) and is not saved.
#pragma once

namespace runtime {
class UnitWindow;
struct WindowSpec;
}  // namespace runtime

runtime::WindowSpec DownloadDialogSpec();

// Opens the dialog without a modal loop (or brings the open one forward).
runtime::UnitWindow* OpenDownloadDialog();
// The open dialog, or nullptr.
runtime::UnitWindow* CurrentDownloadDialog();

void OnDownloadDialogCreated();
void OnDownloadDialogChangeFolder();
void OnDownloadDialogSettings();
void OnDownloadNow();
void OnDownloadDialogNoPrompt(bool ticked);
void OnDownloadDialogClose();
