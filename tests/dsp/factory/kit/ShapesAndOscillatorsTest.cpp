// The basic shapes, the mip-level choice and the table oscillator, the periodic random curve and
// the table sine.
#include "dsp/Mip.h"
#include "dsp/SinTable.h"
#include "dsp/factory/kit/BasicShapes.h"
#include "dsp/factory/kit/FastOsc.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/kit/PeriodicRandom.h"
#include "tests/dsp/factory/kit/KitTestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>
#include <vector>

namespace orrery::dsp::detail {
namespace {

using namespace kittest;

// Checks the synthesis helpers against closed-form values, exact edge cases and tones measured in
// rendered output. The oscillator tests play the saw table that shapes() hands out, so they rest
// on what the first two tests establish: one shared build, with the mip levels held in a single
// frame at kMipOffsets. The random-curve test replays its draws from a copy of the generator taken
// beforehand. Exact comparison is used where a result must be reproduced bit for bit or hit a
// limit, and a tolerance where a table or a measurement only approximates the ideal.
TEST(BasicShapes, OneBuildSharedByEveryThreadWithGuardedLevels)
{
    std::vector<const BasicShapes*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // The vector already has its full size, so each thread writes its own slot without a lock; the
    // slots are read only after the joins.
    for (std::size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&seen, t] { seen[t] = &shapes(); });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(std::set<const BasicShapes*>(seen.begin(), seen.end()).size(), 1u);

