/*
 * Shares one 64-bit Mersenne Twister among all threads behind a mutex, seeded from random_device
 * on first use. RandomInt takes its inclusive bounds in either order.
 */
#include "base/Random.h"

#include <mutex>
#include <random>
#include <utility>

namespace base {
namespace {

std::mutex gMutex;

uint64_t FreshSeed() {
    std::random_device device;
    // Two 32-bit draws are combined into one 64-bit seed.
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

std::mt19937_64& Generator() {
    static std::mt19937_64 generator(FreshSeed());
    return generator;
}

}  // namespace

int64_t RandomInt(int64_t min, int64_t max) {
    if (min > max) std::swap(min, max);
    std::lock_guard lock(gMutex);
    return std::uniform_int_distribution<int64_t>(min, max)(Generator());
}

void ReseedRandom() {
    std::lock_guard lock(gMutex);
    Generator().seed(FreshSeed());
}

void SeedRandom(uint64_t seed) {
    std::lock_guard lock(gMutex);
    Generator().seed(seed);
}

}  // namespace base
