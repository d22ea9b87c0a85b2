/*
 * Checks the noise waves as fixed, repeatable spectra, although they are built from random draws.
 * Some tests recompute levels and phases from hashValue, others measure statistics over many
 * harmonics or over a rendered cycle. The exact tests depend on the seeds and on the order of the
 * hash arguments; the statistical ones leave room for the spread of the draws and catch a wrong
 * tilt, band position or repeated frame.
 */
#include "dsp/waves/WaveBlocks.h"

#include "tests/dsp/waves/WaveTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

using namespace orrery::dsp::detail;
using namespace orrery::test;

namespace {

// Both ends are included, so range(48, 512) has 465 entries. last must not be below first - 1: a
// negative count would turn into a huge size in the cast.
std::vector<int> range(int first, int last)
{
    std::vector<int> ks(static_cast<std::size_t>(last - first + 1));
    std::iota(ks.begin(), ks.end(), first);
    return ks;
}

} // namespace

// The kept set of each seeded spectrum is fixed by the hash and the same on all twelve frames.
TEST(NoiseWaves, SeededSpectraKeepTheirHarmonicSets)
{
    struct Kept { const char* id; std::vector<int> harmonics; };
    const Kept kKept[] = {
        { "noise/white_spectrum", range(1, 512) },
        { "noise/pink_spectrum", range(1, 512) },
        { "noise/harmonic_clouds", range(1, 32) },
        { "noise/crystal_noise", range(48, 512) },
        { "noise/dark_noise", range(1, 256) },
        { "noise/hiss_frames", range(16, 512) },
        { "noise/sparse_random", { 3, 5, 7, 9, 11, 12, 13, 18, 24, 25, 32, 33, 34, 39, 45, 50, 53, 60 } },
    };
    for (const Kept& kept : kKept)
        for (int j = 0; j < 12; ++j)
            ASSERT_EQ(harmonicsAbove(frame(kept.id, j)), kept.harmonics) << kept.id << " frame " << j;

    for (int j = 0; j < 12; ++j) {
        const std::vector<int> dust = harmonicsAbove(frame("noise/spectral_dust", j));
        // This has to be an ASSERT, because the next line reads seven elements from the front of
        // the list.
        ASSERT_EQ(dust.size(), 44u) << j;
        EXPECT_EQ(std::vector<int>(dust.begin(), dust.begin() + 7), (std::vector<int> { 19, 26, 30, 38, 74, 94, 100 })) << j;
    }
}

// The first frame uses amplitude set 0 and phase set 0 alone, the last frame sets 5 and 2.
TEST(NoiseWaves, EndFramesUseTheirSeedSetsAlone)
{
    constexpr std::uint32_t kStep = 0x9E3779B1u;
    // Levels are hashed with seed and phases with seed + 1. last is the top of the generator's
    // range and not the highest kept harmonic: sparse_random divides by 64 although its set ends
    // at 60. A negative tilt makes levels rise with k.
    struct Row { const char* id; std::uint32_t seed; int last; double tilt; };
    const Row kRows[] = { { "noise/white_spectrum", 101, 512, 0.0 }, { "noise/sparse_random", 110, 64, 0.5 },
                          { "noise/hiss_frames", 107, 512, -0.3 } };
    for (const Row& row : kRows) {
        const Spectrum first = frame(row.id, 0);
        const Spectrum last = lastFrame(row.id);
        // The first frame's harmonics serve for both ends, which relies on the kept set being the
        // same on all frames.
        for (int k : harmonicsAbove(first)) {
            const auto n = static_cast<std::uint32_t>(k);
            // Starting from the double M_PI keeps the whole product in floating point, with no
            // integer division. Harmonic 60 of 64 gets -56.25 pi.
            const double dispersed = -M_PI * k * k / row.last;
            const double tilt = std::pow(k, -row.tilt);
            ASSERT_NEAR(level(first, k), hashValue(0, n, row.seed) * tilt, 1e-12) << row.id << " " << k;
            ASSERT_NEAR(level(last, k), hashValue(5 * kStep, n, row.seed) * tilt, 1e-12) << row.id << " " << k;
            // Phases are defined modulo 2 pi, so the difference is wrapped and compared with 0.
            // The hash adds a small offset to the dispersed phase: a value of 0.75 shifts it by
            // 0.8 x 0.25 = 0.2 rad.
            ASSERT_NEAR(std::remainder(phaseOf(first, k) - 0.8 * (hashValue(0, n, row.seed + 1) - 0.5) - dispersed, 2 * M_PI), 0.0, 1e-9)
                << row.id << " " << k;
            ASSERT_NEAR(std::remainder(phaseOf(last, k) - 0.8 * (hashValue(2 * kStep, n, row.seed + 1) - 0.5) - dispersed, 2 * M_PI), 0.0, 1e-9)
                << row.id << " " << k;
        }
    }
}

