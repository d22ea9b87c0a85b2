/*
 * Checks how a rendered zone is closed off, as a one-shot that is trimmed and faded or as a loop
 * whose seam and tail are written into its samples. Small synthetic inputs, such as constants,
 * ramps and sines, let each expected sample be computed by hand. The zone tests go through
 * finishOneShot and finishLoop, while bakeLoop is tested on bare vectors for its blend gains and
 * tail copy. The last group feeds a stateful filter through periodicProcess and its stereo form,
 * which work in place, so a test that needs the input later copies it first. Times convert at 48
 * samples per millisecond.
 */
#include "dsp/factory/Finishing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace orrery::dsp::detail {
namespace {

// Fills the left channel only, so the zone is mono; a stereo test must assign the right channel
// itself, at the same length.
SampleZone zoneOf(std::size_t n, float value)
{
    SampleZone z;
    z.left.assign(n, value);
    return z;
}

TEST(FinishOneShot, TrimsTheSilentTailAndFadesBothEnds)
{
    SampleZone z = zoneOf(48000, 0.0f);
    for (std::size_t i = 0; i <= 1000; ++i)
        z.left[i] = 1.0f;
    z.left[20000] = 0.5e-4f;   // below 1e-4 of the peak: part of the silent tail
    // Stale loop fields are set on purpose: a one-shot must come out with its loop flag and both
    // loop points cleared.
    z.loop = true;
    z.loopEnd = 5;
    finishOneShot(z, 10.0);
    // The last loud sample is 1000 and 480 samples are kept after it, so 1000 + 480 + 1 = 1481.
    // Had the faint sample at 20000 counted as loud, the length would be 20481.
    ASSERT_EQ(z.left.size(), 1481u);
    EXPECT_FALSE(z.loop);
    EXPECT_EQ(z.loopStart, 0);
    EXPECT_EQ(z.loopEnd, 0);
    // The fade-in spans eight samples with gain j / 8, from 0 at the first sample to 0.875 at the
    // eighth.
    for (int j = 0; j < 8; ++j)
        EXPECT_FLOAT_EQ(z.left[static_cast<std::size_t>(j)], j * 0.125f);
    // The 480 samples kept after the last loud one are silent; the fade shape shows on a loud zone.
    for (std::size_t i = 1001; i < 1481; ++i)
        EXPECT_EQ(z.left[i], 0.0f);
    EXPECT_EQ(z.left[1000], 1.0f);

    // Loud to its last sample, so there is nothing to trim and the 10 ms fade-out, 480 samples,
    // falls on audible material. The gain is the distance to the last sample over 480: 479/480 at
    // index 1520, 0 at 1999, and 1519 is the last sample left alone.
    SampleZone ramp = zoneOf(2000, 1.0f);
    finishOneShot(ramp, 10.0);
    ASSERT_EQ(ramp.left.size(), 2000u);
    EXPECT_FLOAT_EQ(ramp.left[1999 - 479], 479.0f / 480.0f);
    EXPECT_EQ(ramp.left[1999], 0.0f);
    EXPECT_EQ(ramp.left[1999 - 480], 1.0f);
}

TEST(FinishOneShot, SilentEmptyAndStereoZones)
{
    SampleZone silent = zoneOf(10000, 0.0f);
    finishOneShot(silent, 10.0);
    // With no loud sample at all the zone is cut as if sample 0 were the last loud one: 0 + 480 +
    // 1 = 481.
    EXPECT_EQ(silent.left.size(), 481u);

    SampleZone empty;
    empty.loop = true;
    empty.loopStart = 3;
    empty.loopEnd = 9;
    finishOneShot(empty, 10.0);
    EXPECT_TRUE(empty.left.empty());
    EXPECT_FALSE(empty.loop);
    EXPECT_EQ(empty.loopStart, 0);
    EXPECT_EQ(empty.loopEnd, 0);

    // The right channel is loud longer: it decides the length of both.
    SampleZone stereo = zoneOf(10000, 0.0f);
    stereo.right.assign(10000, 0.0f);
    stereo.left[100] = 1.0f;
    stereo.right[3000] = 0.5f;
    finishOneShot(stereo, 0.0);
    // The left channel alone would end at 100 + 481 = 581; the right one's last loud sample gives
    // 3000 + 481 = 3481, and both channels must stay equally long.
    EXPECT_EQ(stereo.left.size(), 3481u);
    EXPECT_EQ(stereo.right.size(), 3481u);
    EXPECT_EQ(stereo.right[3000], 0.5f);

    SampleZone nanFade = zoneOf(1000, 1.0f);
    finishOneShot(nanFade, std::nan(""));
    EXPECT_EQ(nanFade.left.back(), 1.0f) << "a non-finite fade is no fade";
}

TEST(FinishLoop, BakesTheSeamAndTheTail)
{
    SampleZone z;
    z.left.resize(240000);
    for (std::size_t i = 0; i < z.left.size(); ++i)
        z.left[i] = static_cast<float>(std::sin(0.001 * static_cast<double>(i)));
    // finishLoop overwrites the samples in place, so the expected blend needs this copy of the
    // untouched ones.
    const std::vector<float> raw = z.left;
    finishLoop(z, 24000, 216000, 256, false, 0.2);
    EXPECT_TRUE(z.loop);
    EXPECT_EQ(z.loopStart, 24000);
    EXPECT_EQ(z.loopEnd, 216000);
    // The 0.2 s tail is 9600 samples, so the zone ends at 216000 + 9600 = 225600 and the rest of
    // the 240000 is dropped.
    ASSERT_EQ(z.left.size(), 225600u);
    for (int j = 0; j < 256; ++j) {
        // The weight runs from 1/257 to 256/257 and never reaches 0 or 1. At the last loop sample
        // the result is almost wholly sample 23999, the one that leads into the loop start.
        const double t = (j + 1) / 257.0;
        const std::size_t at = static_cast<std::size_t>(216000 - 256 + j);
        const double expect = raw[at] * (1.0 - t) + raw[static_cast<std::size_t>(24000 - 256 + j)] * t;
        ASSERT_EQ(z.left[at], static_cast<float>(expect)) << j;
    }
    EXPECT_EQ(z.left[216000 - 257], raw[216000 - 257]);
    for (std::size_t i = 0; i < 9600; ++i)
        ASSERT_EQ(z.left[216000 + i], z.left[24000 + i]) << i;
    // The loop gets the same eight-sample fade-in at its head as a one-shot; sample 8 is the first
    // at full level.
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(z.left[i], raw[i] * static_cast<float>(i) * 0.125f);
    EXPECT_EQ(z.left[8], raw[8]);
}

TEST(FinishLoop, ClampsLoopsThatDoNotFit)
{
    SampleZone beyond = zoneOf(1000, 1.0f);
    beyond.right.assign(1000, 0.5f);
    // The end is pulled back to the 1000 samples there are, which leaves no room for the
    // one-second tail asked for.
    finishLoop(beyond, 100, 5000, 64, true, 1.0);
    EXPECT_EQ(beyond.loopEnd, 1000);
    EXPECT_EQ(beyond.left.size(), 1000u);
    EXPECT_EQ(beyond.right.size(), 1000u);

    SampleZone early = zoneOf(100, 1.0f);
    // The fade-in stops at the loop start, since a faded loop sample would be heard again on each
    // pass. It is cut short, not rescaled: the gains stay 0, 1/8 and 2/8, and sample 3 is already
    // at full level.
    finishLoop(early, 3, 50, 0, false, 0.0);
    EXPECT_EQ(early.loopStart, 3);
    EXPECT_EQ(early.left[0], 0.0f);
    EXPECT_EQ(early.left[1], 0.125f);
    EXPECT_EQ(early.left[2], 0.25f);
    EXPECT_EQ(early.left[3], 1.0f);

    SampleZone below = zoneOf(100, 1.0f);
    finishLoop(below, -7, 50, 16, false, 0.0);
    EXPECT_EQ(below.loopStart, 1);

    // The start, 5, lies past each of these ends. Only the relations are pinned: start not after
    // end, end not negative, and no samples beyond the end although a tail was asked for.
    for (std::int64_t end : { std::int64_t { 0 }, std::int64_t { 1 }, std::int64_t { -20 } }) {
        SampleZone tiny = zoneOf(10, 1.0f);
        finishLoop(tiny, 5, end, 16, false, 1.0);
        EXPECT_LE(tiny.loopStart, tiny.loopEnd);
        EXPECT_GE(tiny.loopEnd, 0);
        EXPECT_EQ(tiny.left.size(), static_cast<std::size_t>(tiny.loopEnd));
    }
    SampleZone empty;
    finishLoop(empty, 0, 100, 16, false, 1.0);
    EXPECT_TRUE(empty.left.empty());
}

TEST(BakeLoop, TailRepeatsTheLoopAndShortFadesChangeNothing)
{
    // Each sample holds its own index, so a copy from the wrong place shows up as a wrong number.
    std::vector<float> x(60);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(i);
    std::vector<float> y = x;
    bakeLoop(y, 20, 30, 1, true, 25);   // loop of 10, crossfade 1: no blend
    for (std::size_t i = 0; i < 30; ++i)
        EXPECT_EQ(y[i], x[i]);
    // The 25 tail samples go round the loop of 10 two and a half times: y[40] is x[20] again and
    // y[54] is x[24]. Sample 55, just past the tail, keeps its value.
    for (std::size_t i = 0; i < 25; ++i)
        EXPECT_EQ(y[30 + i], x[20 + i % 10]);
    EXPECT_EQ(y[55], x[55]);

    std::vector<float> z = x;
    bakeLoop(z, 1, 30, 64, false, 100);   // loop start 1: no blend; the tail stops at the end
    for (std::size_t i = 0; i < 30; ++i)
        EXPECT_EQ(z[i], x[i]);
    EXPECT_EQ(z.size(), 60u);
    // The loop is 29 long, so the thirtieth and last tail sample wraps round to the loop start,
    // x[1].
    EXPECT_EQ(z[59], x[1 + 29 % 29]);
}

// The blend before the loop end: the last n loop samples fade from their own material (here 0)
// to the n samples before the loop start (here 1 and 2), with equal-power or linear gains at
// t = (j + 1) / (n + 1), so the jump back to the loop start continues what preceded it.
TEST(BakeLoop, CrossfadeGainsAreEqualPowerOrLinear)
{
    // Here n is the blend length expected after limiting: a crossfade of 64 shrinks to 40, as only
    // 40 samples precede the loop and the loop itself is 40 long.
    struct Case { bool equalPower; std::int64_t crossfade; std::int64_t n; };
    constexpr Case kCases[] = { { true, 16, 16 }, { false, 16, 16 }, { true, 64, 40 }, { false, 3, 3 } };
    for (const Case& c : kCases) {
        std::vector<float> x(120, 0.0f);
        for (std::int64_t i = 0; i < 40; ++i)
            x[static_cast<std::size_t>(i)] = (i % 2 == 0) ? 1.0f : 2.0f;
        const std::vector<float> raw = x;
        bakeLoop(x, 40, 80, c.crossfade, c.equalPower, 0);
        for (std::int64_t j = 0; j < c.n; ++j) {
            const double t = static_cast<double>(j + 1) / static_cast<double>(c.n + 1);
            const double gIn = c.equalPower ? std::sin(t * std::numbers::pi / 2.0) : t;
            // The alternating 1 and 2 reveal a source that is off by one. For the linear case with
            // n = 3 and j = 1, t is 0.5 and the source is sample 38, which is 1, so sample 78 must
            // be 0.5.
            const double before = (40 - c.n + j) % 2 == 0 ? 1.0 : 2.0;
            EXPECT_NEAR(x[static_cast<std::size_t>(80 - c.n + j)], gIn * before, 1e-6)
                << (c.equalPower ? "equal power" : "linear") << " n " << c.n << " j " << j;
        }
        for (std::int64_t i = 0; i < 80 - c.n; ++i)
            EXPECT_EQ(x[static_cast<std::size_t>(i)], raw[static_cast<std::size_t>(i)]);   // nothing before the blend moves
    }
}

// A one-pole low-pass: the stateful process the periodic runs make seamless.
struct OnePole {
    // The last output is the filter's whole state, so a filter started from an output sample
    // carries on exactly from there.
    double y = 0.0;
    double run(double x) { return y += 0.05 * (x - y); }
};

TEST(PeriodicProcess, LoopRepeatsWithItsFilterState)
{
    constexpr std::int64_t S = 3000, P = 1600;
    std::vector<double> l(6000), r(6000);
    for (std::size_t i = 0; i < l.size(); ++i) {
        // The sine fits the period of 1600, but the spikes every 7 samples do not (1600 = 7 * 228
        // + 4). The input therefore does not repeat, and the exact equality below has to come from
        // the processing.
        l[i] = std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / 400.0) + (i % 7 == 0 ? 0.3 : 0.0);
        r[i] = std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / 160.0);
    }
    const std::vector<double> inL = l;
    OnePole fl, fr;
    periodicProcessStereo(l, r, { S, P }, [&](double a, double b, std::int64_t, double& oa, double& ob) {
        oa = fl.run(a);
        ob = fr.run(b);
    });
    for (std::size_t i = static_cast<std::size_t>(S); i + P < l.size(); ++i) {
        ASSERT_EQ(l[i], l[i + P]) << i;
        ASSERT_EQ(r[i], r[i + P]) << i;
    }
    // Across the seam the filter just continues: from the period's last output, one more step on
    // the loop's first input gives the period's first output.
    OnePole cont { l[static_cast<std::size_t>(S + P - 1)] };
    EXPECT_NEAR(cont.run(inL[static_cast<std::size_t>(S)]), l[static_cast<std::size_t>(S)], 1e-9);
}

