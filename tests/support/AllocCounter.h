#pragma once
// Counts heap allocations made by the current thread, so a test can prove that an
// audio-path call allocates nothing:
//
//     orrery::test::AllocScope scope;
//     unit.process(...);
//     EXPECT_EQ(scope.count(), 0);
//
// The counting comes from the replaced global operator new in AllocCounter.cpp, which is
// linked into every test binary. A sanitizer brings its own allocator: there the counting one is
// left out, ORRERY_COUNTS_ALLOCATIONS is 0 and every count is 0, so a test that proves an
// allocation-free path skips itself there, after any other checks it makes:
//
//     ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORRERY_COUNTS_ALLOCATIONS 0
#else
#define ORRERY_COUNTS_ALLOCATIONS 1
#endif

// Bytes are counted too, as the allocator hands them out (its usable size), so a test can
// bound what a call holds at its peak against what it keeps:
//
//     orrery::test::HeldBytesScope held;
//     importSomething();
//     EXPECT_LE(held.peakGrowth(), keptBytes + margin);
//
// Ends the calling test as skipped, with the reason, where nothing is counted (a GoogleTest
// body only: it returns from the calling function).
#define ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS() \
    if (ORRERY_COUNTS_ALLOCATIONS) { \
    } else \
        GTEST_SKIP() << ::orrery::test::kAllocationCountingOff

namespace orrery::test {

inline constexpr const char* kAllocationCountingOff = "allocation counting is off in this build (sanitizer allocator)";

std::size_t threadAllocations() noexcept;
// What the calling thread holds from operator new (allocated less freed; memory freed on
// another thread than the one that took it is counted where it is freed).
std::int64_t threadHeldBytes() noexcept;
// The most the calling thread held at once since it started or since the last reset.
std::int64_t threadPeakHeldBytes() noexcept;
// Starts the calling thread's peak again from what it holds now.
void resetThreadPeakHeldBytes() noexcept;

class AllocScope {
public:
    AllocScope() noexcept : start(threadAllocations()) {}
    std::size_t count() const noexcept { return threadAllocations() - start; }

private:
    std::size_t start;
};

// The growth of the calling thread's peak over what it held when the scope began: the most a
// call made in the scope held at once. One scope at a time per thread (each restarts the peak).
class HeldBytesScope {
public:
    HeldBytesScope() noexcept : start(threadHeldBytes()) { resetThreadPeakHeldBytes(); }
    std::int64_t peakGrowth() const noexcept { return threadPeakHeldBytes() - start; }
    std::int64_t growth() const noexcept { return threadHeldBytes() - start; }

private:
    std::int64_t start;
};

} // namespace orrery::test
