/*
 * Tests the building blocks of the wave generators first, then the analog, PWM and digital
 * recipes, against values worked out from closed formulas. The family tests run a generator
 * through frame(), which hands it both the frame index j and the position j / (frames - 1), and
 * read the Spectrum before any normalisation, so absolute levels count. Sine parts sit in im and
 * cosine parts in re; a partial in sine phase therefore has re = 0. Exact comparisons are for
 * frames that must equal a plain series or another frame bit for bit, while tolerances leave room
 * for rounding, sampling and the cut at the highest harmonic.
 */
#include "dsp/waves/WaveBlocks.h"

#include "tests/dsp/waves/WaveTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orrery::dsp::detail;
using namespace orrery::test;

// ---- building blocks ----

TEST(WaveBlocks, ClassicSeriesHaveTheirShapes)
{
    Spectrum saw;
    sawPartials(saw, 1.0, 0.0);
    auto x = cycle(saw);
    EXPECT_NEAR(x[512], -0.5f, 0.01f); // ramp from -1 to +1, jump at t = 0
    EXPECT_NEAR(x[1536], 0.5f, 0.01f);
    Spectrum shifted;
    sawPartials(shifted, 1.0, 0.5);
    x = cycle(shifted);
    EXPECT_NEAR(x[512], 0.5f, 0.01f); // the jump moved to t = 0.5
    EXPECT_NEAR(x[1536], -0.5f, 0.01f);

    // A pulse of width 0.5 is a square, so the two series must agree in re and im alike, at the
    // same level of 0.8.
    Spectrum pulse, square;
    pulsePartials(pulse, 0.5, 0.8);
    squarePartials(square, 0.8);
    EXPECT_LT(maxDifference(pulse, square), 1e-12);

    Spectrum tri;
    trianglePartials(tri, 1.0);
    x = cycle(tri);
    EXPECT_NEAR(x[0], 0.0f, 1e-3f);
    // The peak is where the cut series errs most: level 0 stops at harmonic 512, and the missing
    // odd terms 8 / (pi^2 k^2) add up to about 0.0008, inside the tolerance of 0.002.
    EXPECT_NEAR(x[512], 1.0f, 2e-3f);
    EXPECT_NEAR(x[1536], -1.0f, 2e-3f);
}

TEST(WaveBlocks, RollOffWeights)
{
    struct Case { void (*rollOff)(Spectrum&, double); int k; double corner; double weight; };
    // With r = k / corner the weights are 1 / sqrt(1 + r^2) for one pole, 1 / sqrt(1 + r^4) for
    // two (r = 2 gives 1 / sqrt(17)), and 1 / ((1 - r^2)^2 + r^2 / 16) for the resonant filter.
    // The last one peaks near 16 at the corner and tends to 1 far below it, which the corner of
    // 1e9 shows.
    const Case kCases[] = {
        { &onePoleRollOff, 10, 10.0, 1.0 / std::sqrt(2.0) },
        { &twoPoleRollOff, 20, 10.0, 1.0 / std::sqrt(17.0) },
        { &resonantRollOff, 80, 80.0, 16.0 },
        { &resonantRollOff, 1, 1e9, 1.0 },
    };
    for (const Case& c : kCases) {
        Spectrum s;
        s.re[static_cast<std::size_t>(c.k)] = 1.0;
        // Unequal re and im of opposite sign show that the weight is a plain real factor: both
        // parts scale alike and the phase stays.
        s.im[static_cast<std::size_t>(c.k)] = -2.0;
        c.rollOff(s, c.corner);
        EXPECT_NEAR(s.re[static_cast<std::size_t>(c.k)], c.weight, 1e-9);
        EXPECT_NEAR(s.im[static_cast<std::size_t>(c.k)], -2.0 * c.weight, 1e-9);
    }
}

TEST(WaveBlocks, PhaseFunctions)
{
    EXPECT_EQ(triangleShape(0.0), 0.0);
    EXPECT_EQ(triangleShape(0.25), 1.0);
    EXPECT_EQ(triangleShape(0.75), -1.0);
    EXPECT_EQ(triangleShape(-0.25), -1.0);
    // Halves round away from zero on both sides, unlike rounding to even, which would give 2 and
    // -2 here.
    EXPECT_EQ(nearest(2.5), 3.0);
    EXPECT_EQ(nearest(-2.5), -3.0);
    // Negative phases wrap upwards into 0 to 1 rather than keeping their sign.
    EXPECT_EQ(frac(-0.25), 0.75);
    EXPECT_EQ(smoothstep(0.5), 0.5);
}