TEST(PeriodicProcess, PlansThatDoNotFitRunOnceInPlace)
{
    // A loop start of 0 leaves no lead-in, and below 60 + 50 runs past the 100 samples. Either way
    // the callback must run once per sample, in order, from its initial state: a constant 1 gives
    // 0.05, then 0.0975. An extra warm-up pass would already change the first output.
    std::vector<double> x(100, 1.0);
    OnePole f;
    periodicProcess(x, { 0, 50 }, [&](double in, std::int64_t) { return f.run(in); });
    OnePole g;
    for (std::size_t i = 0; i < 100; ++i)
        ASSERT_EQ(x[i], g.run(1.0));

    std::vector<double> y(100, 1.0);
    OnePole h;
    periodicProcess(y, { 60, 50 }, [&](double in, std::int64_t) { return h.run(in); });
    OnePole k;
    for (std::size_t i = 0; i < 100; ++i)
        ASSERT_EQ(y[i], k.run(1.0));
}

TEST(PeriodicProcess, LeadInLongerThanThePeriodStaysInsideIt)
{
    // The lead-in is over 300 periods long, so continuing the period backwards across it has to
    // wrap many times.
    constexpr std::int64_t S = 20000, P = 64;
    std::vector<double> x(S + P + 300);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / 32.0);
    OnePole f;
    periodicProcess(x, { S, P }, [&](double in, std::int64_t) { return f.run(in); });
    // Just before the loop the lead-in has fully faded into the period continued backwards.
    EXPECT_NEAR(x[S - 1], x[S + P - 1], 1e-6);
    for (std::size_t i = S; i + P < x.size(); ++i)
        ASSERT_EQ(x[i], x[i + P]);
    for (double v : x)
        ASSERT_TRUE(std::isfinite(v));
}

TEST(PeriodicProcess, MonoMatchesTheStereoFormWithAnIgnoredRight)
{
    // The right channel's 7.0 must not leak into the left. Exact equality also requires both forms
    // to call the filter on the same inputs in the same order, since its state depends on all
    // earlier calls.
    std::vector<double> mono(5000), left(5000), right(5000, 7.0);
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = left[i] = std::sin(0.01 * static_cast<double>(i) * static_cast<double>(i % 13));
    OnePole a, b;
    periodicProcess(mono, { 1000, 2048 }, [&](double in, std::int64_t) { return a.run(in); });
    periodicProcessStereo(left, right, { 1000, 2048 }, [&](double inL, double, std::int64_t, double& oL, double& oR) {
        oL = b.run(inL);
        oR = 0.0;
    });
    EXPECT_EQ(mono, left);
}

} // namespace
} // namespace orrery::dsp::detail
