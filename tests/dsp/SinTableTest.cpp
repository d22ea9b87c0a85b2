/*
 * Checks a shared 4096-step sine table at its quarter points and at scattered entries against
 * std::sin.
 */
#include "dsp/SinTable.h"

#include <gtest/gtest.h>

#include <cmath>

using orrery::dsp::detail::sinTable;

TEST(SinTable, HoldsOneCycleWithAGuardEntry)
{
    const float* t = sinTable();
    EXPECT_EQ(t, sinTable());
    EXPECT_EQ(t[0], 0.0f);
    EXPECT_EQ(t[1024], 1.0f);
    // M_PI is slightly off pi, so this is tiny but not 0.
    EXPECT_EQ(t[2048], static_cast<float>(std::sin(M_PI)));
    EXPECT_EQ(t[3072], -1.0f);
    EXPECT_EQ(t[4096], static_cast<float>(std::sin(2.0 * M_PI)));
    for (int i = 0; i < 4096; i += 37)
        EXPECT_EQ(t[i], static_cast<float>(std::sin(i / 4096.0 * 2.0 * M_PI))) << i;
}
