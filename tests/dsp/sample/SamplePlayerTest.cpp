/*
 * Plays made-up zones through the sample player and checks its output and its fields. A zone
 * builder fills a SampleZone, sourceOf wraps it in a SoundSource with root note 69, startedPlayer
 * sets the host rate and calls start, and play renders in blocks. start settles the position, the
 * loop region and the crossfade, so those fields can be read before any rendering; render then
 * moves the position on and adds to the buffers. At 440 Hz and a 48000 host rate the player steps
 * one sample per output sample, so expected values can be written by index.
 */
#include "dsp/sample/SamplePlayer.h"

#include "dsp/XorShift32.h"
#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace orrery::dsp {
namespace {

constexpr double kRate = 48000.0;
constexpr double kA4 = 440.0;   // root 69: the pitch every test zone is recorded at

SoundSource sourceOf(SampleZone z)
{
    SoundSource s;
    z.rootNote = 69;
    s.zones.push_back(std::move(z));
    return s;
}

SampleZone dcZone(std::size_t n, float value = 1.0f)
{
    SampleZone z;
    z.left.assign(n, value);
    return z;
}

SampleZone sineZone(std::size_t n, double period)
{
    SampleZone z;
    z.left.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        z.left[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / period));
    return z;
}

SampleZone noiseZone(std::size_t n, std::uint32_t seed)
{
    XorShift32 rng(seed);
    SampleZone z;
    z.left.resize(n);
    for (float& x : z.left)
        x = rng.nextBipolar();
    return z;
}

struct Output {
    std::vector<float> left, right;
};

// Renders `total` samples in blocks; the buffers start at zero, so they hold what the player added.
Output play(SamplePlayer& p, int total, double frequency = kA4, float gain = 1.0f, int block = 512)
{
    // Rendering goes on from where the player stands, so a second play call on the same player
    // continues the sound. The last block is cut short when total isn't a multiple of block: 10100
    // samples in blocks of 512 end with one of 372.
    Output o { std::vector<float>(static_cast<std::size_t>(total)), std::vector<float>(static_cast<std::size_t>(total)) };
    for (int at = 0; at < total; at += block) {
        const int n = std::min(block, total - at);
        p.render(o.left.data() + at, o.right.data() + at, n, frequency, gain);
    }
    return o;
}

// sampleRate has to be set before start, which already checks it. The source must outlive the
// returned player, as the player keeps a pointer to the zone it plays.
SamplePlayer startedPlayer(const SoundSource& s, const SamplePlayParams& params = {}, double hostRate = kRate,
                           std::uint32_t seed = 1)
{
    SamplePlayer p;
    p.sampleRate = hostRate;
    p.start(&s, 69, 100, params, seed);
    return p;
}

bool allFinite(const Output& o)
{
    auto finite = [](float x) { return std::isfinite(x); };
    return std::all_of(o.left.begin(), o.left.end(), finite) && std::all_of(o.right.begin(), o.right.end(), finite);
}

TEST(SamplePlayer, NothingToPlayLeavesThePlayerDoneAndSilent)
{
    const SoundSource empty;
    const SoundSource tiny = sourceOf(dcZone(3));
    // The cast gives all three items one pointer type, which the braced list needs. A zone of 3
    // samples counts as nothing to play, just like a null source or one with no zones.
    for (const SoundSource* s : { static_cast<const SoundSource*>(nullptr), &empty, &tiny }) {
        SamplePlayer p;
        p.sampleRate = kRate;
        p.start(s, 69, 100, {}, 1);
        EXPECT_TRUE(p.done);
        EXPECT_EQ(p.zone, nullptr);
        const Output o = play(p, 64);
        EXPECT_TRUE(std::all_of(o.left.begin(), o.left.end(), [](float x) { return x == 0.0f; }));
    }
}

