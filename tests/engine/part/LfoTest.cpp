#include "engine/part/Lfo.h"

#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace orrery {
namespace {

using Params = std::array<float, 10>;

// Sine, 1 Hz, no sync, full depth, no delay or fade, trigger "Note", bipolar.
Params baseParams()
{
    Params p {};
    p[lfoparam::wave] = 0.0f;
    p[lfoparam::rate] = 1.0f;
    p[lfoparam::depth] = 1.0f;
    p[lfoparam::trigger] = 1.0f;
    return p;
}

Lfo startedLfo(double startPhase = 0.0, std::uint32_t seed = 0x2468ACEFu, double sampleRate = 48000.0)
{
    Lfo lfo;
    lfo.sampleRate = sampleRate;
    lfo.state = seed;
    lfo.restart(startPhase);
    return lfo;
}

// Counts how often the LFO's phase wraps while it runs for `seconds` in 64-sample ticks.
int countWraps(Lfo& lfo, const Params& p, double seconds, double bpm = 120.0, const double* ppq = nullptr,
               float rateScale = 1.0f)
{
    int wraps = 0;
    const int ticks = static_cast<int>(seconds * lfo.sampleRate / 64.0);
    for (int i = 0; i < ticks; ++i) {
        const double before = lfo.phase;
        lfo.tick(64, p.data(), bpm, rateScale, 0.0f, ppq);
        if (lfo.phase < before)
            ++wraps;
    }
    return wraps;
}

struct WaveCase {
    int wave;
    double phase;
    float expected;
};

// Values read off each wave's definition at chosen phases (random waves use the values the
// test plants: current 0.3, previous -1 -> current 1 for smooth random, chaos 0.75).
constexpr WaveCase kWaveCases[] = {
    { 0, 0.25, 1.0f },   { 0, 0.75, -1.0f },    { 1, 0.0, -1.0f },    { 1, 0.5, 1.0f },
    { 1, 0.75, 0.0f },   { 2, 0.75, 0.5f },     { 3, 0.25, 0.5f },    { 4, 0.49, 1.0f },
    { 4, 0.5, -1.0f },   { 5, 0.2, 1.0f },      { 5, 0.3, -1.0f },    { 6, 0.05, 1.0f },
    { 6, 0.15, -1.0f },  { 9, 0.0, -1.0f },     { 9, 0.999999, 1.0f },     { 10, 0.0, 1.0f },
    { 10, 0.999999, -1.0f },  { 11, 0.3, -1.0f / 3.0f }, { 11, 0.99, 1.0f }, { 12, 0.99, 1.0f },
    { 12, 0.0, -1.0f },  { 13, 0.5, 1.0f },     { 13, 0.0, -1.0f },   { 14, 0.0, 0.14382766f },
    { 16, 0.1, 1.0f },   { 16, 0.2, -1.0f },    { 17, 0.1, 1.0f },    { 17, 0.3, 0.2f },
    { 17, 0.7, -1.0f },  { 7, 0.6, 0.3f },      { 8, 0.5, 0.0f },     { 8, 0.999999, 1.0f },
    { 15, 0.4, 0.5f },   { 18, 0.3, 0.0f },     { -1, 0.3, 0.0f },
};

TEST(Lfo, WavesFollowTheirDefinitions)
{
    for (const WaveCase& c : kWaveCases) {
        Lfo lfo = startedLfo(c.phase);
        lfo.current = 0.3f;
        lfo.chaos = 0.75f;
        if (c.wave == 8) {
            lfo.previous = -1.0f;
            lfo.current = 1.0f;
        }
        Params p = baseParams();
        p[lfoparam::wave] = static_cast<float>(c.wave);
        lfo.tick(0, p.data(), 120.0, 1.0f, 0.0f, nullptr);  // no time passes: the phase stays
        EXPECT_NEAR(lfo.output, c.expected, 2e-5f) << "wave " << c.wave << " at phase " << c.phase;
    }
}

TEST(Lfo, RatesSyncDivisionsAndTheirLimits)
{
    struct Case {
        float rate;
        float sync;
        float rateScale;
        double bpm;
        double seconds;
        int wraps;
    };
    const Case cases[] = {
        { 2.0f, 0.0f, 1.0f, 120.0, 5.0, 10 },    // free 2 Hz
        { 2.0f, 0.0f, 2.0f, 120.0, 5.0, 20 },    // rate scale doubles it
        { 2.0f, 8.0f, 1.0f, 120.0, 5.0, 10 },    // 1/4 at 120 bpm = 2 Hz
        { 2.0f, 4.0f, 1.0f, 120.0, 8.0, 4 },     // 1 bar at 120 bpm = 0.5 Hz
        { 2.0f, 11.0f, 1.0f, 90.0, 4.0, 12 },    // 1/8 at 90 bpm = 3 Hz
        { 2.0f, 25.0f, 1.0f, 120.0, 5.0, 5 },    // a sync choice past the table runs at 1 Hz
        { 500.0f, 0.0f, 1.0f, 120.0, 1.0, 200 }, // limited to 200 Hz
    };
    for (const double sampleRate : { 44100.0, 48000.0, 192000.0 }) {
        for (const Case& c : cases) {
            Lfo lfo = startedLfo(0.0, 1u, sampleRate);
            Params p = baseParams();
            p[lfoparam::rate] = c.rate;
            p[lfoparam::sync] = c.sync;
            const int wraps = countWraps(lfo, p, c.seconds, c.bpm, nullptr, c.rateScale);
            EXPECT_NEAR(wraps, c.wraps, 1) << "rate " << c.rate << " sync " << c.sync << " at " << sampleRate;
        }
    }

    // A rate of 0 still moves, at 0.001 Hz: after 10 s the phase is 0.01.
    Lfo slow = startedLfo();
    Params p = baseParams();
    p[lfoparam::rate] = 0.0f;
    countWraps(slow, p, 10.0);
    EXPECT_NEAR(slow.phase, 0.01, 1e-4);
}

TEST(Lfo, FreeSyncedLfoLocksToTheSongPosition)
{
    Params p = baseParams();
    p[lfoparam::wave] = 2.0f;   // saw up: the output reads the phase
    p[lfoparam::sync] = 8.0f;   // 1/4
    p[lfoparam::trigger] = 0.0f;  // Free
    p[lfoparam::phase] = 0.25f;

    Lfo lfo = startedLfo(0.6);
    countWraps(lfo, p, 0.3);  // whatever happened before
    const double position = 3.0;
    lfo.tick(64, p.data(), 120.0, 1.0f, 0.0f, &position);
    EXPECT_NEAR(lfo.phase, 0.25, 1e-12);
    EXPECT_NEAR(lfo.output, -0.5f, 1e-6f);

    // 1/8 (half a beat) at position 3.2: fractional part of 6.4 + 0.25.
    p[lfoparam::sync] = 11.0f;
    const double later = 3.2;
    lfo.tick(64, p.data(), 120.0, 1.0f, 0.0f, &later);
    EXPECT_NEAR(lfo.phase, 0.65, 1e-9);

    // The same LFO with trigger "Note" ignores the position and runs at bpm / 60.
    p[lfoparam::sync] = 8.0f;
    p[lfoparam::trigger] = 1.0f;
    Lfo noteLfo = startedLfo();
    const double fixed = 3.0;
    EXPECT_NEAR(countWraps(noteLfo, p, 5.0, 120.0, &fixed), 10, 1);
}

TEST(Lfo, TempoLockedWrapStartsANewRandomCycle)
{
    Params p = baseParams();
    p[lfoparam::wave] = 7.0f;  // sample & hold
    p[lfoparam::sync] = 8.0f;
    p[lfoparam::trigger] = 0.0f;
    Lfo lfo = startedLfo();
    const float first = lfo.current;
    double position = 0.9;
    lfo.tick(64, p.data(), 120.0, 1.0f, 0.0f, &position);
    EXPECT_EQ(lfo.current, first);
    position = 1.1;  // phase 0.1 < 0.9 - 0.5: wrapped
    lfo.tick(64, p.data(), 120.0, 1.0f, 0.0f, &position);
    EXPECT_NE(lfo.current, first);
    EXPECT_EQ(lfo.output, lfo.current);
}

TEST(Lfo, DelayThenFadeIn)
{
    struct Case {
        float delay;
        float fade;
        double atSeconds;
        float expected;
    };
    const Case cases[] = {
        { 1.0f, 0.0f, 0.99, 0.0f }, { 1.0f, 0.0f, 1.01, 1.0f },  // delay 1 s, no fade: off, then full
        { 1.0f, 2.0f, 2.0, 0.5f },  { 1.0f, 2.0f, 3.5, 1.0f },   // fade over 2 s after the delay
        { 0.0f, 1.0f, 0.25, 0.25f },
    };
    for (const Case& c : cases) {
        Params p = baseParams();
        p[lfoparam::wave] = 4.0f;  // square, held at +1 by a very slow rate
        p[lfoparam::rate] = 0.01f;
        p[lfoparam::delay] = c.delay;
        p[lfoparam::fade] = c.fade;
        Lfo lfo = startedLfo();
        const int samples = static_cast<int>(c.atSeconds * 48000.0);
        for (int done = 0; done < samples; done += 48)
            lfo.tick(48, p.data(), 120.0, 1.0f, 0.0f, nullptr);
        EXPECT_NEAR(lfo.output, c.expected, 2e-3f) << "delay " << c.delay << " fade " << c.fade << " at " << c.atSeconds;
    }
}

TEST(Lfo, DepthUnipolarAndSmoothing)
{
    Params p = baseParams();
    p[lfoparam::wave] = 4.0f;
    p[lfoparam::rate] = 0.001f;

    struct Case {
        double phase;
        float depth;
        float depthOffset;
        float unipolar;
        float expected;
    };
    const Case cases[] = {
        { 0.2, 1.0f, 0.0f, 1.0f, 1.0f },   { 0.7, 1.0f, 0.0f, 1.0f, 0.0f },   // unipolar square: 1 and 0
        { 0.2, 0.5f, 0.25f, 0.0f, 0.75f }, { 0.7, 0.5f, 0.75f, 0.0f, -1.0f }, // depth offset, clamped to 1
        { 0.2, 0.5f, -0.75f, 0.0f, 0.0f },
    };
    for (const Case& c : cases) {
        Lfo lfo = startedLfo(c.phase);
        p[lfoparam::depth] = c.depth;
        p[lfoparam::unipolar] = c.unipolar;
        lfo.tick(32, p.data(), 120.0, 1.0f, c.depthOffset, nullptr);
        EXPECT_NEAR(lfo.output, c.expected, 1e-6f);
    }

    // Smooth 1 = a 0.25 s time constant: a step from +1 to -1 is 1 - 2/e of the way after 0.25 s.
    p[lfoparam::depth] = 1.0f;
    p[lfoparam::unipolar] = 0.0f;
    p[lfoparam::smooth] = 1.0f;
    Lfo lfo = startedLfo(0.7);
    lfo.smoothed = 1.0f;
    for (int i = 0; i < 12000 / 64 + 1; ++i)
        lfo.tick(64, p.data(), 120.0, 1.0f, 0.0f, nullptr);
    const double seconds = (12000 / 64 + 1) * 64 / 48000.0;
    EXPECT_NEAR(lfo.output, -1.0 + 2.0 * std::exp(-seconds / 0.2501), 1e-4);
}

TEST(Lfo, RestartDrawsRepeatableRandomValues)
{
    Lfo a = startedLfo(0.3, 777u);
    Lfo b = startedLfo(0.3, 777u);
    Lfo c = startedLfo(0.3, 778u);
    EXPECT_EQ(a.phase, 0.3);
    EXPECT_EQ(a.elapsed, 0.0);
    EXPECT_TRUE(a.started);
    EXPECT_EQ(a.current, a.previous);
    EXPECT_GE(a.chaos, 0.37f);
    EXPECT_LT(a.chaos, 0.57f);
    EXPECT_NE(a.current, c.current);

    // Sample & hold and chaos: every cycle a new value, the same sequence for the same seed,
    // values in range, the chaos map staying inside (0, 1).
    Params p = baseParams();
    p[lfoparam::wave] = 7.0f;
    p[lfoparam::rate] = 10.0f;
    int changes = 0;
    float last = a.output;
    for (int i = 0; i < 750; ++i) {
        a.tick(64, p.data(), 120.0, 1.0f, 0.0f, nullptr);
        b.tick(64, p.data(), 120.0, 1.0f, 0.0f, nullptr);
        ASSERT_EQ(a.output, b.output);
        ASSERT_GE(a.output, -1.0f);
        ASSERT_LT(a.output, 1.0f);
        ASSERT_GT(a.chaos, 0.0f);
        ASSERT_LT(a.chaos, 1.0f);
        changes += a.output != last ? 1 : 0;
        last = a.output;
    }
    EXPECT_NEAR(changes, 10, 1);  // one second at 10 Hz
}

// Moving a clock through a whole block at once must land exactly where one advance per step
// lands, wraps and their random draws included, whatever the block length and rate.
TEST(Lfo, AdvancingInStepsMatchesOneAdvancePerStep)
{
    const double kRates[] = { 0.05, 3.7, 200.0 };
    const int kLengths[] = { 0, 1, 63, 64, 256, 1000 };
    for (double rate : kRates)
        for (int length : kLengths) {
            Params p = baseParams();
            p[lfoparam::rate] = static_cast<float>(rate);
            Lfo stepped = startedLfo(0.9);
            Lfo once = stepped;
            const Lfo::Pace pace = stepped.pace(p.data(), 120.0, 1.0f);
            for (int block = 0; block < 20; ++block) {
                for (int t = 0; t < length; t += 64)
                    stepped.advance(std::min(64, length - t), pace, nullptr);
                once.advanceSteps(length, 64, pace);
            }
            const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
            EXPECT_TRUE(same(stepped.phase, once.phase)) << rate << " Hz, " << length;
            EXPECT_TRUE(same(stepped.elapsed, once.elapsed)) << rate << " Hz, " << length;
            EXPECT_EQ(stepped.state, once.state) << rate << " Hz, " << length;
            EXPECT_EQ(stepped.next, once.next) << rate << " Hz, " << length;
            EXPECT_EQ(stepped.chaos, once.chaos) << rate << " Hz, " << length;
        }
}

TEST(Lfo, DamagedParametersGiveFiniteOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int field = 0; field < 10; ++field) {
        Params p = baseParams();
        p[static_cast<std::size_t>(field)] = nan;
        Lfo lfo = startedLfo(0.1);
        for (int i = 0; i < 20; ++i) {
            lfo.tick(64, p.data(), 120.0, 1.0f, 0.0f, nullptr);
            ASSERT_TRUE(std::isfinite(lfo.output)) << "field " << field;
        }
    }
}

} // namespace
} // namespace orrery