TEST(WaveBlocks, HashIsFixedAndSaltSeparatesUses)
{
    // Reference values of the integer hash, worked out by hand from its definition.
    std::uint32_t x = 7u ^ (3u * 0x85EBCA77u) ^ 11u;
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    // The upper 24 bits become a fraction of 2^24, which a double holds exactly. The largest
    // result is (2^24 - 1) / 2^24, so 1.0 is out of reach.
    EXPECT_EQ(hashValue(7, 3, 11), (x >> 8) / 16777216.0);
    EXPECT_EQ(hashValue(7, 3, 11), hashValue(7, 3, 11));
    EXPECT_NE(hashValue(7, 3, 11), hashValue(7, 3, 12));
    for (std::uint32_t n = 0; n < 1000; ++n) {
        const double h = hashValue(0x9E3779B1u, n, 5);
        ASSERT_GE(h, 0.0);
        ASSERT_LT(h, 1.0);
    }
}

TEST(WaveBlocks, SeedMorphReachesEachSeedSetAtItsBorder)
{
    EXPECT_EQ(SeedMorph(4, 0.0)(9, 11), hashValue(0, 9, 11));
    // Position 1 must give seed set 4 itself, with no blend left over. The seed of set i is i *
    // 0x9E3779B1 in 32-bit arithmetic that wraps, hence the unsigned factor.
    EXPECT_EQ(SeedMorph(4, 1.0)(9, 11), hashValue(4u * 0x9E3779B1u, 9, 11));
    EXPECT_EQ(SeedMorph(4, 0.5)(9, 11), hashValue(2u * 0x9E3779B1u, 9, 11));
    // 0.125 * 4 segments = 0.5, and smoothstep(0.5) is 0.5 again, so both neighbouring seed sets
    // weigh the same.
    const double mid = SeedMorph(4, 0.125)(9, 11); // halfway through segment 0: e = 0.5
    EXPECT_NEAR(mid, 0.5 * (hashValue(0, 9, 11) + hashValue(0x9E3779B1u, 9, 11)), 1e-15);
}

TEST(WaveBlocks, SampledConstantIsSilent)
{
    Spectrum s;
    // A value left on harmonic 4 beforehand shows that fromTime replaces old content instead of
    // adding to it. The constant itself can only land on harmonic 0, which largestWhere does not
    // look at.
    s.im[4] = 1.0;
    s.fromTime([](double) { return -0.3; });
    EXPECT_EQ(largestWhere(s, [](int) { return true; }), 0.0);
}

// ---- Analog ----

TEST(AnalogWaves, SineStartsPureAndDrivesOddSineHarmonics)
{
    const Spectrum first = frame("analog/sine", 0);
    EXPECT_EQ(first.im[1], 1.0);
    EXPECT_EQ(largestWhere(first, [](int k) { return k > 1; }), 0.0);
    for (int j = 1; j < 8; ++j) {
        const Spectrum s = frame("analog/sine", j);
        // A drive curve that is symmetric about zero makes odd harmonics only; any offset in it
        // would show up here as even ones.
        EXPECT_LT(largestWhere(s, isEven), 1e-12) << j;
        double re = 0.0;
        for (double v : s.re)
            re = std::max(re, std::fabs(v));
        // No cosine part may appear, so every partial stays in sine phase and keeps its alignment
        // from frame to frame.
        EXPECT_LT(re, 1e-12) << j;
        EXPECT_GT(level(s, 3), 1e-4) << j;
    }
}

TEST(AnalogWaves, DarkenedShapesStartUnfilteredAndRollOffFromFrameOne)
{
    Spectrum saw, square, tri;
    sawPartials(saw, 1.0, 0.0);
    squarePartials(square, 1.0);
    trianglePartials(tri, 1.0);
    EXPECT_EQ(maxDifference(frame("analog/saw", 0), saw), 0.0);
    EXPECT_EQ(maxDifference(frame("analog/square", 0), square), 0.0);
    EXPECT_EQ(maxDifference(frame("analog/triangle", 0), tri), 0.0);
    // The square and the triangle are probed at odd harmonics, 401 and 101, because their even
    // ones are zero and a strict "less than" could not hold there.
    EXPECT_LT(level(frame("analog/saw", 1), 400), 0.6 * level(saw, 400));
    EXPECT_LT(level(frame("analog/square", 1), 401), 0.6 * level(square, 401));
    EXPECT_LT(level(frame("analog/triangle", 1), 101), 0.5 * level(tri, 101));

    // The resonant sweeps filter every frame, frame 0 included, with a boost of 16 at the corner.
    EXPECT_NEAR(level(frame("analog/reso_saw", 0), 80), 16.0 * level(saw, 80), 1e-12);
    const double y = 79.0 / 80.0;
    // The square has no harmonic 80, so its neighbour 79 is read, just below the corner. With y =
    // 79/80 the weight is 1 / (0.000617 + 0.060947), about 16.24, slightly more than the 16 at the
    // corner itself.
    EXPECT_NEAR(level(frame("analog/reso_square", 0), 79), level(square, 79) / ((1 - y * y) * (1 - y * y) + y * y / 16.0), 1e-9);
}

