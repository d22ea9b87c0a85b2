/*
 * Pins the hybrid waves to values worked out from their formulas. The tests fetch spectra by id
 * through frame() and lastFrame(), then read the sine part im, the cosine part re, or the combined
 * level and phase of a harmonic. Seeded waves are checked by calling hashValue with the arguments
 * the generator has to use, so a changed seed, draw index or argument order fails here. One test
 * calls a generator directly, to vary the frame index without the position.
 */
#include "dsp/waves/WaveBlocks.h"

#include "tests/dsp/waves/WaveTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orrery::dsp::detail;
using namespace orrery::test;

namespace {

// Set m of a seeded wave passes m * kStep as the first hash argument, so set 0 passes 0. The
// product is unsigned and wraps modulo 2^32, already at 2 * kStep.
constexpr std::uint32_t kStep = 0x9E3779B1u;

} // namespace

// Harmonics 6 and 16 fade out completely by the last frame while 1 and 2 hold their levels. The
// exact comparisons demand that the fade leaves frame 0 unscaled to the last bit.
TEST(HybridWaves, KalimbaTineLosesItsOvertones)
{
    const Spectrum first = frame("hybrid/kalimba_tine", 0);
    EXPECT_EQ(harmonicsAbove(first), (std::vector<int> { 1, 2, 6, 16 }));
    EXPECT_EQ(first.im[1], 1.0);
    EXPECT_EQ(first.im[2], 0.08);
    EXPECT_EQ(first.im[6], 0.4);
    EXPECT_EQ(first.im[16], 0.2);
    const Spectrum last = lastFrame("hybrid/kalimba_tine");
    EXPECT_EQ(harmonicsAbove(last), (std::vector<int> { 1, 2 }));
    EXPECT_EQ(last.im[1], 1.0);
    EXPECT_EQ(last.im[2], 0.08);
}

// Seeded partial sets: only the table's harmonics, frame 0 from seed set 0 alone and the last
// frame from the last set alone.
TEST(HybridWaves, SeededPartialSetsUseTheirEndSets)
{
    const std::vector<int> shimmer { 1, 3, 7, 11, 17, 19, 26, 33, 41, 53, 67 };
    const std::vector<int> pad { 1, 2, 3, 4, 6, 8, 12, 16, 24 };
    for (int j = 0; j < 12; ++j) {
        ASSERT_EQ(harmonicsAbove(frame("hybrid/metallic_shimmer", j)), shimmer) << j;
        ASSERT_EQ(harmonicsAbove(frame("hybrid/celestial_pad", j)), pad) << j;
    }
    for (int u : { 3, 26, 67 }) {
        const auto n = static_cast<std::uint32_t>(u);
        EXPECT_NEAR(level(frame("hybrid/metallic_shimmer", 0), u), (0.3 + 0.7 * hashValue(0, n, 201)) / std::sqrt(u), 1e-15);
        // The multiplier is the index of the last set: 3 here, 4 for the pad below. Adding a set
        // to either wave moves its last frame to a new multiplier.
        EXPECT_NEAR(level(lastFrame("hybrid/metallic_shimmer"), u), (0.3 + 0.7 * hashValue(3 * kStep, n, 201)) / std::sqrt(u), 1e-15);
        // Phases come from the harmonic number, not the hash. remainder() brings 0.9 u into
        // -pi..pi: harmonic 26 gives 23.4 - 8 pi = -1.733.
        EXPECT_NEAR(phaseOf(frame("hybrid/metallic_shimmer", 4), u), std::remainder(0.9 * u, 2 * M_PI), 1e-12);
    }
    for (int x : { 1, 6, 24 }) {
        const auto n = static_cast<std::uint32_t>(x);
        EXPECT_NEAR(level(frame("hybrid/celestial_pad", 0), x), (0.4 + 0.6 * hashValue(0, n, 231)) / std::sqrt(x), 1e-15);
        EXPECT_NEAR(level(lastFrame("hybrid/celestial_pad"), x), (0.4 + 0.6 * hashValue(4 * kStep, n, 231)) / std::sqrt(x), 1e-15);
    }
}

// Twelve seeded harmonics, the same on every frame; two of them land on 98 and add.
TEST(HybridWaves, IceCrystalsHarmonicsComeFromTheHash)
{
    const std::vector<int> expected { 1, 15, 28, 29, 30, 34, 39, 60, 80, 98, 102, 105 };
    for (int j = 0; j < 12; ++j)
        ASSERT_EQ(harmonicsAbove(frame("hybrid/ice_crystals", j)), expected) << j;
    // Listed by draw number. Draws 4 and 6 both give 98, so twelve draws fill eleven harmonics,
    // and the fixed fundamental makes the twelfth entry of the expected set.
    const int kHarmonicOf[12] = { 105, 15, 39, 29, 98, 60, 98, 80, 28, 34, 102, 30 };
    for (std::uint32_t n = 0; n < 12; ++n)
        EXPECT_EQ(12 + static_cast<int>(100.0 * hashValue(n * kStep, 0, 251)), kHarmonicOf[n]) << n;
    const Spectrum first = frame("hybrid/ice_crystals", 0);
    // Levels use the draw number as the second hash argument, whereas the harmonic choice above
    // uses it in the first. The plain sum holds because both partials on 98 share a phase at frame
    // 0.
    const double both = 0.4 * (0.2 + 0.8 * hashValue(0, 4, 252)) + 0.4 * (0.2 + 0.8 * hashValue(0, 6, 252));
    EXPECT_NEAR(level(first, 98), both, 1e-15);
    EXPECT_EQ(first.im[1], 0.5);
}

