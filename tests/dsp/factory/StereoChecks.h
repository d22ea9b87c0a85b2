#pragma once
// The stereo of a factory source zone by zone, as the keyboard measurement reads it (balance and
// correlation over each zone's loop, or the first 0.5 s of a one-shot), against limits of a
// category test's own: how far the channels may lean, how alike they must be (so they never
// cancel) and how alike they may be (so they stay two channels), and what their mono sum may
// lose.
#include "tests/dsp/factory/harness/KeyboardMeasure.h"
#include "tests/dsp/factory/harness/SourceContract.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace orrery::test::factory {

// How much quieter the mono sum (L + R) / 2 is than the two channels on average, in dB, from the
// channels' balance (left over right, dB) and correlation: 0 for identical channels, 3 for
// independent ones, more as they cancel.
inline double monoSumLossDb(double balanceDb, double correlation)
{
    const double l = std::pow(10.0, balanceDb / 10.0);   // left power over right power
    return -10.0 * std::log10((l + 1.0 + 2.0 * correlation * std::sqrt(l)) / (2.0 * (l + 1.0)));
}

struct StereoLimits {
    double maxBalanceDb = 4.0;
    double minCorrelation = 0.0;
    double maxCorrelation = 1.0;
    double maxMonoLossDb = 3.0;
};

// Renders the source and checks every zone against the limits; the reading, for further checks.
inline SourceReading expectStereoWithin(const char* id, const StereoLimits& limits)
{
    SCOPED_TRACE(id);
    const SourceReading r = readSource(id, renderFactorySource(id, 5));
    EXPECT_FALSE(r.zones.empty());
    for (const ZoneReading& z : r.zones) {
        SCOPED_TRACE("root " + std::to_string(z.root));
        EXPECT_TRUE(z.stereo);
        EXPECT_LE(std::abs(z.balanceDb), limits.maxBalanceDb);
        EXPECT_GE(z.correlation, limits.minCorrelation);
        EXPECT_LE(z.correlation, limits.maxCorrelation);
        EXPECT_LE(monoSumLossDb(z.balanceDb, z.correlation), limits.maxMonoLossDb);
    }
    return r;
}

} // namespace orrery::test::factory
