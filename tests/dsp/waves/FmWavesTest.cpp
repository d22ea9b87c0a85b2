#include "dsp/waves/WaveBlocks.h"

#include "tests/dsp/waves/WaveTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace orrery::dsp::detail;
using namespace orrery::test;

namespace {

double besselJ(int n, double x)
{
    const double j = std::cyl_bessel_j(static_cast<double>(std::abs(n)), x);
    return n < 0 && n % 2 != 0 ? -j : j;
}

// The spectrum of sin(2 pi c t + I sin(2 pi m t)) by its Bessel expansion:
// sum over n of J_n(I) sin(2 pi (c + n m) t). Negative harmonics fold back with their sign
// flipped; the mean is dropped.
Spectrum fmSpectrum(int carrier, int modulator, double index)
{
    Spectrum s;
    for (int n = -200; n <= 200; ++n) {
        const int h = carrier + n * modulator;
        const double a = besselJ(n, index);
        if (h > 0 && h <= Spectrum::kMaxHarmonic)
            s.im[static_cast<std::size_t>(h)] += a;
        else if (h < 0 && -h <= Spectrum::kMaxHarmonic)
            s.im[static_cast<std::size_t>(-h)] -= a;
    }
    return s;
}

} // namespace

// Every frame of the seven two-operator waves against the closed form: the index grows as
// maxIndex * pos^2, so frame 0 is a pure sine on the carrier (harmonic 2 or 3 for the 2:1 and
// 3:2 waves) and frame 1 of 12 has a 121st of the final index.
TEST(FmWaves, RatioWavesFollowTheBesselExpansion)
{
    struct Ratio { const char* id; double maxIndex; int carrier; int modulator; };
    const Ratio kRatios[] = { { "fm/ratio_1_1", 6.0, 1, 1 }, { "fm/ratio_1_2", 5.0, 1, 2 }, { "fm/ratio_1_3", 4.5, 1, 3 },
                              { "fm/ratio_2_1", 5.0, 2, 1 }, { "fm/ratio_3_2", 4.0, 3, 2 }, { "fm/ratio_1_4", 4.0, 1, 4 },
                              { "fm/ratio_1_7", 3.0, 1, 7 } };
    for (const Ratio& r : kRatios) {
        const Spectrum first = frame(r.id, 0);
        EXPECT_NEAR(first.im[static_cast<std::size_t>(r.carrier)], 1.0, 1e-12) << r.id;
        EXPECT_LT(largestWhere(first, [&](int k) { return k != r.carrier; }), 1e-12) << r.id;
        for (int j = 1; j < 12; ++j) {
            const double pos = j / 11.0;
            EXPECT_LT(maxDifference(frame(r.id, j), fmSpectrum(r.carrier, r.modulator, r.maxIndex * pos * pos)), 1e-9)
                << r.id << " frame " << j;
        }
    }
}

TEST(FmWaves, RatioSweepCrossfadesNeighbouringIntegerRatios)
{
    EXPECT_LT(maxDifference(frame("fm/ratio_sweep", 0), fmSpectrum(1, 1, 2.0)), 1e-9);
    EXPECT_LT(maxDifference(frame("fm/ratio_sweep", 23), fmSpectrum(1, 8, 2.0)), 1e-9);
    for (int j : { 1, 5, 12, 22 }) {
        const double r = 1.0 + 7.0 * j / 23.0;
        const int n = static_cast<int>(r);
        const double f = r - n;
        ASSERT_GT(f, 0.0) << j; // only the end frames sit on an integer ratio
        const Spectrum a = fmSpectrum(1, n, 2.0);
        const Spectrum b = fmSpectrum(1, n + 1, 2.0);
        Spectrum mix;
        for (std::size_t k = 0; k < mix.im.size(); ++k)
            mix.im[k] = (1.0 - f) * a.im[k] + f * b.im[k];
        EXPECT_LT(maxDifference(frame("fm/ratio_sweep", j), mix), 1e-9) << j;
    }
}

TEST(FmWaves, OperatorStacksStartFromTheirClosedForms)
{
    // fm/bass frame 0: modulator 1 at index 0.5, modulator 2 silent.
    EXPECT_LT(maxDifference(frame("fm/bass", 0), fmSpectrum(1, 1, 0.5)), 1e-9);
    // fm/three_op frame 0: ratio 2 modulates the carrier with index 0.2, ratio 3 is silent.
    EXPECT_LT(maxDifference(frame("fm/three_op", 0), fmSpectrum(1, 2, 0.2)), 1e-9);
    // fm/feedback_square frame 0: no feedback yet, harmonic 2 modulates harmonic 1 at 1.2.
    EXPECT_LT(maxDifference(frame("fm/feedback_square", 0), fmSpectrum(1, 2, 1.2)), 1e-9);

    const Spectrum feedback = frame("fm/feedback", 0);
    EXPECT_NEAR(feedback.im[1], 1.0, 1e-12);
    EXPECT_LT(largestWhere(feedback, [](int k) { return k > 1; }), 1e-12);

    const Spectrum organ = frame("fm/pm_organ", 0);
    EXPECT_NEAR(organ.im[1], 0.6, 1e-12);
    EXPECT_NEAR(organ.im[2], 0.4, 1e-12);
    EXPECT_LT(largestWhere(organ, [](int k) { return k > 2; }), 1e-12);
}

// Feedback turns the sine towards a saw: every harmonic grows with the feedback amount.
TEST(FmWaves, FeedbackBrightensAndRepeatsOnEveryThread)
{
    double previous = 0.0;
    for (int j = 1; j < 12; ++j) {
        const Spectrum s = frame("fm/feedback", j);
        const double second = level(s, 2) / level(s, 1);
        EXPECT_GT(second, previous) << j;
        previous = second;
    }
    EXPECT_GT(previous, 0.2);

    Spectrum here = lastFrame("fm/feedback_square");
    Spectrum there;
    std::thread([&there] { there = lastFrame("fm/feedback_square"); }).join();
    EXPECT_TRUE(here.re == there.re && here.im == there.im);
    here = lastFrame("fm/feedback_square"); // a second call starts the recursion from 0 again
    EXPECT_TRUE(here.re == there.re && here.im == there.im);
}

// Carrier 2 and modulator 7 only reach the harmonics |2 + 7n|, so harmonic 1 is the added
// 0.3 sine alone on every frame.
TEST(FmWaves, BellKeepsItsFundamentalApart)
{
    for (int j = 0; j < 12; ++j) {
        const Spectrum s = frame("fm/ratio_bell", j);
        EXPECT_NEAR(s.im[1], 0.3, 1e-12) << j;
        EXPECT_NEAR(s.re[1], 0.0, 1e-12) << j;
        EXPECT_LT(largestWhere(s, [](int k) { return k > 1 && k % 7 != 2 && k % 7 != 5; }), 1e-12) << j;
        EXPECT_GT(level(s, 2), 0.0) << j;
    }
    EXPECT_GT(level(frame("fm/ratio_bell", 0), 9), level(lastFrame("fm/ratio_bell"), 9)); // the index falls
}
