// How the program's memory goes back to the system. The C library keeps a
// pool for each thread that allocates (up to eight per core): a picture of
// ten megabytes and more decoded on a short-lived worker (a cover of up to
// 2000 pixels is decoded whole) would otherwise stay in that worker's pool
// after the worker ended, and every such pool adds to what the program
// holds. Through 24 large covers on workers (bench/player's
// cover_memory_bench) the program ends 1 MB above where it began with large
// blocks mapped on their own, 30 to 43 MB above without.
//
//   base::ReturnLargeBlocksAtOnce();   // once, at program start
#pragma once

#include <cstddef>

namespace base {

// Blocks of kLargeBlockBytes and more (decoded pictures, reply bodies) are
// mapped from the system on their own and unmapped when freed, whichever
// thread frees them, instead of going into a pool.
inline constexpr size_t kLargeBlockBytes = 1024 * 1024;
void ReturnLargeBlocksAtOnce();

// Gives the free memory of every pool back to the system (for measurements:
// after the large blocks went at once, what is left in the pools is about
// 1 MB, too little to trim after every worker).
void ReturnFreeMemory();

// Bytes the process has resident in memory now (0 when unknown).
size_t ResidentBytes();

}  // namespace base
