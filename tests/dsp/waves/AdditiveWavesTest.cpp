/*
 * Compares frames of the additive wavetables with harmonic sets and amplitudes worked out in the
 * tests. A frame's position runs from 0 at the first frame to 1 at the last, so frame j of 12
 * stands at j / 11. In a Spectrum, im[k] holds the sine part of harmonic k and re[k] the cosine
 * part, which is why most checks read im alone.
 */
#include "tests/dsp/waves/WaveTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orrery::test;

// The waves that select harmonics by rule write exactly those harmonics, on every frame.
TEST(AdditiveWaves, RuleSelectedHarmonicsAreExactlyTheirSets)
{
    // Harmonic 1 is not a prime but belongs to the set, so it is put in by hand. With the 54
    // primes up to 256 that makes the 55 entries asserted below.
    std::vector<int> primes { 1 };
    for (int k = 2; k <= 256; ++k) {
        bool prime = true;
        for (int d = 2; d < k; ++d)
            prime = prime && k % d != 0;
        if (prime)
            primes.push_back(k);
    }
    ASSERT_EQ(primes.size(), 55u);
    // The even set also keeps the fundamental, while the odd loop ends at 511, the last odd
    // harmonic below 512.
    std::vector<int> odd, even { 1 };
    for (int k = 1; k < 512; k += 2)
        odd.push_back(k);
    for (int k = 2; k <= 512; k += 2)
        even.push_back(k);
    struct Set { const char* id; std::vector<int> harmonics; };
    const Set kSets[] = {
        { "additive/prime", primes },
        { "additive/odd", odd },
        { "additive/even", even },
        { "additive/fibonacci", { 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377 } },
        { "additive/fifth_stack", { 1, 2, 3, 4, 6, 8, 9, 12, 16, 18, 24, 27, 32, 36, 48, 54, 64, 81, 96, 108, 128 } },
        { "additive/octaves", { 1, 2, 4, 8, 16, 32, 64, 128, 256 } },
    };
    // The lists are compared whole, so they must stay in ascending order, and a harmonic too many
    // fails just as a missing one does.
    for (const Set& set : kSets)
        for (int j = 0; j < 12; ++j)
            ASSERT_EQ(harmonicsAbove(frame(set.id, j)), set.harmonics) << set.id << " frame " << j;
    for (int j = 0; j < 12; ++j)
        EXPECT_EQ(frame("additive/fifth_stack", j).im[1], 1.0) << j;

    // Slopes: k^e with e from the recipe's end points.
    EXPECT_NEAR(frame("additive/odd", 0).im[3], 1.0 / 9.0, 1e-15);
    // The odd wave goes from exponent -2, which gives 1/9 at harmonic 3, to -0.8 at the last
    // frame.
    EXPECT_NEAR(lastFrame("additive/odd").im[3], std::pow(3.0, -0.8), 1e-15);
    EXPECT_NEAR(lastFrame("additive/prime").im[251], std::pow(251.0, -0.6), 1e-15);
    EXPECT_NEAR(frame("additive/fibonacci", 0).im[377], std::pow(377.0, -1.2), 1e-15);
}

