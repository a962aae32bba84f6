// The tag-conversion workers of the play list and their four slots
// gPlaylist.workerThread1 (loader), gPlaylist.workerThread2 (add folder), gPlaylist.workerThread3
// (never started, only polled) and gPlaylist.workerThread4 (add files and drops).
//
// A worker converts the rows that are unconverted when it starts (rows a
// running worker already took are left to that one). Its results come back
// to the UI thread in batches, where they are written into the rows that
// still exist, the title shows the last converted name, and the play-list
// file is saved at most about once a second and once at the end.
#pragma once

#include <initializer_list>

namespace player {

// Starts a worker into `slot` unless every slot of `others` reports running
// or no row waits for conversion (the slot then keeps its old handle).
void StartConversionWorker(int& slot, std::initializer_list<int> others);

// True while a worker of the loader, the add-files path or the add-folder
// command runs: the removal commands wait for it.
bool PlaylistWorkerBusy();

// Asks every worker to stop; their results not yet shown are dropped.
void RequestConversionWorkersStop();
// The same, then waits for them all together, at most `timeoutMs` in all.
void StopConversionWorkers(int timeoutMs = 5000);

}  // namespace player