TEST(SamplePlayer, UnitIncrementReproducesTheSamplesExactly)
{
    SampleZone z = noiseZone(4000, 7);
    z.right = noiseZone(4000, 8).left;
    const SoundSource s = sourceOf(z);
    // A frequency of 0 has no usable pitch ratio, so the player falls back to the root pitch and
    // the same samples are expected.
    for (double frequency : { kA4, 0.0 }) {
        SamplePlayer p = startedPlayer(s);
        const Output o = play(p, 4000, frequency);
        const int endFade = 96;   // the last 2 ms fade out
        // Of 4000 samples 3999 play, and the last 96 of them (0.002 * 48000) are faded, so the
        // exact comparison stops at 3999 - 96 = 3903. At whole positions interpolation must return
        // the stored sample itself.
        for (int k = 0; k < 3999 - endFade; ++k) {
            ASSERT_EQ(o.left[static_cast<std::size_t>(k)], s.zones[0].left[static_cast<std::size_t>(k)]) << k;
            ASSERT_EQ(o.right[static_cast<std::size_t>(k)], s.zones[0].right[static_cast<std::size_t>(k)]) << k;
        }
    }
}

TEST(SamplePlayer, IncrementIsClampedTo1Over1024To64)
{
    struct Case {
        double octaves;
        double hostRate;
        double expectInc;
    };
    constexpr Case kCases[] = {
        { 4.0, 44100.0, 48000.0 / 44100.0 * 16.0 },   // about 17.4 samples per output sample
        { 7.0, 44100.0, 64.0 },                       // about 139.3, clamped
        { -12.0, 48000.0, 1.0 / 1024.0 },             // 1/4096, clamped
        { 1.0, 96000.0, 1.0 },
    };
    const SoundSource s = sourceOf(dcZone(100000));
    for (const Case& c : kCases) {
        SamplePlayer p = startedPlayer(s, {}, c.hostRate);
        // Playback starts at position 0, so after one output sample pos equals the increment. In
        // the last case one octave up doubles the step and a host at twice the zone's rate halves
        // it, giving 1.
        play(p, 1, kA4 * std::exp2(c.octaves));
        EXPECT_NEAR(p.pos, c.expectInc, 1e-9) << c.octaves << " octaves at " << c.hostRate;
    }
}

TEST(SamplePlayer, OneShotFadesOutOverTheLast2MsAndFinishes)
{
    const SoundSource s = sourceOf(dcZone(10000));
    for (bool reverse : { false, true }) {
        SamplePlayParams params;
        params.reverse = reverse;
        params.loopMode = SamplePlayParams::kLoopOneShot;
        SamplePlayer p = startedPlayer(s, params);
        const Output o = play(p, 10100);
        EXPECT_TRUE(p.done);
        // 9999 samples play (positions 0..9998 forward, 9999..1 in reverse); each of the last 96
        // is scaled by its distance to the end in output samples, over 96.
        for (int k = 9999 - 120; k < 10100; ++k) {
            // At k = 9951 there are 48 samples left, so the expected level is 48 / 96 = 0.5. The
            // window opens at 9879, 24 samples ahead of the fade, and runs on into the silence
            // after the end.
            const double remaining = 9999.0 - k;
            const double expect = k >= 9999 ? 0.0 : std::min(1.0, remaining / 96.0);
            ASSERT_NEAR(o.left[static_cast<std::size_t>(k)], expect, 1e-5) << (reverse ? "reverse " : "forward ") << k;
        }
    }
}

TEST(SamplePlayer, StartsAwayFromTheBeginningFadeInOver1point5Ms)
{
    const SoundSource s = sourceOf(dcZone(48000));
    struct Case {
        float start;
        bool reverse;
        bool expectFade;
    };
    constexpr Case kCases[] = { { 0.0f, false, false }, { 0.5f, false, true }, { 0.0f, true, true } };
    for (const Case& c : kCases) {
        SamplePlayParams params;
        params.start = c.start;
        params.reverse = c.reverse;
        SamplePlayer p = startedPlayer(s, params);
        const Output o = play(p, 200);
        for (int k = 0; k < 200; ++k) {
            // The fade covers 0.0015 * 48000 = 72 samples, so k = 36 expects 0.5. A forward start
            // at the first sample gets no fade, which keeps its attack; a reverse start begins at
            // the far end and does.
            const double expect = c.expectFade ? std::min(1.0, k / 72.0) : 1.0;
            ASSERT_NEAR(o.left[static_cast<std::size_t>(k)], expect, 1e-5) << c.start << " " << c.reverse << " " << k;
        }
    }
}

