// The 2:1 decimator: lengths, unity gain at DC with the missing edges counted as zero, no
// delay, and the upper half-band removed.
#include "dsp/factory/kit/Decimate.h"
#include "tests/dsp/factory/kit/KitTestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace orrery::dsp::detail {
namespace {

TEST(Decimate2, LengthsAndDc)
{
    EXPECT_TRUE(decimate2({}).empty());
    EXPECT_TRUE(decimate2({ 1.0 }).empty());
    EXPECT_EQ(decimate2(std::vector<double>(101, 0.0)).size(), 50u);   // the odd last sample is dropped

    const std::vector<double>& taps = halfBandTaps();
    ASSERT_EQ(taps.size(), 95u);
    EXPECT_NEAR(std::accumulate(taps.begin(), taps.end(), 0.0), 1.0, 1e-12);

    const std::vector<float> y = decimate2(std::vector<double>(1000, 1.0));
    ASSERT_EQ(y.size(), 500u);
    EXPECT_NEAR(y[250], 1.0f, 1e-6f);
    EXPECT_LT(y[0], 0.9f);   // the neighbours before the first sample are missing
    EXPECT_GT(std::abs(y[499] - 1.0f), 0.01f);
}

TEST(Decimate2, KeepsTheLowBandInPhaseAndRemovesTheHighBand)
{
    constexpr double kInRate = 96000.0;
    auto tone = [&](double hz) {
        std::vector<double> x(96000);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kInRate);
        return x;
    };
    const std::vector<float> low = decimate2(tone(5000.0));
    double worst = 0.0;
    for (std::size_t k = 100; k < low.size() - 100; ++k)   // no delay: sample k is input sample 2k
        worst = std::max(worst, std::abs(low[k] - std::sin(2.0 * std::numbers::pi * 5000.0 * 2.0 * k / kInRate)));
    EXPECT_LT(worst, 1e-3);

    const std::vector<float> high = decimate2(tone(30000.0));   // would alias to 18 kHz
    double peak = 0.0;
    for (std::size_t k = 100; k < high.size() - 100; ++k)
        peak = std::max(peak, static_cast<double>(std::abs(high[k])));
    EXPECT_LT(peak, 1e-4);
}

} // namespace
} // namespace orrery::dsp::detail