// Tilts: pink and dark fall, hiss rises, white stays flat on average.
TEST(NoiseWaves, TiltsShapeTheAverageLevel)
{
    struct Tilt { const char* id; double exponent; };
    const Tilt kTilts[] = { { "noise/white_spectrum", 0.0 }, { "noise/pink_spectrum", -0.5 }, { "noise/hiss_frames", 0.3 } };
    for (const Tilt& t : kTilts) {
        double low = 0.0, high = 0.0;
        for (int j = 0; j < 12; ++j) {
            // Each band sums 32 harmonics over 12 frames, 384 levels, which evens out the random
            // draws.
            const Spectrum s = frame(t.id, j);
            for (int k = 16; k < 48; ++k)
                low += level(s, k);
            for (int k = 400; k < 432; ++k)
                high += level(s, k);
        }
        // 416 and 32 are the approximate band centres, a ratio of 13. Pink should give 13^-0.5 =
        // 0.277 and hiss 13^0.3 = 2.16.
        const double expected = std::pow(416.0 / 32.0, t.exponent);
        EXPECT_NEAR(high / low, expected, 0.25 * expected) << t.id;
    }
}

// The band's centre climbs from harmonic 4 to 200 over fixed random levels and phases.
TEST(NoiseWaves, BandNoiseMovesItsBandOnly)
{
    const Spectrum first = frame("noise/band_noise", 0);
    for (int j = 0; j < 12; ++j) {
        const Spectrum s = frame("noise/band_noise", j);
        double weight = 0.0, centre = 0.0;
        for (int k = 1; k <= 512; ++k) {
            const double p = level(s, k) * level(s, k);
            weight += p;
            // Averaging log2(k) weighted by power measures the centre in octaves, so the tolerance
            // of 0.3 is a factor of about 1.23 at either end of the climb.
            centre += p * std::log2(k);
            // The phase of a harmonic with almost no level is rounding noise, so it is compared
            // only where both frames have energy.
            if (level(s, k) > 1e-9 && level(first, k) > 1e-9) {
                ASSERT_NEAR(phaseOf(s, k), phaseOf(first, k), 1e-9) << j << " " << k;
            }
        }
        EXPECT_NEAR(centre / weight, std::log2(4.0 * std::pow(50.0, j / 11.0)), 0.3) << j;
    }
}

// Static: an unrelated random step wave on every frame.
TEST(NoiseWaves, StaticFramesAreUnrelated)
{
    for (int j = 0; j < 11; ++j) {
        const std::vector<float> a = cycle(frame("noise/static", j));
        const std::vector<float> b = cycle(frame("noise/static", j + 1));
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            ab += a[i] * b[i];
            aa += a[i] * a[i];
            bb += b[i] * b[i];
        }
        // Dividing by both energies makes this independent of loudness: identical frames would
        // give 1.
        EXPECT_LT(std::fabs(ab) / std::sqrt(aa * bb), 0.15) << j;
        EXPECT_GT(std::sqrt(aa / a.size()), 0.3) << j; // steps in [-1, 1): RMS about 0.58 before band-limiting
    }
}
