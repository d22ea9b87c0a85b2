/*
 * Checks that analysing one cycle puts cosine amplitudes in re and sine amplitudes in im, indexed
 * by harmonic, and leaves out the mean. Samples may come from a buffer or from a function of time;
 * each analysis replaces what the spectrum held.
 */
#include "dsp/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using orrery::dsp::detail::Spectrum;

namespace {

// Largest |re| or |im| over every harmonic except the one named (0 = none excepted).
double largestOther(const Spectrum& s, int except)
{
    double m = 0.0;
    for (int k = 0; k <= Spectrum::kMaxHarmonic; ++k)
        if (k != except)
            m = std::max({ m, std::fabs(s.re[static_cast<std::size_t>(k)]), std::fabs(s.im[static_cast<std::size_t>(k)]) });
    return m;
}

} // namespace

TEST(Spectrum, FromSamplesFindsSinesCosinesAndDropsTheMean)
{
    std::vector<double> x(Spectrum::kAnalysisSize);
    Spectrum s;

    for (int i = 0; i < Spectrum::kAnalysisSize; ++i)
        x[static_cast<std::size_t>(i)] = std::sin(2.0 * M_PI * 3.0 * i / Spectrum::kAnalysisSize);
    s.fromSamples(x.data(), Spectrum::kAnalysisSize);
    EXPECT_NEAR(s.im[3], 1.0, 1e-12);
    EXPECT_NEAR(s.re[3], 0.0, 1e-12);
    EXPECT_LT(largestOther(s, 3), 1e-12);

    for (int i = 0; i < Spectrum::kAnalysisSize; ++i)
        x[static_cast<std::size_t>(i)] = std::cos(2.0 * M_PI * 5.0 * i / Spectrum::kAnalysisSize);
    s.fromSamples(x.data(), Spectrum::kAnalysisSize);
    EXPECT_NEAR(s.re[5], 1.0, 1e-12);
    EXPECT_LT(largestOther(s, 5), 1e-12);

    // A constant is all mean: nothing remains, and the previous content is replaced, not added to.
    s.fromTime([](double) { return 0.7; });
    // Passing -1 skips no harmonic, so the mean in bin 0 is checked as well; passing 0 would leave
    // it out.
    EXPECT_EQ(largestOther(s, -1), 0.0);
}

TEST(Spectrum, FromTimeSamplesTheCycleFromZeroToOne)
{
    Spectrum s;
    s.fromTime([](double t) { return 0.5 * std::cos(2.0 * M_PI * 7.0 * t + 0.3) + 0.25 * std::sin(2.0 * M_PI * 512.0 * t); });
    // The phase splits by cos(a + b): 0.5 cos(x + 0.3) is 0.478 cos x - 0.148 sin x, hence the
    // negative im.
    EXPECT_NEAR(s.re[7], 0.5 * std::cos(0.3), 1e-12);
    EXPECT_NEAR(s.im[7], -0.5 * std::sin(0.3), 1e-12);
    EXPECT_NEAR(s.im[512], 0.25, 1e-12);
}
