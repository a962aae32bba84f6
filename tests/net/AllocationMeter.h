// Counts the bytes the process holds through malloc and its kin, so that a
// test can measure the peak one piece of work allocates. Under
// AddressSanitizer the count comes from its allocator hooks; otherwise the
// test program puts its own counting malloc in front of the C library's.
//
//   alloctest::PeakMeter meter;
//   DecodeSomething();
//   EXPECT_LT(meter.PeakBytes(), 4 << 20);
#pragma once

#include <cstddef>

namespace alloctest {

class PeakMeter {
public:
    PeakMeter();  // counts from now
    // The most bytes held at once above what was held when the meter began.
    size_t PeakBytes() const;

private:
    long long baseline_;
};

}  // namespace alloctest
