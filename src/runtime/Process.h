// Process-wide services of the runtime: ending the program through the
// message loop, letting pending events run, the UI-thread check.
#pragma once

namespace runtime {

// Ends the message loop (and any modal loop inside it) with `code`; the
// start routine then destroys the globals and returns the code.
void EndProcess(int code);
// Runs the events that are waiting, as long handlers do to keep the window alive.
void ProcessPendingMessages();
bool OnUiThread();

} // namespace runtime