TEST(AnalogWaves, EndpointsOfTheMorphs)
{
    EXPECT_EQ(largestWhere(lastFrame("analog/saw_square"), isEven), 0.0);
    const Spectrum sineTri = lastFrame("analog/sine_tri");
    // 8 / pi^2, about 0.81, is the fundamental of a triangle with peaks at -1 and +1, so the morph
    // has to end at the triangle's own level and not at the sine's 1.0.
    EXPECT_NEAR(sineTri.im[1], 8.0 / (M_PI * M_PI), 1e-15);

    // The trapezoid's last frame is the plain triangle (sampled, so equal to the series to
    // within the tiny fold-back of harmonics above 4096).
    Spectrum tri;
    trianglePartials(tri, 1.0);
    EXPECT_LT(maxDifference(lastFrame("analog/trapezoid"), tri), 1e-6);

    // At pos = 0 the seven supersaw voices coincide: one saw of level 1.52.
    Spectrum saw152;
    sawPartials(saw152, 1.52, 0.0);
    EXPECT_LT(maxDifference(frame("analog/supersaw", 0), saw152), 1e-12);
}

TEST(AnalogWaves, DriftKeepsEvenHarmonicsOfTheSquareSmall)
{
    for (int j : { 0, 7, 15 }) {
        const Spectrum s = frame("analog/drift_square", j);
        // 4 / (pi k) is what an odd harmonic k has in a square between -1 and +1. Each even
        // harmonic up to 64 may reach 4.6 % of that: at k = 2 the bound is 0.046 * 0.637, about
        // 0.029.
        for (int k = 2; k <= 64; k += 2)
            ASSERT_LE(level(s, k), 0.046 * 4.0 / (M_PI * k) + 1e-12) << j << " " << k;
        EXPECT_GT(level(s, 1), 1.0);
    }
    // The first and last frame must differ, or the drift would not move at all.
    EXPECT_GT(maxDifference(frame("analog/drift_saw", 0), frame("analog/drift_saw", 15)), 1e-3);
}

// ---- PWM ----

TEST(PwmWaves, SymmetricFramesHaveNoEvenHarmonics)
{
    EXPECT_LT(largestWhere(frame("pwm/soft_pwm", 0), isEven), 1e-12);
    EXPECT_LT(largestWhere(lastFrame("pwm/saw_pwm"), isEven), 1e-12);
    // Pulses at t = 0 and t = 0.5 repeat every half period: only even harmonics remain.
    EXPECT_LT(largestWhere(lastFrame("pwm/double_pulse"), [](int k) { return k % 2 == 1; }), 1e-9);
    // Without this check an empty spectrum would pass the line above.
    EXPECT_GT(largestWhere(lastFrame("pwm/double_pulse"), isEven), 0.1);
}

TEST(PwmWaves, SineWidthAndStackedPulse)
{
    const Spectrum sine = frame("pwm/sine_width", 0);
    EXPECT_NEAR(sine.im[1], 1.0, 1e-12);
    EXPECT_LT(largestWhere(sine, [](int k) { return k > 1; }), 1e-12);

    // Odd harmonics come from the first pulse alone.
    const Spectrum stacked = frame("pwm/stacked", 5);
    Spectrum first;
    // Frame 5 of 16 stands at position 1/3, so the first pulse is 0.5 - 0.1167 = 0.3833 wide.
    pulsePartials(first, 0.5 - 0.35 * (5.0 / 15.0), 0.7);
    for (int k = 1; k < 512; k += 2)
        ASSERT_EQ(stacked.im[static_cast<std::size_t>(k)], first.im[static_cast<std::size_t>(k)]) << k;
    // The second pulse shows only on even harmonics, and harmonic 2 proves that it is there.
    EXPECT_GT(std::fabs(stacked.im[2] - first.im[2]), 0.01);
}

// ---- Digital ----