TEST(SamplePlayer, StartOneIsLimitedAndSeedZeroActsAsTheFixedSeed)
{
    const SoundSource s = sourceOf(dcZone(10001));
    SamplePlayParams params;
    params.start = 1.0f;
    SamplePlayer p = startedPlayer(s, params);
    // The start is held to 0.999 of the last index, 10000, so playback begins near 9990 and there
    // is still something to play.
    EXPECT_NEAR(p.pos, 0.999 * 10000.0, 0.01);
    EXPECT_FALSE(p.done);

    params.start = 0.0f;
    params.startRandom = 1.0f;
    // A xorshift generator seeded with 0 would stay at 0, so a fixed seed stands in for it. The
    // random start position is what shows which seed was used.
    const double zeroSeed = startedPlayer(s, params, kRate, 0).pos;
    EXPECT_EQ(zeroSeed, startedPlayer(s, params, kRate, 0x2545F491u).pos);
    EXPECT_NE(zeroSeed, startedPlayer(s, params, kRate, 1).pos);
    EXPECT_GT(zeroSeed, 0.0);
}

struct LoopCase {
    const char* what;
    int loopMode;
    bool reverse;
    bool zoneLoop;
    std::int64_t zoneStart, zoneEnd;
    float xfade;
    bool expectLoop;
    std::int64_t expectStart, expectEnd, expectXfade;
};

TEST(SamplePlayer, LoopRegionFollowsTheModeAndTheZone)
{
    // Subtracting kMin from kMax would overflow 64 bits, so the loop points have to be clipped
    // before any length is taken.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // The zone has 1000 samples. Automatic mode needs a loop longer than 16 samples and clips it
    // to the data first. The crossfade is the wanted fraction of the loop, limited by the samples
    // before it, or after it in reverse: 0.5 of 400..900 is 250, while 100..900 with a full
    // fraction has only 100 samples of lead-in. Whole mode makes that room by shortening the loop,
    // so a full crossfade leaves 500..1000, or 0..500 in reverse.
    constexpr LoopCase kCases[] = {
        { "auto, loop of 16 samples plays as a one-shot", 0, false, true, 100, 116, 0, false, 0, 0, 0 },
        { "auto, loop of 17 samples loops", 0, false, true, 100, 117, 0, true, 100, 117, 0 },
        { "auto, zone without its loop flag", 0, false, false, 100, 900, 0, false, 0, 0, 0 },
        { "auto, loop end beyond the data ends at the zone's end", 0, false, true, 100, 5000, 0, true, 100, 1000, 0 },
        { "auto, negative loop start", 0, false, true, -50, 500, 0, true, 0, 500, 0 },
        { "auto, loop of length 0", 0, false, true, 500, 500, 0, false, 0, 0, 0 },
        { "auto, loop squeezed to 2 samples at the end", 0, false, true, 999, 2000, 0, false, 0, 0, 0 },
        { "auto, extreme loop points", 0, false, true, kMin, kMax, 0, true, 0, 1000, 0 },
        { "auto, crossfade limited by the lead-in", 0, false, true, 100, 900, 1.0f, true, 100, 900, 100 },
        { "auto reverse, crossfade limited by the material after the loop", 0, true, true, 100, 900, 1.0f, true, 100, 900, 99 },
        { "auto, crossfade as a fraction of the loop", 0, false, true, 400, 900, 0.5f, true, 400, 900, 250 },
        { "whole, full crossfade", 1, false, false, 0, 0, 1.0f, true, 500, 1000, 500 },
        { "whole reverse, full crossfade", 1, true, false, 0, 0, 1.0f, true, 0, 500, 500 },
        { "one-shot ignores the zone loop", 2, false, true, 100, 900, 0, false, 0, 0, 0 },
        { "an unknown mode plays as a one-shot", 7, false, true, 100, 900, 0, false, 0, 0, 0 },
    };
    for (const LoopCase& c : kCases) {
        SampleZone z = dcZone(1000);
        z.loop = c.zoneLoop;
        z.loopStart = c.zoneStart;
        z.loopEnd = c.zoneEnd;
        const SoundSource s = sourceOf(z);
        SamplePlayParams params;
        params.loopMode = c.loopMode;
        params.reverse = c.reverse;
        params.loopXfade = c.xfade;
        SamplePlayer p = startedPlayer(s, params);
        ASSERT_FALSE(p.done) << c.what;
        EXPECT_EQ(p.loop, c.expectLoop) << c.what;
        if (c.expectLoop) {
            EXPECT_EQ(p.loopStart, c.expectStart) << c.what;
            EXPECT_EQ(p.loopEnd, c.expectEnd) << c.what;
            EXPECT_EQ(p.xfade, c.expectXfade) << c.what;
        }
        // 5000 output samples at a step of 1.37 cover 6850 positions, well past the 1000 in the
        // zone: a one-shot must be done by then and a loop must still be running.
        play(p, 5000, kA4 * 1.37);
        EXPECT_EQ(p.done, !c.expectLoop) << c.what;
    }
}

