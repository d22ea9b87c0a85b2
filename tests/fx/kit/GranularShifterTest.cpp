#include "fx/kit/GranularShifter.h"

#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orrery::fx::detail {
namespace {

std::vector<float> sineWave(int n, double hz, double rate, float level)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = level * static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * hz * i / rate));
    return x;
}

TEST(GranularShifter, SizesItsSearchForTheSampleRate)
{
    struct Case { float rate; int corrLength; int searchRange; int step; };
    const Case kCases[] = { { 48000.0f, 288, 480, 2 }, { 44100.0f, 264, 441, 2 }, { 96000.0f, 576, 960, 4 },
                            { 32000.0f, 192, 320, 1 }, { 8000.0f, 48, 80, 1 } };
    for (const Case& c : kCases) {
        GranularShifter s;
        s.prepare(c.rate, 220.0f);
        EXPECT_EQ(s.corrLength, c.corrLength) << c.rate;
        EXPECT_EQ(s.searchRange, c.searchRange) << c.rate;
        EXPECT_EQ(s.step, c.step) << c.rate;
        EXPECT_FLOAT_EQ(s.minDelay, static_cast<float>(c.corrLength + 4));
        // Room for the longest start delay: ratio 4, a quarter grain of jitter, the search.
        EXPECT_GE(s.maxDelay, 3.25f * s.maxGrain + s.minDelay + static_cast<float>(s.searchRange));
    }
}

TEST(GranularShifter, UnshiftedUnalignedIsADelayOfMinDelayMinusOne)
{
    // Ratio 1, no jitter, no alignment: every grain reads at minDelay, and the two sin^2 windows
    // sum to one (within the parabolic sine's error).
    GranularShifter s;
    s.prepare(48000.0f, 160.0f);
    s.align = false;
    const std::vector<float> in = sineWave(20000, 997.0, 48000.0, 0.5f);
    const int lag = static_cast<int>(s.minDelay) - 1;
    float worst = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        float l, r;
        s.process(in[static_cast<std::size_t>(i)], -in[static_cast<std::size_t>(i)], l, r);
        if (i >= lag) {
            worst = std::max(worst, std::fabs(l - in[static_cast<std::size_t>(i - lag)]));
            ASSERT_FLOAT_EQ(r, -l);
        }
    }
    EXPECT_LT(worst, 0.5f * 0.003f);
}

TEST(GranularShifter, AlignedGrainsKeepAConstantDelayAtRatioOne)
{
    GranularShifter s;
    s.prepare(48000.0f, 160.0f);
    const std::vector<float> in = sineWave(30000, 440.0, 48000.0, 0.5f);
    std::vector<float> delays[2];
    for (int i = 0; i < 30000; ++i) {
        float l, r;
        s.process(in[static_cast<std::size_t>(i)], in[static_cast<std::size_t>(i)], l, r);
        for (int g = 0; g < 2; ++g)
            delays[g].push_back(s.grains[g].delay);
    }
    // Between restarts a grain's delay never moves; each restart picks minDelay plus an offset
    // within the search range.
    for (int g = 0; g < 2; ++g)
        for (std::size_t i = 1; i < delays[g].size(); ++i)
            if (delays[g][i] != delays[g][i - 1]) {
                EXPECT_GE(delays[g][i], s.minDelay);
                EXPECT_LE(delays[g][i], s.minDelay + static_cast<float>(s.searchRange));
            }
}

// Lowest level over 5 ms windows of a shifted steady tone, against the input level.
double worstDip(bool align)
{
    GranularShifter s;
    s.prepare(48000.0f, 160.0f);
    s.align = align;
    const std::vector<float> in = sineWave(48000, 330.0, 48000.0, 0.5f);
    std::vector<float> out;
    for (float x : in) {
        float l, r;
        s.ratio = 1.4983071f;
        s.process(x, x, l, r);
        out.push_back(l);
    }
    double lowest = 10.0;
    for (int from = 12000; from + 240 <= 48000; from += 120) {
        double e = 0.0;
        for (int i = from; i < from + 240; ++i)
            e += double(out[static_cast<std::size_t>(i)]) * out[static_cast<std::size_t>(i)];
        lowest = std::min(lowest, std::sqrt(e / 240.0) / (0.5 / std::sqrt(2.0)));
    }
    return lowest;
}

TEST(GranularShifter, AlignmentAvoidsCancellationWhereGrainsOverlap)
{
    // A fifth up: with alignment the overlap-add keeps its level; without it the crossfades
    // between unrelated phases dip.
    const double aligned = worstDip(true);
    const double unaligned = worstDip(false);
    EXPECT_GT(aligned, 0.8);
    EXPECT_LT(unaligned, aligned);
}

TEST(GranularShifter, FastGrainsStartFarEnoughBackAndSweepAtTheRatio)
{
    // Ratio 2: a restarting grain starts grain + minDelay back and its delay falls by one sample
    // per sample, reaching minDelay as it ends.
    GranularShifter s;
    s.prepare(48000.0f, 160.0f);
    s.align = false;
    s.ratio = 2.0f;
    s.grain = 2400.0f;
    s.initGrains();
    float previous = s.grains[0].delay;
    int restarts = 0;
    for (int i = 0; i < 12000; ++i) {
        const float before = s.grains[0].phase;
        float l, r;
        s.process(0.1f, 0.1f, l, r);
        if (before >= 1.0f) {
            ++restarts;
            EXPECT_FLOAT_EQ(s.grains[0].delay, 2400.0f + s.minDelay - 1.0f); // one step taken
        } else if (i > 0) {
            EXPECT_NEAR(s.grains[0].delay, previous - 1.0f, 1e-3f);
        }
        previous = s.grains[0].delay;
    }
    EXPECT_EQ(restarts, 4);
}

TEST(GranularShifter, InitGrainsSpacesThePhases)
{
    GranularShifter s;
    s.prepare(48000.0f, 220.0f);
    s.numGrains = 3;
    s.initGrains();
    EXPECT_FLOAT_EQ(s.grains[0].phase, 0.0f);
    EXPECT_FLOAT_EQ(s.grains[1].phase, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(s.grains[2].phase, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(s.grains[3].phase, 1.0f); // not run
}

TEST(GranularShifter, ProcessAllocatesNothingAndStaysFinite)
{
    GranularShifter s;
    s.prepare(48000.0f, 220.0f);
    s.jitter = 1.0f;
    s.numGrains = 4;
    s.initGrains();
    orrery::test::AllocScope scope;
    float worst = 0.0f;
    for (int i = 0; i < 48000; ++i) {
        s.ratio = 0.25f + 3.75f * static_cast<float>(i % 4800) / 4800.0f;
        float l, r;
        s.process(std::sin(0.03f * static_cast<float>(i)), 0.0f, l, r);
        ASSERT_TRUE(std::isfinite(l) && std::isfinite(r));
        worst = std::max(worst, std::fabs(l));
    }
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_LT(worst, 2.5f);
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
}

} // namespace
} // namespace orrery::fx::detail
