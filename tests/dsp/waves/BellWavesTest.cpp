/*
 * Checks the bell wavetables against their partial lists, first at the opening frame and then as
 * the partials decay. The expected spectrum splits amplitude a and phase p into re = a sin p and
 * im = a cos p, so phase 0 is a pure sine. The vibraphone is tested apart because its partials
 * start at phase 0 and its fundamental does not fade.
 */
#include "tests/dsp/waves/WaveTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orrery::test;

// Frame 0 of every recipe row: exactly its harmonics, each at its table amplitude with the
// phase 0.37 k.
TEST(BellWaves, FirstFramesHoldTheirRecipes)
{
    // Each partial is a harmonic number with its amplitude. A row must list them in ascending
    // order, because the numbers are compared as one list with what harmonicsAbove returns.
    struct Row { const char* id; std::vector<std::pair<int, double>> partials; };
    const Row kRows[] = {
        { "bell/church", { { 2, 0.7 }, { 4, 1 }, { 5, 0.6 }, { 6, 0.5 }, { 8, 0.9 }, { 10, 0.4 }, { 11, 0.35 }, { 13, 0.25 }, { 16, 0.3 }, { 21, 0.15 }, { 27, 0.08 } } },
        { "bell/tubular", { { 1, 0.15 }, { 2, 0.3 }, { 5, 0.6 }, { 8, 1 }, { 12, 0.8 }, { 17, 0.5 }, { 22, 0.35 }, { 28, 0.2 } } },
        { "bell/glass_harmonica", { { 1, 1 }, { 2, 0.25 }, { 3, 0.12 }, { 5, 0.06 }, { 7, 0.03 } } },
        { "bell/gamelan", { { 4, 1 }, { 10, 0.6 }, { 11, 0.5 }, { 18, 0.4 }, { 22, 0.3 }, { 28, 0.2 }, { 35, 0.1 } } },
        { "bell/crystal", { { 1, 0.6 }, { 8, 0.5 }, { 13, 0.45 }, { 17, 0.4 }, { 23, 0.35 }, { 29, 0.3 }, { 31, 0.25 }, { 41, 0.15 } } },
        { "bell/music_box", { { 2, 1 }, { 4, 0.2 }, { 11, 0.5 }, { 24, 0.3 }, { 31, 0.1 } } },
        { "bell/steel_pan", { { 1, 1 }, { 2, 0.8 }, { 3, 0.5 }, { 4, 0.2 }, { 5, 0.15 }, { 7, 0.08 } } },
        { "bell/handbell", { { 2, 1 }, { 4, 0.3 }, { 6, 0.5 }, { 8, 0.2 }, { 11, 0.25 }, { 14, 0.1 } } },
        { "bell/singing_bowl", { { 2, 1 }, { 5, 0.6 }, { 10, 0.35 }, { 17, 0.2 }, { 24, 0.12 } } },
        { "bell/celestial", { { 1, 0.5 }, { 3, 0.4 }, { 6, 0.6 }, { 9, 0.35 }, { 12, 0.3 }, { 19, 0.2 }, { 25, 0.15 }, { 37, 0.1 } } },
        { "bell/tine", { { 1, 1 }, { 2, 0.1 }, { 7, 0.15 }, { 14, 0.25 }, { 15, 0.1 } } },
    };
    for (const Row& row : kRows) {
        const Spectrum s = frame(row.id, 0);
        std::vector<int> ks;
        for (const auto& [k, a] : row.partials) {
            ks.push_back(k);
            EXPECT_NEAR(s.re[static_cast<std::size_t>(k)], a * std::sin(0.37 * k), 1e-15) << row.id << " " << k;
            EXPECT_NEAR(s.im[static_cast<std::size_t>(k)], a * std::cos(0.37 * k), 1e-15) << row.id << " " << k;
        }
        // The loop above looks only at listed harmonics; this comparison also fails when the frame
        // holds an extra one.
        EXPECT_EQ(harmonicsAbove(s), ks) << row.id;
    }
    const Spectrum church = frame("bell/church", 0);
    // These literals do not depend on the expression used in the loop: 0.7 sin 0.74 is 0.4720 and
    // 0.7 cos 0.74 is 0.5170.
    EXPECT_NEAR(church.re[2], 0.4720, 1e-4);
    EXPECT_NEAR(church.im[2], 0.5170, 1e-4);
}

// Harmonic k fades by exp(-1.2 decay pos log2(k + 1)); the phases stay where they were.
TEST(BellWaves, UpperPartialsDieFaster)
{
    struct Probe { const char* id; int k; double magnitude; double tol; };
    // At the last frame pos is 1. Church has decay 1, so harmonic 2 ends at 0.7 * exp(-1.2 * log2
    // 3), about 0.1045. Harmonic 1 of the glass harmonica has log2 2 = 1 and decay 0.6, hence
    // exp(-0.72). The wider tolerances belong to the rounded magnitudes.
    const Probe kProbes[] = {
        { "bell/church", 4, 0.0616, 1e-4 }, { "bell/church", 2, 0.1045, 1e-4 }, { "bell/church", 27, 0.00025, 1e-5 },
        { "bell/tine", 1, 0.1153, 1e-4 },   { "bell/glass_harmonica", 1, std::exp(-0.72), 1e-15 },
    };
    for (const Probe& p : kProbes) {
        const Spectrum last = lastFrame(p.id);
        EXPECT_NEAR(level(last, p.k), p.magnitude, p.tol) << p.id << " " << p.k;
        // The remainder wraps the expected phase to within pi of zero: for k = 27, 9.99 becomes
        // about -2.58.
        EXPECT_NEAR(phaseOf(last, p.k), std::remainder(0.37 * p.k, 2.0 * M_PI), 1e-12) << p.id << " " << p.k;
    }
    const Spectrum mid = frame("bell/church", 5);
    // Frame 5 of 12 stands at 5/11, where harmonic 8 has fallen from 0.9 to about 0.16.
    EXPECT_NEAR(level(mid, 8), 0.9 * std::exp(-1.2 * (5.0 / 11.0) * std::log2(9.0)), 1e-15);
}

TEST(BellWaves, VibraphoneOvertonesFadeToAPureSine)
{
    const Spectrum first = frame("bell/vibraphone", 0);
    EXPECT_EQ(harmonicsAbove(first), (std::vector<int> { 1, 4, 10 }));
    EXPECT_EQ(first.im[1], 1.0);
    EXPECT_EQ(first.im[4], 0.5);
    EXPECT_EQ(first.im[10], 0.25);
    const Spectrum last = lastFrame("bell/vibraphone");
    // The overtones must be gone here, not merely quiet, while the fundamental keeps its level of
    // exactly 1.
    EXPECT_EQ(harmonicsAbove(last), (std::vector<int> { 1 }));
    EXPECT_EQ(last.im[1], 1.0);
    const Spectrum mid = frame("bell/vibraphone", 6);
    // Harmonic 10 fades with the square of the distance left to the end: at frame 6 that is 5/11,
    // so 0.25 drops to about 0.052.
    EXPECT_NEAR(mid.im[10], 0.25 * std::pow(5.0 / 11.0, 2), 1e-15);
}