// Plucked and struck strings: the pluck point empties every 5th (guitar) and every 20th (harp)
// harmonic; the piano's every 7th keeps only its floor.
TEST(HybridWaves, PluckPointsNotchTheirHarmonics)
{
    for (int j : { 0, 7 }) {
        const Spectrum guitar = frame("hybrid/guitar_pluck", j);
        const Spectrum harp = frame("hybrid/harp_spectrum", j);
        // The notch is a sine at a multiple of pi, which floating point leaves as a tiny residue,
        // so the bound is 1e-15 and not 0.
        EXPECT_LT(largestWhere(guitar, [](int k) { return k % 5 == 0; }), 1e-15) << j;
        EXPECT_LT(largestWhere(harp, [](int k) { return k % 20 == 0; }), 1e-15) << j;
        EXPECT_EQ(harmonicsAbove(guitar, 1e-15).back(), 128) << j;
        EXPECT_EQ(harmonicsAbove(harp, 1e-15).back(), 64) << j;
    }
    // No damping at frame 0 but the piano's exp(-0.01 k).
    EXPECT_NEAR(level(frame("hybrid/guitar_pluck", 0), 1), std::sin(0.2 * M_PI), 1e-15);
    // The harp's comb is |sin(0.45 pi k)| / k^1.6: harmonic 3 gives 0.891 / 5.80 = 0.154, and k =
    // 20 gives sin(9 pi), a notch.
    EXPECT_NEAR(level(frame("hybrid/harp_spectrum", 0), 3), std::fabs(std::sin(1.35 * M_PI)) / std::pow(3.0, 1.6), 1e-15);
    const Spectrum piano = frame("hybrid/piano_spectrum", 0);
    EXPECT_NEAR(level(piano, 7), 0.05 / std::pow(7.0, 1.1) * std::exp(-0.07), 1e-12);
    EXPECT_NEAR(level(piano, 14), 0.05 / std::pow(14.0, 1.1) * std::exp(-0.14), 1e-12);
    EXPECT_EQ(harmonicsAbove(piano).back(), 96);
}

TEST(HybridWaves, WoodwindMorphEndsOnItsSpectra)
{
    const Spectrum first = frame("hybrid/woodwind_morph", 0);
    const Spectrum last = lastFrame("hybrid/woodwind_morph");
    for (int k = 1; k <= 40; ++k) {
        // Odd harmonics start at 1/k and even ones at 0.06/k. By the last frame harmonic 3 has
        // dropped from 0.333 to 0.0167.
        ASSERT_NEAR(first.im[static_cast<std::size_t>(k)], (k % 2 == 1 ? 1.0 : 0.06) / k, 1e-15) << k;
        ASSERT_NEAR(last.im[static_cast<std::size_t>(k)], k == 1 ? 1.0 : k == 2 ? 0.25 : 0.05 / k, 1e-15) << k;
    }
    for (int j = 0; j < 12; ++j)
        ASSERT_EQ(harmonicsAbove(frame("hybrid/woodwind_morph", j)).back(), 40) << j;
    // Frames 5 and 6 sit either side of the reed spectrum with its bump at harmonic 6.
    for (int j : { 5, 6 }) {
        const Spectrum s = frame("hybrid/woodwind_morph", j);
        // Harmonics 4 and 8 are even like 6, so the contrast between odd and even levels cannot
        // stand in for the bump.
        EXPECT_GT(level(s, 6), level(s, 4)) << j;
        EXPECT_GT(level(s, 6), level(s, 8)) << j;
    }
}

// The particle fold draws its 64 random offsets from the frame index, not from the position.
TEST(HybridWaves, ParticleFoldDrawsNewStepsPerFrame)
{
    const WaveDef& d = def("hybrid/particle_fold");
    Spectrum a, b, again;
    // Holding the position at 0.4 leaves the frame index as the one thing that differs. The repeat
    // of index 3 after index 4 must match exactly, so no random state may carry over between
    // calls.
    d.generator(3, 0.4, a);
    d.generator(4, 0.4, b);
    d.generator(3, 0.4, again);
    EXPECT_GT(maxDifference(a, b), 1e-4);
    EXPECT_EQ(maxDifference(a, again), 0.0);
}

TEST(HybridWaves, LiquidMorphStartsAndEndsAsASine)
{
    for (const Spectrum& s : { frame("hybrid/liquid_morph", 0), lastFrame("hybrid/liquid_morph") }) {
        EXPECT_NEAR(s.im[1], 1.0, 1e-12);
        EXPECT_LT(largestWhere(s, [](int k) { return k > 1; }), 1e-12);
    }
    // Without this check a plain sine on every frame would pass the test.
    EXPECT_GT(largestWhere(frame("hybrid/liquid_morph", 5), [](int k) { return k > 1; }), 0.1);
}