    const BasicShapes& s = shapes();
    for (const std::vector<float>* w : { &s.sawWave, &s.squareWave, &s.triangleWave }) {
        ASSERT_EQ(w->size(), static_cast<std::size_t>(kMipFrameSize));
        for (int level = 0; level < kMipLevels; ++level) {
            const float* x = w->data() + kMipOffsets[level];
            const int n = mipLevelSize(level);
            // The three samples after a level repeat its first three, so an interpolating read
            // near the end of the cycle can run past n without wrapping its index.
            EXPECT_EQ(x[0], x[n]);
            EXPECT_EQ(x[n + 1], x[1]);
            EXPECT_EQ(x[n + 2], x[2]);
        }
    }
}

TEST(BasicShapes, WavesHaveTheirShapes)
{
    const BasicShapes& s = shapes();
    struct Probe {
        const std::vector<float>* wave;
        double phase;
        float expect;
    };
    // The saw follows 2 * phase - 1, so 0.25 gives -0.5; the probes keep clear of the jumps in the
    // saw and the square, where a band-limited wave has no single value.
    const Probe kProbes[] = {
        { &s.sawWave, 0.25, -0.5f },      { &s.sawWave, 0.75, 0.5f },        { &s.squareWave, 0.25, 1.0f },
        { &s.squareWave, 0.75, -1.0f },  { &s.triangleWave, 0.25, 1.0f },   { &s.triangleWave, 0.75, -1.0f },
        { &s.triangleWave, 0.0, 0.0f },
    };
    for (const Probe& p : kProbes)
        EXPECT_NEAR(readMipLevel(p.wave->data(), 0, p.phase), p.expect, 0.02f) << p.phase;
}

TEST(FastOsc, LevelChoice)
{
    struct Case {
        double increment;
        int level;
        float crossfade;
    };
    // Here e is the increment's size times 512. An increment of 0.5 gives e = 256, which nine
    // halvings bring only to 0.5, still over 0.45, so the expected 9 is a cap.
    const Case kCases[] = {
        { 0.45 / 512.0, 0, 0.0f },          // e = 0.45: the full level
        { 0.8 / 512.0, 1, 0.0f },           // e / 2^0 = 0.8: no blend
        { 0.46 / 512.0, 1, 0.8f },          // just past the limit: mostly the level below
        { -0.46 / 512.0, 1, 0.8f },         // negative increments count by size
        { 0.5, 9, 0.0f },                   // would need level 10
        { NAN, 0, 0.0f },
    };
    for (const Case& c : kCases) {
        const MipChoice m = chooseMipLevel(c.increment);
        EXPECT_EQ(m.level, c.level) << c.increment;
        EXPECT_NEAR(m.crossfade, c.crossfade, 1e-4f) << c.increment;
    }
}

TEST(FastOsc, PlaysItsPitchAndReChoosesOnlyOnRealChanges)
{
    FastOsc osc { .table = shapes().sawWave.data() };
    std::vector<double> y(48000);
    for (double& v : y)
        v = osc.tick(440.0 / kRate);
    EXPECT_NEAR(cents(toneHz(y, 0, y.size(), 440.0), 440.0), 0.0, 0.05);
    EXPECT_EQ(osc.lastIncrement, 440.0 / kRate);
    osc.tick(440.0 * 1.003 / kRate);   // 0.3 %: keeps the level chosen for 440 Hz
    EXPECT_EQ(osc.lastIncrement, 440.0 / kRate);
    // The change is measured from the stored 440 Hz, not from the previous tick: 1.003 to 1.005 is
    // only about 0.2 %, yet the level is chosen again. A slow glide therefore cannot creep away
    // from its level unnoticed.
    osc.tick(440.0 * 1.005 / kRate);
    EXPECT_EQ(osc.lastIncrement, 440.0 * 1.005 / kRate);
    EXPECT_GE(osc.phase, 0.0);
    EXPECT_LT(osc.phase, 1.0);
}

TEST(FastOsc, HighNotesStayBandLimited)
{
    // A 5 kHz saw: the levels hold no harmonic above about 0.45 of the rate, so the aliases a
    // naive ramp would fold below 5 kHz are absent.
    FastOsc osc { .table = shapes().sawWave.data() };
    std::vector<double> y(48000);
    for (double& v : y)
        v = osc.tick(5000.0 / kRate);
    const double fundamental = std::abs(toneAt(y, 0, y.size(), 5000.0));
    // The other two fold the same way: 10 * 5000 - 48000 = 2000 and 2 * 48000 - 19 * 5000 = 1000.
    for (double alias : { 3000.0, 1000.0, 2000.0 })   // 48000 - 9 * 5000 = 3000, ...
        EXPECT_LT(std::abs(toneAt(y, 0, y.size(), alias)), fundamental * 1e-3) << alias;
}

TEST(PeriodicRandom, PointsPeriodAndDraws)
{
    Rng rng(77u);
    // Must be copied before the constructor runs, because building the curve advances rng.
    const Rng before = rng;
    const PeriodicRandom three(1000, 3, rng);
    EXPECT_EQ(three.points.size(), 4u);
    Rng copy = before;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(three.points[static_cast<std::size_t>(i)], static_cast<float>(2.0 * copy.uniform() - 1.0));
    // Equal states prove that n = 3 takes exactly four draws, so whatever uses the generator next
    // stays reproducible.
    EXPECT_EQ(rng.state, copy.state);

    const PeriodicRandom zero(0, 6, rng);
    EXPECT_EQ(zero.period, 1);

    const PeriodicRandom curve(9600, 6, rng);
    // 12345 already lies past the first period and must wrap to 2745.
    for (std::int64_t i : { 0, 1, 777, 9599, 12345 })
        EXPECT_EQ(curve.at(i), curve.at(i + 9600)) << i;
    for (int j = 0; j < 6; ++j)   // through the control values at j P / n
        EXPECT_FLOAT_EQ(curve.at(j * 1600), curve.points[static_cast<std::size_t>(j)]) << j;
    // Continuous across the wrap: the step from P - 1 to P is like any other small step.
    EXPECT_LT(std::abs(curve.at(9600) - curve.at(9599)), 0.01f);
}

TEST(FastSinCycles, MatchesTheSineAndSurvivesNonFinitePhases)
{
    double worst = 0.0;
    // Covers about -3.65 to 3.65 cycles, so negative phases and several wraps are included.
    for (int i = -5000; i < 5000; ++i) {
        const double x = i * 0.000731;
        worst = std::max(worst, std::abs(fastSinCycles(x) - std::sin(2.0 * std::numbers::pi * x)));
    }
    EXPECT_LT(worst, 2e-6);
    EXPECT_EQ(fastSinCycles(NAN), 0.0f);
    EXPECT_EQ(fastSinCycles(INFINITY), 0.0f);
}

TEST(KitMath, LoopSnapMakesWholeCyclesPerLoop)
{
    struct Case {
        int root;
        double cycles;
        double cents;
    };
    // A 6 s loop of 288000 samples.
    const Case kCases[] = { { 40, 494, -1.546 }, { 52, 989, 0.205 }, { 64, 1978, 0.205 }, { 76, 3956, 0.205 } };
    // Root 40 is about 82.407 Hz, or 494.44 cycles in 6 s, which rounds down to 494 and lands
    // 1.546 cents flat. Root 52 has 988.88 and rounds up to 989; the octaves above it double that
    // count, so their error stays at 0.205.
    for (const Case& c : kCases) {
        const double f = snapToLoop(noteHz(c.root), 288000);
        EXPECT_DOUBLE_EQ(f * 6.0, c.cycles) << c.root;
        EXPECT_NEAR(centsAbove(f, noteHz(c.root)), c.cents, 0.001) << c.root;
    }
    // 0.01 Hz makes 0.06 cycles in the loop, which would round to none.
    EXPECT_EQ(snapToLoop(0.01, 288000), 48000.0 / 288000.0);   // at least one cycle
    // Halves round away from zero on both sides.
    EXPECT_EQ(nearest(2.5), 3);
    EXPECT_EQ(nearest(-2.5), -3);
    EXPECT_EQ(smoothstep(-1.0), 0.0);
    EXPECT_EQ(smoothstep(0.5), 0.5);
    EXPECT_EQ(softClip(5.0), 1.0);
    // The clipper already reaches its limit at 3, and larger inputs stay there.
    EXPECT_EQ(softClip(3.0), 1.0);
    EXPECT_EQ(softClip(-4.0), -1.0);
}

} // namespace
} // namespace orrery::dsp::detail
