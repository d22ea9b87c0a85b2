#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The allocation counter is the proof behind every "allocates nothing" test, so it is
// itself checked: it must see allocations, and see none where there are none. Under a sanitizer
// there is no counting to check, and both say so.
TEST(AllocCounter, CountsHeapAllocationsOnThisThread)
{
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
    orrery::test::AllocScope scope;
    auto p = std::make_unique<int>(3);
    std::vector<float> v(64);
    EXPECT_EQ(scope.count(), 2u);
}

TEST(AllocCounter, SeesNothingWhenNothingIsAllocated)
{
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
    orrery::test::AllocScope scope;
    volatile float x = 1.0f;
    x = x * 2.0f;
    EXPECT_EQ(scope.count(), 0u);
}

TEST(AllocCounter, HeldBytesPeakAtTheMostHeldAtOnce)
{
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
    orrery::test::HeldBytesScope held;
    {
        std::vector<char> a(1 << 20);
        std::vector<char> b(1 << 20);
    }
    std::vector<char> c(1 << 20);
    // Two megabytes were held at once, one still is (each with the allocator's rounding).
    constexpr int kRounding = 64 << 10;
    EXPECT_GE(held.peakGrowth(), 2 << 20);
    EXPECT_LT(held.peakGrowth(), (2 << 20) + kRounding);
    EXPECT_GE(held.growth(), 1 << 20);
    EXPECT_LT(held.growth(), (1 << 20) + kRounding);
}
