// How the program's memory goes back to the system. The C library keeps a
// pool for each thread that allocates (up to eight per core): a picture of
// tens of megabytes decoded on a short-lived worker would otherwise stay
// in that worker's pool after the worker ended, and every such pool adds
// to what the program holds.
//
//   base::ReturnLargeBlocksAtOnce();   // once, at program start
//   ...decode a large picture...
//   base::ReturnFreeMemory();          // after work that handled much data
#pragma once

#include <cstddef>

namespace base {

// Blocks of kLargeBlockBytes and more (decoded pictures, reply bodies) are
// mapped from the system on their own and unmapped when freed, whichever
// thread frees them, instead of going into a pool.
inline constexpr size_t kLargeBlockBytes = 1024 * 1024;
void ReturnLargeBlocksAtOnce();

// Gives the free memory of every pool back to the system.
void ReturnFreeMemory();

// Bytes the process has resident in memory now (0 when unknown).
size_t ResidentBytes();

}  // namespace base
