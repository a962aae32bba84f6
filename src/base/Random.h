// Random integers for the shuffle play mode.
//
//   int entry = base::RandomInt(1, count);
//
// The generator is seeded once from the system's entropy source; Reseed()
// draws a new seed (the program reseeds before some shuffle picks), and
// SeedRandom() fixes the sequence for tests. Safe from any thread.
#pragma once

#include <cstdint>

namespace base {

// A uniformly drawn integer in [min, max]; the bounds may come in either order.
int64_t RandomInt(int64_t min, int64_t max);

void ReseedRandom();
void SeedRandom(uint64_t seed);

}  // namespace base