TEST(DigitalWaves, StepScanStaysBelowHarmonic97)
{
    for (int j = 0; j < 24; ++j)
        ASSERT_EQ(largestWhere(frame("digital/ppg_scan", j), [](int k) { return k >= 97; }), 0.0) << j;
    const Spectrum first = frame("digital/ppg_scan", 0);
    // The level follows sin(0.05 pi n)^2 / sqrt(n): n = 5 gives 0.5 / sqrt(5), about 0.224, while
    // n = 40 is a full turn of the sine and must vanish.
    for (int n : { 1, 5, 13, 40 }) {
        const double v = std::sin(0.05 * M_PI * n);
        EXPECT_NEAR(level(first, n), v * v / std::sqrt(n), 1e-12) << n;
    }
    // Frame 15: group 1, period 8: the full 1/n only at 1, 9, 17, ...
    const Spectrum sparse = frame("digital/ppg_scan", 15);
    EXPECT_NEAR(level(sparse, 9), 1.0 / 9.0, 1e-12);
    // Harmonic 10 lies between the full ones at 9 and 17 and keeps 15 % of its 1/n.
    EXPECT_NEAR(level(sparse, 10), 0.15 / 10.0, 1e-12);
}

TEST(DigitalWaves, FrameIndexDrivenRepeats)
{
    struct Same { const char* id; int a; int b; };
    // These pairs stand at different positions yet must match exactly, which holds only if the
    // generators choose by j and ignore pos. Changing a frame count must not turn such a choice
    // into one by position.
    const Same kSame[] = { { "digital/bitwise", 3, 7 },      { "digital/bitwise", 11, 15 },
                           { "digital/chip_console", 0, 2 }, { "digital/chip_console", 9, 11 },
                           { "digital/bit_rotation", 0, 12 }, { "digital/bit_rotation", 3, 15 },
                           { "digital/vector_scan", 0, 23 } };
    for (const Same& s : kSame)
        EXPECT_EQ(maxDifference(frame(s.id, s.a), frame(s.id, s.b)), 0.0) << s.id << " " << s.a << " " << s.b;
    EXPECT_GT(maxDifference(frame("digital/chip_console", 2), frame("digital/chip_console", 3)), 0.01);

    Spectrum saw;
    sawPartials(saw, 1.0, 0.0);
    EXPECT_EQ(maxDifference(frame("digital/vector_scan", 0), saw), 0.0);

    // Frame 15 of the console rounds the triangle to -1, 0 and +1: a three-level staircase.
    Spectrum stairs;
    // The triangle rises as 4t from t = 0, so it reaches 0.5 at t = 0.125 and steps from 0 to 1
    // there, because nearest() rounds halves away from zero.
    stairs.fromTime([](double t) { return nearest(triangleShape(t)); });
    EXPECT_EQ(maxDifference(frame("digital/chip_console", 15), stairs), 0.0);
}

TEST(DigitalWaves, HarmonicSweepsLandOnTheirHarmonics)
{
    const Spectrum ladder = lastFrame("digital/harmonic_ladder");
    EXPECT_NEAR(ladder.im[1], 0.35, 1e-15);
    EXPECT_NEAR(ladder.im[32], 1.0, 1e-15);
    EXPECT_EQ(largestWhere(ladder, [](int k) { return k != 1 && k != 32; }), 0.0);

    EXPECT_EQ(largestWhere(frame("digital/odd_even", 0), isEven), 0.0);
    // The fundamental is exempt: it stays in the even-only frame to hold the pitch, which would
    // otherwise jump an octave.
    EXPECT_EQ(largestWhere(lastFrame("digital/odd_even"), [](int k) { return k % 2 == 1 && k > 1; }), 0.0);

    const Spectrum shift0 = frame("digital/spectral_shift", 0);
    // Harmonic 1 carries a fixed 0.5 plus the first of 64 saw partials with levels 2 / (pi k).
    EXPECT_NEAR(shift0.im[1], 0.5 + 2.0 / M_PI, 1e-12);
    EXPECT_NEAR(shift0.im[64], 2.0 / (64 * M_PI), 1e-15);
    EXPECT_EQ(level(shift0, 65), 0.0);
    const Spectrum shift1 = lastFrame("digital/spectral_shift");
    // At the last frame the partials have moved up by 24 while keeping their levels: partial 1
    // lands on 25 and partial 64 on 88. Harmonics 2 to 24 are left empty.
    EXPECT_NEAR(shift1.im[25], 2.0 / M_PI, 1e-12);
    EXPECT_NEAR(shift1.im[88], 2.0 / (64 * M_PI), 1e-15);
    EXPECT_EQ(largestWhere(shift1, [](int k) { return (k > 1 && k < 25) || k > 88; }), 0.0);

    EXPECT_EQ(largestWhere(frame("digital/fractal_sine", 0), [](int k) { return k % 3 == 0; }), 0.0);
    EXPECT_GT(largestWhere(lastFrame("digital/fractal_sine"), [](int k) { return k % 3 == 0; }), 0.1);
}
