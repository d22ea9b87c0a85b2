#include "dsp/waves/WaveBlocks.h"

#include "tests/dsp/waves/WaveTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orrery::dsp::detail;
using namespace orrery::test;

TEST(EdmWaves, HollowSquareCombKeepsMultiplesOfItsSpacing)
{
    struct Case { int frame; int spacing; };
    const Case kCases[] = { { 0, 3 }, { 3, 4 }, { 8, 6 }, { 15, 9 } };
    for (const Case& c : kCases) {
        const Spectrum s = frame("edm/hollow_square", c.frame);
        for (int k = 1; k < 512; k += 2) {
            const double full = 4.0 / (M_PI * k);
            const double want = k == 1 || k % c.spacing == 0 ? full : 0.25 * full;
            ASSERT_NEAR(level(s, k), want, 1e-15) << "frame " << c.frame << " k " << k;
        }
        EXPECT_EQ(largestWhere(s, isEven), 0.0);
    }
}

// Both talking basses return to where they started: row "o" at both ends, and the sine-driven
// yoy is symmetric about the middle of the table.
TEST(EdmWaves, FormantBassesComeBackToTheirFirstVowel)
{
    EXPECT_LT(maxDifference(frame("edm/talking_bass", 0), lastFrame("edm/talking_bass")), 1e-12);
    EXPECT_GT(maxDifference(frame("edm/talking_bass", 0), frame("edm/talking_bass", 5)), 0.01);
    for (int j = 0; j < 24; ++j) {
        ASSERT_EQ(harmonicsAbove(frame("edm/talking_bass", j)).back(), 145) << j;
        ASSERT_EQ(harmonicsAbove(frame("edm/dubstep_yoy", j)).back(), 138) << j;
        EXPECT_LT(maxDifference(frame("edm/dubstep_yoy", j), frame("edm/dubstep_yoy", 23 - j)), 1e-12) << j;
    }
    // Yoy: odd harmonics positive, even ones at 0.6 of their formant weight.
    const Spectrum yoy = frame("edm/dubstep_yoy", 0);
    EXPECT_GT(yoy.im[3], 0.0);
    EXPECT_EQ(yoy.re[3], 0.0);
}

// The neuro bass's outer depth vanishes at both ends: tanh(2 sin 2 pi t) there, and the inner
// depth keeps rising, so the middle of the table is not symmetric.
TEST(EdmWaves, NeuroEndsOnTheDrivenSine)
{
    Spectrum driven;
    driven.fromTime([](double t) { return std::tanh(2.0 * std::sin(2.0 * M_PI * t)); });
    EXPECT_LT(maxDifference(frame("edm/neuro", 0), driven), 1e-9);
    EXPECT_LT(maxDifference(lastFrame("edm/neuro"), driven), 1e-9);
    EXPECT_GT(maxDifference(frame("edm/neuro", 6), frame("edm/neuro", 17)), 1e-3);
}

// Unfolded shapes where the fold gain keeps the wave inside +-1.
TEST(EdmWaves, FoldsAtLowGainAreTheUnfoldedShapes)
{
    // Fresh growl frame 0: the fold is the identity on sin(2 pi t + 0.5 sin 4 pi t).
    Spectrum fm;
    for (int n = -40; n <= 40; ++n) {
        const int h = 1 + 2 * n;
        double j = std::cyl_bessel_j(std::abs(n), 0.5);
        if (n < 0 && n % 2 != 0)
            j = -j;
        if (h > 0)
            fm.im[static_cast<std::size_t>(h)] += j;
        else
            fm.im[static_cast<std::size_t>(-h)] -= j;
    }
    EXPECT_LT(maxDifference(frame("edm/fresh_growl", 0), fm), 1e-9);

    // Electro fold frame 0 is a ramp of level 0.9 and riddim frame 0 a square of level 0.9
    // (sampled, so equal to the series up to the fold-back of harmonics above 4096).
    Spectrum ramp, square;
    sawPartials(ramp, 0.9, 0.0);
    squarePartials(square, 0.9);
    EXPECT_LT(maxDifference(frame("edm/electro_fold", 0), ramp), 1e-3);
    EXPECT_LT(maxDifference(frame("edm/riddim_square", 0), square), 1e-3);
}

