// Process-wide services of the runtime: ending the program through the
// message loop, letting pending events run, the UI-thread check.
#pragma once

#include <chrono>
#include <functional>

namespace runtime {

// Ends the message loop (and any modal loop inside it) with `code`; the
// start routine then destroys the globals and returns the code. Asked for
// before the loop runs, the loop ends as soon as it is entered.
void EndProcess(int code);
// Ends the process at once with `code`, whatever other threads are doing:
// no destructors run and no thread is waited for. Only for leaving after
// the program's state is saved, when workers would otherwise hold it.
[[noreturn]] void EndProcessNow(int code);
// Runs the message loop until EndProcess; gives its code.
int RunMessageLoop();
// True while RunMessageLoop runs its loop (any thread may ask).
bool InMessageLoop();
// True once EndProcess asked the loop (running or about to run) to end.
bool ExitRequested();
// When the loop that RunMessageLoop last ran was first asked to end (when
// it ended, if it ended otherwise): where quitting began.
std::chrono::steady_clock::time_point LastExitRequestTime();
// Runs the events that are waiting, as long handlers do to keep the window alive.
void ProcessPendingMessages();
bool OnUiThread();

// Calls on the UI thread while the application exists: PostToUiThread
// queues `work` and returns at once (the UI thread deferring its own work);
// CallOnUiThread waits until it has run (at once when called on the UI
// thread). Neither may be used once the application is gone. Workers hand
// their results back through their ResultPort (runtime/Workers.h).
void PostToUiThread(std::function<void()> work);
void CallOnUiThread(const std::function<void()>& work);

}  // namespace runtime