// Largest step between neighbouring output samples while the loop repeats.
float largestStep(const Output& o, std::size_t from)
{
    float step = 0.0f;
    for (std::size_t k = from + 1; k < o.left.size(); ++k)
        step = std::max(step, std::abs(o.left[k] - o.left[k - 1]));
    return step;
}

TEST(SamplePlayer, LoopCrossfadeHidesTheSeam)
{
    // A sine of period 100 looped over 29.25 periods: the bare jump at the seam is a full unit.
    SampleZone z = sineZone(6000, 100.0);
    z.loop = true;
    z.loopStart = 1000;
    z.loopEnd = 3925;
    const SoundSource s = sourceOf(z);
    const float naturalStep = static_cast<float>(2.0 * std::numbers::pi / 100.0);
    for (bool reverse : { false, true }) {
        SamplePlayParams params;
        params.reverse = reverse;
        params.loopXfade = 0.0f;
        SamplePlayer bare = startedPlayer(s, params);
        EXPECT_GT(largestStep(play(bare, 20000), 0), 0.5f) << "the test needs an audible seam";

        params.loopXfade = 0.3f;
        SamplePlayer faded = startedPlayer(s, params);
        EXPECT_GT(faded.xfade, 500);
        const Output o = play(faded, 20000);
        // 0.3 of the 2925-sample loop is about 877, which fits in the 1000 samples of lead-in. The
        // comparison starts at sample 100 to leave out any start fade, which lasts 72, and allows
        // 0.0628 * 1.6, about 0.1 per step, against a jump of 1 at the bare seam.
        EXPECT_LT(largestStep(o, 100), naturalStep * 1.6f) << (reverse ? "reverse" : "forward");
        EXPECT_FALSE(faded.done);
    }
}

TEST(SamplePlayer, CorrelatedCrossfadeIsLinearAndUncorrelatedKeepsPower)
{
    // Whole periods: the blended regions are identical, corr is 1, and the output stays the sine.
    SampleZone periodic = sineZone(6000, 100.0);
    periodic.loop = true;
    periodic.loopStart = 1000;
    periodic.loopEnd = 4000;
    const SoundSource sine = sourceOf(periodic);
    SamplePlayParams params;
    params.loopXfade = 0.5f;
    SamplePlayer p = startedPlayer(sine, params);
    // corr is read before any rendering, so start has to compute it. With a value of 1 the two
    // weights must add up to 1, since weights that keep power would swell the blend by up to 3 dB
    // in the middle.
    EXPECT_NEAR(p.corr, 1.0f, 1e-4f);
    const Output o = play(p, 20000);
    for (std::size_t k = 0; k < o.left.size(); ++k)
        ASSERT_NEAR(o.left[k], std::sin(2.0 * std::numbers::pi * static_cast<double>(k) / 100.0), 2e-4) << k;

    // Noise: corr near 0, and the middle of the crossfade keeps the level (a linear blend of two
    // unrelated signals would dip by 3 dB there).
    SampleZone noise = noiseZone(40000, 3);
    noise.loop = true;
    noise.loopStart = 10000;
    noise.loopEnd = 30000;
    const SoundSource ns = sourceOf(noise);
    params.loopXfade = 0.5f;
    SamplePlayer q = startedPlayer(ns, params);
    EXPECT_EQ(q.xfade, 10000);
    EXPECT_LT(q.corr, 0.2f);
    const Output n = play(q, 30000);
    double fadeSum = 0.0, plainSum = 0.0;
    for (std::size_t k = 23750; k < 26250; ++k)   // the middle of the crossfade, 20000..30000
        fadeSum += static_cast<double>(n.left[k]) * n.left[k];
    // A window of the same 2500 samples ahead of the crossfade is the reference. A linear blend
    // would halve the power at the centre, 0.25 + 0.25 = 0.5, and fail the 0.75 dB limit.
    for (std::size_t k = 11250; k < 13750; ++k)
        plainSum += static_cast<double>(n.left[k]) * n.left[k];
    EXPECT_NEAR(10.0 * std::log10(fadeSum / plainSum), 0.0, 0.75);
}

