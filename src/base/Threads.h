// Worker threads with small integer handles whose state can be polled, the
// way the play-list workers and the search workers are watched.
//
//   int handle = base::StartThread([] { ConvertPlaylistTags(); });
//   if (base::GetThreadState(handle) == base::kThreadRunning) ...
//   base::StartThread([](intptr_t button) { OnThumbButton(button); }, 2);
//
// Handles start at 1, are never reused, and stay valid after the thread
// ended (its state is then kThreadEnded). 0 is "no thread". Every thread
// is joined: by JoinThread, by StopAllThreads at exit, or (once it has
// ended unwatched) by a later StartThread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

namespace base {

enum ThreadState : int {
    kThreadNone = 0,  // 0 or a handle that was never given out
    kThreadEnded = 1,
    kThreadRunning = 2,
};

// Starts the routine on a new thread; 0 when no thread could be started.
int StartThread(std::function<void()> routine);
int StartThread(std::function<void(intptr_t)> routine, intptr_t argument);

ThreadState GetThreadState(int handle);

// Waits until the thread has ended, at most timeoutMs milliseconds
// (negative: no limit). True when it has ended (or never was running).
// A thread must not wait for itself.
bool JoinThread(int handle, int timeoutMs = -1);

// Asks a thread to end soon; the routine sees it through StopRequested()
// and returns at its next convenient point. There is no forced end.
void RequestThreadStop(int handle);
// True on a thread started here whose stop was requested.
bool StopRequested();

// Asks each of the threads to stop, then waits for them together: at most
// timeoutMs milliseconds in all, however many they are.
void StopThreads(std::span<const int> handles, int timeoutMs);

// The exit path: asks every running thread (but the caller) to stop and
// joins those that end within timeoutMs milliseconds in all. False when
// some did not; they are left to end with the process.
bool StopAllThreads(int timeoutMs);

// Quitting: from now on every wait here (JoinThread, StopThreads,
// StopAllThreads, a wait without limit included) ends by `deadline` at the
// latest, whatever time it was given, so that the waits of one quit,
// however many and wherever they are, end together. An earlier deadline
// set before stays.
void SetQuitDeadline(std::chrono::steady_clock::time_point deadline);
// Waits are bounded by their own limits alone again (a program run anew in
// the same process).
void ClearQuitDeadline();

}  // namespace base