TEST(AdditiveWaves, BuildsSwitchHarmonicsOnOneAfterAnother)
{
    const Spectrum build0 = frame("additive/harmonic_build", 0);
    EXPECT_EQ(harmonicsAbove(build0), (std::vector<int> { 1 }));
    EXPECT_EQ(build0.im[1], 1.0);
    const Spectrum build1 = frame("additive/harmonic_build", 1);
    EXPECT_EQ(harmonicsAbove(build1), (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_NEAR(build1.im[3], 1.0 / 3.0, 1e-15);
    // Position 1/23 switches on 1 + 63/23, about 3.74 harmonics: three in full and the fourth at
    // 0.74 of its 1/4.
    EXPECT_NEAR(build1.im[4], (63.0 / 23.0 - 2.0) / 4.0, 1e-12); // about 0.74 / 4
    EXPECT_EQ(harmonicsAbove(lastFrame("additive/harmonic_build")).size(), 64u);

    const Spectrum saw0 = frame("additive/saw_build", 0);
    EXPECT_EQ(harmonicsAbove(saw0), (std::vector<int> { 1 }));
    EXPECT_NEAR(saw0.im[1], -2.0 / M_PI, 1e-15);
    EXPECT_EQ(harmonicsAbove(lastFrame("additive/saw_build")).size(), 512u);
    // The end frames are left out because there the count is a whole number, 1 or 512, and no
    // harmonic is partly on.
    for (int j = 1; j < 11; ++j) {
        // The count doubles nine times over the table. At j = 1 it is about 1.76, so harmonic 1 is
        // full and harmonic 2 has 0.76 of its saw level.
        const double a = std::pow(2.0, 9.0 * j / 11.0);
        const int whole = static_cast<int>(a);
        const Spectrum s = frame("additive/saw_build", j);
        ASSERT_EQ(harmonicsAbove(s).back(), whole + 1) << j;
        EXPECT_NEAR(s.im[static_cast<std::size_t>(whole)], -2.0 / (M_PI * whole), 1e-15) << j;
        EXPECT_NEAR(s.im[static_cast<std::size_t>(whole + 1)], -2.0 * (a - whole) / (M_PI * (whole + 1)), 1e-12) << j;
    }
}

TEST(AdditiveWaves, WindowsAndCombsAtTheirEnds)
{
    // Harmonic 256 is 8 octaves above the fundamental, so a window of width 1.8 centred on one
    // leaves about 2.6e-9 at the other.
    const double far = std::exp(-std::pow(8.0 / 1.8, 2));
    const Spectrum oct0 = frame("additive/octaves", 0);
    // The fundamental has a constant 0.2 under the window: 0.2 + 1 when the window is centred on
    // it, 0.2 plus the far tail at the last frame.
    EXPECT_NEAR(oct0.im[1], 1.2, 1e-15);
    EXPECT_NEAR(oct0.im[256], far, 1e-20);
    const Spectrum oct1 = lastFrame("additive/octaves");
    EXPECT_NEAR(oct1.im[256], 1.0, 1e-15);
    EXPECT_NEAR(oct1.im[1], 0.2 + far, 1e-15);

    // Comb at pos 0: a = 2, so every odd harmonic vanishes and the even ones are 1/sqrt(k).
    const Spectrum comb = frame("additive/comb", 0);
    EXPECT_LT(largestWhere(comb, [](int k) { return k % 2 == 1; }), 1e-14);
    EXPECT_NEAR(comb.im[16], 0.25, 1e-15);
    // The threshold is raised to 1e-12 so that rounding residue in the cancelled odd harmonics is
    // not counted.
    EXPECT_EQ(harmonicsAbove(comb, 1e-12).back(), 256);

    // Tilt: harmonic 160 is written with amplitude 0.
    for (int j = 0; j < 12; ++j)
        ASSERT_EQ(harmonicsAbove(frame("additive/spectral_tilt", j)).back(), 159) << j;
    const Spectrum tilt0 = frame("additive/spectral_tilt", 0);
    EXPECT_NEAR(level(tilt0, 2) / level(tilt0, 1), std::pow(10.0, -15.0 / 20.0), 2e-4); // -15 dB per octave
}

// Each frame steps the pair and the single partial: o = trunc(20 pos).
TEST(AdditiveWaves, SinePairsStep)
{
    const int kOffsets[12] = { 0, 1, 3, 5, 7, 9, 10, 12, 14, 16, 18, 20 };
    for (int j = 0; j < 12; ++j) {
        const int o = kOffsets[j];
        const Spectrum s = frame("additive/sine_pairs", j);
        // The single partial is the sum of the pair. At j = 2, 20 * 2 / 11 truncates to 3, which
        // gives harmonics 5, 6 and 11.
        EXPECT_EQ(harmonicsAbove(s), (std::vector<int> { 1, o + 2, o + 3, 2 * o + 5 })) << j;
        for (int k = 1; k <= 512; ++k)
            ASSERT_EQ(s.re[static_cast<std::size_t>(k)], 0.0);
        EXPECT_EQ(s.im[static_cast<std::size_t>(o + 2)], 0.6);
    }
}

// Gaussian peaks land where the recipes put them.
TEST(AdditiveWaves, PeaksSitOnTheirCentres)
{
    // The search covers only harmonics from..to, so a louder one outside that span cannot hide the
    // peak.
    struct Peak { const char* id; int frame; int from; int to; int centre; };
    const Peak kPeaks[] = {
        { "additive/spectral_bloom", 23, 40, 200, 80 }, { "additive/brilliance", 0, 6, 120, 12 },
        { "additive/brilliance", 11, 6, 120, 70 },     { "additive/formant_peaks", 0, 19, 64, 22 },
        { "additive/formant_peaks", 11, 20, 64, 30 },
    };
    for (const Peak& p : kPeaks) {
        const Spectrum s = frame(p.id, p.frame);
        int loudest = p.from;
        // The comparison is strict, so of two equally loud harmonics the lower one is reported.
        for (int k = p.from; k <= p.to; ++k)
            if (level(s, k) > level(s, loudest))
                loudest = k;
        EXPECT_EQ(loudest, p.centre) << p.id << " frame " << p.frame;
    }
}