TEST(SamplePlayer, GainAppliesAtOnceThenGlidesBetweenBlocks)
{
    SampleZone z = dcZone(10000);
    const SoundSource s = sourceOf(z);
    SamplePlayParams params;
    params.loopMode = SamplePlayParams::kLoopWhole;
    SamplePlayer p = startedPlayer(s, params);
    std::vector<float> l(100), r(100);
    p.render(l.data(), r.data(), 100, kA4, 0.5f);
    for (float x : l)
        ASSERT_FLOAT_EQ(x, 0.5f);
    // render adds to the buffers, so the left one has to be cleared before the second block is
    // measured. The gain then climbs from the last block's 0.5: at k = 50 it is 0.75, and 1.0
    // itself is reached only as the block ends.
    std::fill(l.begin(), l.end(), 0.0f);
    p.render(l.data(), r.data(), 100, kA4, 1.0f);
    for (int k = 0; k < 100; ++k)
        ASSERT_NEAR(l[static_cast<std::size_t>(k)], 0.5 + 0.5 * k / 100.0, 1e-5);
}

TEST(SamplePlayer, StartAndRenderAllocateNothing)
{
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
    SampleZone z = noiseZone(20000, 5);
    z.right = noiseZone(20000, 6).left;
    z.loop = true;
    z.loopStart = 2000;
    z.loopEnd = 18000;
    const SoundSource s = sourceOf(z);
    std::vector<float> l(512), r(512);
    SamplePlayer p;
    p.sampleRate = kRate;
    for (int mode = 0; mode < 3; ++mode) {
        for (bool reverse : { false, true }) {
            SamplePlayParams params { .start = 0.3f, .startRandom = 0.2f, .reverse = reverse, .loopMode = mode,
                                      .loopXfade = 0.4f, .timbreShift = 2 };
            // The scope opens after params is built and covers both start and render. One player
            // is started again for each mode and direction, so a restart has to work without
            // allocating too.
            test::AllocScope scope;
            p.start(&s, 64, 90, params, 99);
            for (int b = 0; b < 20; ++b)
                p.render(l.data(), r.data(), 512, 523.25, 0.7f);
            EXPECT_EQ(scope.count(), 0u);
        }
    }
}

TEST(SamplePlayer, BadZoneDataPlaysSilence)
{
    struct Case {
        const char* what;
        void (*damage)(SampleZone&);
    };
    constexpr Case kCases[] = {
        { "NaN sample rate", [](SampleZone& z) { z.sampleRate = std::numeric_limits<double>::quiet_NaN(); } },
        { "infinite sample rate", [](SampleZone& z) { z.sampleRate = std::numeric_limits<double>::infinity(); } },
        { "zero sample rate", [](SampleZone& z) { z.sampleRate = 0.0; } },
        { "negative sample rate", [](SampleZone& z) { z.sampleRate = -48000.0; } },
        { "NaN fine tune", [](SampleZone& z) { z.fineCents = std::numeric_limits<float>::quiet_NaN(); } },
        { "infinite fine tune", [](SampleZone& z) { z.fineCents = std::numeric_limits<float>::infinity(); } },
        { "empty zone", [](SampleZone& z) { z.left.clear(); } },
        { "right channel of 3 samples", [](SampleZone& z) { z.right.assign(3, 1.0f); } },
    };
    for (const Case& c : kCases) {
        SampleZone z = dcZone(1000);
        SoundSource s = sourceOf(z);
        // The damage is done to the zone inside the source, since sourceOf has already copied z.
        // An empty right channel means mono, but one of 3 samples cuts the playable length to 3,
        // which is too short to play.
        c.damage(s.zones[0]);
        SamplePlayer p = startedPlayer(s);
        EXPECT_TRUE(p.done) << c.what;
        const Output o = play(p, 256);
        EXPECT_TRUE(std::all_of(o.left.begin(), o.left.end(), [](float x) { return x == 0.0f; })) << c.what;
    }

    SamplePlayer nanHost;
    nanHost.sampleRate = std::numeric_limits<double>::quiet_NaN();
    const SoundSource s = sourceOf(dcZone(1000));
    nanHost.start(&s, 69, 100, {}, 1);
    EXPECT_TRUE(nanHost.done);
}

