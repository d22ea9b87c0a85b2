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

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORRERY_COUNTS_ALLOCATIONS 0
#else
#define ORRERY_COUNTS_ALLOCATIONS 1
#endif

// Ends the calling test as skipped, with the reason, where nothing is counted (a GoogleTest
// body only: it returns from the calling function).
#define ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS() \
    if (ORRERY_COUNTS_ALLOCATIONS) { \
    } else \
        GTEST_SKIP() << ::orrery::test::kAllocationCountingOff

namespace orrery::test {

inline constexpr const char* kAllocationCountingOff = "allocation counting is off in this build (sanitizer allocator)";

std::size_t threadAllocations() noexcept;

class AllocScope {
public:
    AllocScope() noexcept : start(threadAllocations()) {}
    std::size_t count() const noexcept { return threadAllocations() - start; }

private:
    std::size_t start;
};

} // namespace orrery::test
