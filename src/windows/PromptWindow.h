// The program's own message box: a small borderless window with a title, a
// message, OK and a close mark. It never blocks its caller: a request fills
// the request globals (gPrompt.title, gPrompt.text, gPrompt.okOnly,
// gPrompt.picture) and opens the window, then the caller carries on. A
// request while a prompt is open shows its texts in that prompt.
//
// With gPrompt.exitOnClose (the prompt of a second instance) the prompt
// hides the main window, and closing it ends the program with code 0.
#pragma once

#include <string>

namespace runtime {
class UnitWindow;
struct WindowSpec;
}  // namespace runtime

// Pictures: the error picture (a cross) and the notice picture (an
// exclamation mark); other values keep the plain background.
inline constexpr int kPromptErrorPicture = 1;
inline constexpr int kPromptNoticePicture = 0;

runtime::WindowSpec PromptWindowSpec();

// Sets the request globals and opens (or updates) the prompt.
void ShowPrompt(const std::string& title, const std::string& text, bool okOnly = true,
                int picture = kPromptNoticePicture);

// Opens the prompt from the request globals as they stand, or shows them in
// the prompt already open.
void OpenPromptWindow();

// The open prompt, or nullptr.
runtime::UnitWindow* CurrentPromptWindow();

// Handlers of the prompt.
void OnPromptWindowCreated(runtime::UnitWindow& prompt);
// Brings the prompt into view with a random opening pattern, once: at its
// first activation, or shortly after it opened when no activation comes.
void OnPromptFirstActivated(runtime::UnitWindow& prompt);
void OnPromptOk();
void OnPromptCancel();
void OnPromptCloseClicked();
