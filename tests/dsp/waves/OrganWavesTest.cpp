/*
 * Checks the organ waves from the drawbar arithmetic up to finished spectra. lerpRegs is tested
 * first on its own, for the level of each setting and for the blend between registration rows, and
 * the later tests then read whole frames by id. Where a level is a plain table value the
 * comparison is exact; computed levels get a small tolerance. The drive test compares energy
 * ratios, since a saturated sum has no simple closed form.
 */
#include "dsp/waves/OrganWaves.h"
#include "dsp/waves/WaveBlocks.h"

#include "tests/dsp/waves/WaveTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orrery::dsp::detail;
using namespace orrery::test;

// Setting v gives 10^(-3 (8 - v) / 20), so 8 is 1.0 and 1 is -21 dB, or 0.0891. Setting 0 is a
// special case: the formula would leave it at 0.063 instead of silent.
TEST(OrganWaves, DrawbarLevelsAreThreeDecibelStepsWithZeroSilent)
{
    const double kLevels[9] = { 0.0, 0.0891, 0.1259, 0.1778, 0.2512, 0.3548, 0.5012, 0.7079, 1.0 };
    for (int v = 0; v <= 8; ++v) {
        // Both rows are equal, so the blend at position 0.3 must return the level itself.
        const int rows[2][9] = { { v, v, v, v, v, v, v, v, v }, { v, v, v, v, v, v, v, v, v } };
        double out[9];
        lerpRegs(rows, 2, 0.3, out);
        EXPECT_NEAR(out[4], kLevels[v], 1e-4) << v;
    }
}

// One drawbar per row: the output shows which two rows a position blends, and how far.
TEST(OrganWaves, RegistrationsBlendSegmentBySegment)
{
    // Setting 8 has level 1 and setting 0 has level 0, so each output is directly the weight of
    // its row.
    const int rows[4][9] = { { 8, 0, 0, 0, 0, 0, 0, 0, 0 }, { 0, 8, 0, 0, 0, 0, 0, 0, 0 },
                             { 0, 0, 8, 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 8, 0, 0, 0, 0, 0 } };
    struct Case { int frame; int rowA; double u; };
    // Four rows make three segments, and position x 3 splits into row and fraction: frame 4 gives
    // 12/7, row 1 with u = 5/7. The last frame stays in segment 2 with u = 1, so no row past the
    // end is needed.
    const Case kCases[] = { { 0, 0, 0.0 },       { 1, 0, 3.0 / 7.0 }, { 2, 0, 6.0 / 7.0 }, { 3, 1, 2.0 / 7.0 },
                            { 4, 1, 5.0 / 7.0 }, { 5, 2, 1.0 / 7.0 }, { 6, 2, 4.0 / 7.0 }, { 7, 2, 1.0 } };
    for (const Case& c : kCases) {
        double out[9];
        lerpRegs(rows, 4, c.frame / 7.0, out);
        for (int d = 0; d < 9; ++d) {
            // Levels are blended, not settings. At u = 3/7 the fading drawbar must read 0.571;
            // blending 8 towards 0 before the conversion to decibels would give about 0.31.
            const double want = d == c.rowA ? 1.0 - c.u : d == c.rowA + 1 ? c.u : 0.0;
            EXPECT_NEAR(out[d], want, 1e-12) << "frame " << c.frame << " drawbar " << d;
        }
    }
}

TEST(OrganWaves, DrawbarWavesPlaceOneSinePerDrawbar)
{
    const Spectrum full = frame("organ/full_drawbars", 0);
    // These are the harmonics of the nine drawbars. 5, 7, 9 and others in between have no drawbar
    // and must stay empty.
    EXPECT_EQ(harmonicsAbove(full), (std::vector<int> { 1, 2, 3, 4, 6, 8, 10, 12, 16 }));
    for (int k : harmonicsAbove(full))
        EXPECT_EQ(full.im[static_cast<std::size_t>(k)], 1.0) << k;
    const Spectrum fullLast = lastFrame("organ/full_drawbars");
    EXPECT_EQ(harmonicsAbove(fullLast), (std::vector<int> { 1, 2, 3, 16 }));
    for (int k : harmonicsAbove(fullLast))
        EXPECT_EQ(fullLast.im[static_cast<std::size_t>(k)], 1.0) << k;

    // 8' base: nothing on harmonic 7 or above 8, whatever the registration.
    const Spectrum flute = frame("organ/flute8", 0);
    EXPECT_EQ(harmonicsAbove(flute), (std::vector<int> { 1 }));
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(largestWhere(frame("organ/flute8", j), [](int k) { return k == 7 || k > 8; }), 0.0) << j;
    EXPECT_EQ(harmonicsAbove(lastFrame("organ/flute8")), (std::vector<int> { 1, 2, 4, 8 }));

    // Jazz 888 at its last registration 8 8 8 4 0 0 0 8 8.
    const Spectrum jazz = lastFrame("organ/jazz_888");
    EXPECT_EQ(harmonicsAbove(jazz), (std::vector<int> { 1, 2, 3, 4, 12, 16 }));
    // Setting 4 lies four steps of 3 dB below 8, hence -12 dB or 0.251.
    EXPECT_NEAR(jazz.im[4], std::pow(10.0, -12.0 / 20.0), 1e-12);
    EXPECT_EQ(harmonicsAbove(lastFrame("organ/gospel")), (std::vector<int> { 1, 2, 3, 10 }));
}