TEST(EdmWaves, MovingBoostsAndResonances)
{
    Spectrum saw;
    sawPartials(saw, 1.0, 0.0);
    // Laser lead: a boost of 6 at harmonic 6c, of half-width 2b.
    EXPECT_NEAR(level(frame("edm/laser_lead", 0), 6) / level(saw, 6), 6.0, 1e-12);
    const Spectrum laser = lastFrame("edm/laser_lead");
    EXPECT_NEAR(level(laser, 90) / level(saw, 90), 6.0, 1e-12);
    EXPECT_NEAR(level(laser, 110) / level(saw, 110), 1.0 + 5.0 * std::exp(-1.0), 1e-12);

    // Wobble frame 0: the Q = 5 peak at harmonic 1.2 lifts harmonic 1 by about 2.87, and the
    // low-pass falls as 1/k^2 above it. On odd harmonics the saw (-1.4 / pi k) and the square
    // (+2 / pi k) meet with opposite signs.
    const Spectrum wobble = frame("edm/wobble", 0);
    const double raw1 = 0.6 / M_PI;
    EXPECT_NEAR(level(wobble, 1) / raw1, 2.87, 0.01);
    const double y2 = 2.0 / 1.2; // harmonic 2, saw only
    EXPECT_NEAR(level(wobble, 2) / (1.4 / (2.0 * M_PI)), 1.0 / std::hypot(1.0 - y2 * y2, y2 / 5.0), 1e-12);
    const double raw101 = 0.6 / (M_PI * 101);
    EXPECT_NEAR(level(wobble, 101) / raw101, 1.44 / (101.0 * 101.0), 1e-6);

    // Detuned motion at frame 0: three coinciding saws, one of level 1.45, under the fixed roll-off.
    Spectrum stack;
    sawPartials(stack, 1.45, 0.0);
    twoPoleRollOff(stack, 60.0);
    EXPECT_LT(maxDifference(frame("edm/detuned_motion", 0), stack), 1e-12);
}

// The trance pluck's five saws never move; only the roll-off closes.
TEST(EdmWaves, TrancePluckOnlyClosesItsRollOff)
{
    const Spectrum first = frame("edm/trance_pluck", 0);
    for (int j : { 5, 15 }) {
        const Spectrum s = frame("edm/trance_pluck", j);
        const double c0 = 200.0, cj = 200.0 * std::pow(0.015, j / 15.0);
        for (int k : { 1, 3, 10, 40 }) {
            const double g0 = 1.0 / std::sqrt(1.0 + std::pow(k / c0, 4));
            const double gj = 1.0 / std::sqrt(1.0 + std::pow(k / cj, 4));
            EXPECT_NEAR(s.re[static_cast<std::size_t>(k)] / gj, first.re[static_cast<std::size_t>(k)] / g0, 1e-9) << j << " " << k;
            EXPECT_NEAR(s.im[static_cast<std::size_t>(k)] / gj, first.im[static_cast<std::size_t>(k)] / g0, 1e-9) << j << " " << k;
        }
    }
}

// The fourth stack sits on harmonic 8 for frames 0 to 7 and on 7 for frames 8 to 15.
TEST(EdmWaves, FutureChordMovesItsFourthStack)
{
    const auto roll = [](int k, int j) { return 1.0 / std::sqrt(1.0 + std::pow(k / (40.0 * std::pow(2.0, 2.0 * j / 15.0)), 2)); };
    EXPECT_NEAR(level(frame("edm/future_chord", 0), 8), 2.0 / (2.0 * M_PI) * roll(8, 0), 1e-12);
    EXPECT_EQ(level(frame("edm/future_chord", 7), 7), 0.0);
    EXPECT_GT(level(frame("edm/future_chord", 7), 8), 1.01 * 2.0 / (2.0 * M_PI) * roll(8, 7));
    EXPECT_NEAR(level(frame("edm/future_chord", 8), 7), 1.4 * (8.0 / 15.0) / M_PI * roll(7, 8), 1e-12);
    EXPECT_NEAR(level(frame("edm/future_chord", 8), 8), 2.0 / (2.0 * M_PI) * roll(8, 8), 1e-12);
    EXPECT_EQ(level(frame("edm/future_chord", 0), 7), 0.0);
}

// Rave stack: the odd harmonics are the saw and the shifted inverted saw alone; the octave saw
// only touches even ones.
TEST(EdmWaves, RaveStackOctaveSawLandsOnEvenHarmonics)
{
    const int j = 6;
    const double d = 0.1 + 0.35 * j / 15.0;
    Spectrum pair;
    sawPartials(pair, 1.0, 0.0);
    sawPartials(pair, -0.8, d);
    const Spectrum s = frame("edm/rave_stack", j);
    for (int k = 1; k < 512; k += 2) {
        ASSERT_EQ(s.re[static_cast<std::size_t>(k)], pair.re[static_cast<std::size_t>(k)]) << k;
        ASSERT_EQ(s.im[static_cast<std::size_t>(k)], pair.im[static_cast<std::size_t>(k)]) << k;
    }
    for (int m : { 1, 7, 100 }) {
        const std::size_t k = static_cast<std::size_t>(2 * m);
        const double phase = 2.0 * M_PI * m * (d / 2.0);
        EXPECT_NEAR(s.re[k] - pair.re[k], -std::sin(phase) / (M_PI * m), 1e-12) << m;
        EXPECT_NEAR(s.im[k] - pair.im[k], -std::cos(phase) / (M_PI * m), 1e-12) << m;
    }
}