TEST(SamplePlayer, ChannelsOfDifferentLengthsPlayTheShorterLength)
{
    SampleZone z = dcZone(1000);
    z.right.assign(400, 0.5f);
    const SoundSource s = sourceOf(z);
    for (bool reverse : { false, true }) {
        SamplePlayParams params;
        params.reverse = reverse;
        params.loopMode = SamplePlayParams::kLoopWhole;
        params.loopXfade = 1.0f;
        SamplePlayer p = startedPlayer(s, params);
        EXPECT_EQ(p.length, 400);
        EXPECT_LE(p.loopEnd, 400);
        const Output o = play(p, 3000, kA4 * 3.3);
        EXPECT_TRUE(allFinite(o));
    }
}

TEST(SamplePlayer, NonFiniteInputsNeverReachTheOutput)
{
    SampleZone z = noiseZone(5000, 11);
    z.left[2500] = std::numeric_limits<float>::quiet_NaN();
    z.left[2600] = std::numeric_limits<float>::infinity();
    z.loop = true;
    z.loopStart = 1000;
    z.loopEnd = 4000;
    const SoundSource s = sourceOf(z);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    SamplePlayParams params { .start = nan, .startRandom = nan, .reverse = false, .loopMode = 0, .loopXfade = nan };
    SamplePlayer p = startedPlayer(s, params);
    ASSERT_FALSE(p.done);
    EXPECT_EQ(p.pos, 0.0);
    EXPECT_EQ(p.xfade, 0);

    Output o = play(p, 6000, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(allFinite(o));
    std::vector<float> l(64), r(64);
    // The three blocks add into the same buffers, so a NaN or infinity from any of them would
    // still be there at the check. The last block uses good values because the gain glides from
    // the previous one, and a bad gain must not be carried over.
    p.render(l.data(), r.data(), 64, kA4, nan);
    p.render(l.data(), r.data(), 64, std::numeric_limits<double>::infinity(), std::numeric_limits<float>::infinity());
    p.render(l.data(), r.data(), 64, kA4, 1.0f);
    for (float x : l)
        EXPECT_TRUE(std::isfinite(x));
}

TEST(SamplePlayer, DamagedLoopsStayInsideTheZone)
{
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Loop {
        std::int64_t start, end;
    };
    // Among the pairs are loops that run backwards, lie wholly outside the data or overflow when
    // subtracted. The pair kMin, kMin + 20 has a plausible length of 20 but no sample in the zone.
    constexpr Loop kLoops[] = { { 0, 1000 }, { 990, 1000 }, { 900, 100 }, { -5, 3 }, { 2000, 3000 },
                                { 0, kMax }, { kMin, kMax }, { kMax - 1, kMax }, { kMin, kMin + 20 }, { 980, 999 } };
    for (const Loop& lp : kLoops) {
        // Only the automatic and whole-zone modes are tried, as one-shot playback ignores the loop
        // points.
        for (int mode = 0; mode < 2; ++mode) {
            for (bool reverse : { false, true }) {
                for (float xf : { 0.0f, 0.5f, 1.0f }) {
                    SampleZone z = noiseZone(1000, 2);
                    z.right = noiseZone(1000, 4).left;
                    z.loop = true;
                    z.loopStart = lp.start;
                    z.loopEnd = lp.end;
                    const SoundSource s = sourceOf(z);
                    SamplePlayParams params { .start = 0.8f, .startRandom = 0.5f, .reverse = reverse, .loopMode = mode,
                                              .loopXfade = xf };
                    SamplePlayer p = startedPlayer(s, params);
                    if (p.loop) {
                        EXPECT_GE(p.loopStart, 0);
                        EXPECT_LE(p.loopEnd, 1000);
                        EXPECT_GE(p.loopEnd - p.loopStart, 4);
                    }
                    for (double freq : { kA4 * 0.37, kA4 * 41.0 }) {
                        const Output o = play(p, 3000, freq, 1.0f, 97);
                        EXPECT_TRUE(allFinite(o));
                        // A step is at most 64 samples, so the position may end up to 64 outside
                        // the 1000-sample zone but no further. Blocks of 97 put the block edges at
                        // changing places in the loop.
                        EXPECT_GE(p.pos, -64.0);
                        EXPECT_LE(p.pos, 1064.0);
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace orrery::dsp
