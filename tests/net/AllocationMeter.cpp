/*
 * Keeps a process-wide count of heap bytes held and the highest value that count has reached;
 * PeakMeter reports the high-water mark above its starting point. Under AddressSanitizer the count
 * is fed by allocator hooks installed during static initialisation. Otherwise malloc, free and
 * their kin are defined here, forward to the C library's internal entry points, and count each
 * block by its usable size. Constructing a PeakMeter resets the shared peak to the current count,
 * so only the most recently constructed meter reports a meaningful value.
 */
#include "AllocationMeter.h"

#include <atomic>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARVO_METER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZARVO_METER_ASAN 1
#endif

namespace {

// Relaxed ordering is enough, since these are plain counters that order no other memory.
std::atomic<long long> gHeld{0};
std::atomic<long long> gPeak{0};

void Took(size_t bytes) {
    const long long held =
        gHeld.fetch_add(static_cast<long long>(bytes), std::memory_order_relaxed) + static_cast<long long>(bytes);
    long long peak = gPeak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once peak is at least held, whether this
    // thread or another raised it.
    while (held > peak && !gPeak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {}
}

void Gave(size_t bytes) { gHeld.fetch_sub(static_cast<long long>(bytes), std::memory_order_relaxed); }

}  // namespace

#if defined(ZARVO_METER_ASAN)

// AddressSanitizer's allocator interface (not every compiler ships its header).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}

namespace {

void OnMalloc(const volatile void*, size_t size) { Took(size); }
// The free hook gets no size, so it asks the allocator for the block's size to undo what the
// matching malloc hook added.
void OnFree(const volatile void* ptr) { Gave(__sanitizer_get_allocated_size(ptr)); }

// Runs as a static initialiser, so counting starts before main.
[[maybe_unused]] const int gHooked = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree);

}  // namespace

#else

#include <cerrno>
#include <malloc.h>

// The C library's allocator under our counting entry points; the sizes are
// what it really gives (malloc_usable_size), so a free subtracts exactly
// what its allocation added.
extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);

void* malloc(size_t size) {
    void* p = __libc_malloc(size);
    if (p) Took(malloc_usable_size(p));
    return p;
}

void free(void* p) {
    if (!p) return;
    Gave(malloc_usable_size(p));
    __libc_free(p);
}

void* calloc(size_t count, size_t size) {
    void* p = __libc_calloc(count, size);
    if (p) Took(malloc_usable_size(p));
    return p;
}

void* realloc(void* old, size_t size) {
    // Measured before the call, because after a successful realloc the old block may no longer
    // exist.
    const size_t before = old ? malloc_usable_size(old) : 0;
    void* p = __libc_realloc(old, size);
    if (p) {
        Gave(before);
        Took(malloc_usable_size(p));
    } else if (old && size == 0) {
        Gave(before);
    }
    return p;
}

void* memalign(size_t alignment, size_t size) {
    void* p = __libc_memalign(alignment, size);
    if (p) Took(malloc_usable_size(p));
    return p;
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
    // Alignment must be a power of two no smaller than a pointer; e.g. 24 is rejected with EINVAL.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(size_t size) { return memalign(4096, size); }
// Rounds the size up to a multiple of 4096, e.g. 5000 becomes 8192.
void* pvalloc(size_t size) { return memalign(4096, (size + 4095) & ~static_cast<size_t>(4095)); }
}

#endif

namespace alloctest {

PeakMeter::PeakMeter() : baseline_(gHeld.load(std::memory_order_relaxed)) {
    gPeak.store(baseline_, std::memory_order_relaxed);
}

size_t PeakMeter::PeakBytes() const {
    const long long peak = gPeak.load(std::memory_order_relaxed) - baseline_;
    // Clamped to zero when less is held than at the start, as when blocks from before the meter
    // are freed.
    return peak > 0 ? static_cast<size_t>(peak) : 0;
}

}  // namespace alloctest