// Covers the waves whose partials follow a series or a fixed list, mostly at the first and last
// frame, where the morph leaves a single known recipe.
TEST(OrganWaves, PartialSeriesEndpoints)
{
    const Spectrum tibia = frame("organ/theatre_tibia", 0);
    EXPECT_EQ(harmonicsAbove(tibia), (std::vector<int> { 1, 2 }));
    EXPECT_EQ(tibia.im[2], 0.2);
    EXPECT_EQ(harmonicsAbove(lastFrame("organ/theatre_tibia")), (std::vector<int> { 1, 2, 3, 4, 6, 8 }));

    EXPECT_NEAR(frame("organ/pipe_principal", 0).im[2], 0.6063, 1e-4);
    // Harmonic 24 carries an extra 0.25 on top of its series level of 0.0117, so the two
    // contributions must add and not replace each other.
    EXPECT_NEAR(lastFrame("organ/pipe_principal").im[24], std::pow(24.0, -1.4) + 0.25, 1e-12);
    EXPECT_EQ(harmonicsAbove(lastFrame("organ/cathedral_mixture")).back(), 32);

    // The combo's saw cancels its fixed even harmonics exactly at the last frame.
    const Spectrum combo = lastFrame("organ/combo");
    EXPECT_EQ(largestWhere(combo, isEven), 0.0);
    // The square root is a gentle roll-off around harmonic 60, where it divides by sqrt(2). At
    // harmonic 3 it changes the level by only about 3 parts in a million.
    EXPECT_NEAR(combo.im[3], 0.4 / (M_PI * 3) / std::sqrt(1.0 + std::pow(3.0 / 60.0, 4)), 1e-12);
    const Spectrum comboFirst = frame("organ/combo", 0);
    EXPECT_NEAR(comboFirst.im[2], 1.2 / (M_PI * 2) / std::sqrt(1.0 + std::pow(2.0 / 60.0, 4)), 1e-12);

    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(harmonicsAbove(frame("organ/reed_organ", j)).back(), 120) << j;
}

// Harmonics 1 to 3 are the tone, 4 and 5 are empty, and 6 to 30 are the breath. The breath is
// compared exactly with frame 0, so its draws must not depend on frame or position.
TEST(OrganWaves, CalliopeBreathIsTheSameOnEveryFrame)
{
    const Spectrum first = frame("organ/calliope", 0);
    EXPECT_EQ(harmonicsAbove(first).front(), 1);
    EXPECT_EQ(first.im[1], 1.0);
    EXPECT_EQ(first.im[2], 0.15);
    EXPECT_EQ(first.im[3], 0.35);
    EXPECT_EQ(level(first, 4), 0.0);
    EXPECT_EQ(level(first, 5), 0.0);
    for (int j = 1; j < 8; ++j) {
        const Spectrum s = frame("organ/calliope", j);
        for (int k = 6; k <= 30; ++k) {
            ASSERT_EQ(s.re[static_cast<std::size_t>(k)], first.re[static_cast<std::size_t>(k)]);
            ASSERT_EQ(s.im[static_cast<std::size_t>(k)], first.im[static_cast<std::size_t>(k)]);
        }
    }
    EXPECT_EQ(harmonicsAbove(first).back(), 30);
}

// tanh of a sum of sines keeps the sine symmetry (no cosine terms) and brightens with drive.
TEST(OrganWaves, RockDriveSaturatesTheDrawbarSum)
{
    const Spectrum soft = frame("organ/rock_drive", 0);
    const Spectrum hard = lastFrame("organ/rock_drive");
    double high0 = 0.0, high1 = 0.0;
    for (int k = 1; k <= 100; ++k) {
        ASSERT_LT(std::fabs(soft.re[static_cast<std::size_t>(k)]), 1e-12) << k;
        ASSERT_LT(std::fabs(hard.re[static_cast<std::size_t>(k)]), 1e-12) << k;
        // Harmonics up to 16 can come straight from the drawbars. Above that the energy is what
        // tanh adds, so only those harmonics count as brightness.
        if (k <= 16)
            continue;
        high0 += level(soft, k) * level(soft, k);
        high1 += level(hard, k) * level(hard, k);
    }
    // Dividing by the fundamental's power removes the overall gain, so a louder last frame alone
    // cannot pass. The factor 4 asks for at least 6 dB more relative energy.
    EXPECT_GT(high1 / (level(hard, 1) * level(hard, 1)), 4.0 * high0 / (level(soft, 1) * level(soft, 1)));
}
