/*
 * Drives a stereo voice filter through its public calls and checks the results inside its
 * FilterCore. The usual order is prepare, which sizes the comb lines, then setType, then
 * setParams, which computes new coefficient targets, then process, which filters both channels in
 * place while the current coefficients move to those targets. Several tests copy the FilterCore by
 * value first and compare its arrays byte by byte afterwards.
 */
#include "dsp/filter/VoiceFilter.h"

#include "dsp/filter/TwoPoleEngine.h"
#include "tests/dsp/filter/FilterTestKit.h"
#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using orrery::dsp::FilterCore;
using orrery::dsp::findFilterTypeById;
using orrery::dsp::VoiceFilter;
using orrery::test::Knobs;
using orrery::test::makeFilter;
namespace detail = orrery::dsp::detail;

// Gives repeatable white noise from a 32-bit xorshift. The top 24 bits are scaled to the range
// from -1 up to but not including 1. The seed must not be 0: xorshift never leaves that value, so
// each sample would be -1.
std::vector<float> noise(int n, std::uint32_t seed)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    std::uint32_t s = seed;
    for (auto& x : v) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        x = static_cast<float>(s >> 8) / 8388608.0f - 1.0f;
    }
    return v;
}

TEST(VoiceFilter, PrepareSizesTheCombLinesForTheRate)
{
    // The expected length is ceil(rate / 25) + 8, so 44100 gives 1764 + 8 = 1772. Rates of 0 and
    // 1000 are expected to fall back to 48000, hence 1920 + 8 = 1928.
    struct Case {
        double rate;
        float expectRate;
        int expectLength;
    };
    constexpr Case kCases[] = { { 0.0, 48000.0f, 1928 },     { 1000.0, 48000.0f, 1928 }, { 44100.0, 44100.0f, 1772 },
                                { 96000.0, 96000.0f, 3848 }, { 192000.0, 192000.0f, 7688 } };
    for (const auto& c : kCases) {
        VoiceFilter f;
        f.prepare(c.rate);
        EXPECT_EQ(f.impl->sampleRate, c.expectRate) << c.rate;
        EXPECT_EQ(f.impl->delayLength, c.expectLength) << c.rate;
        EXPECT_EQ(f.impl->delayL.size(), static_cast<std::size_t>(c.expectLength));
        EXPECT_EQ(f.impl->delayR.size(), static_cast<std::size_t>(c.expectLength));
        EXPECT_TRUE(f.impl->fresh);
    }
}

TEST(VoiceFilter, WarpDriveAndSaturationStagesGiveTheirWorkedOutValues)
{
    EXPECT_NEAR(detail::warpGain(1000.0f, 48000.0f), std::tan(std::numbers::pi / 48.0), 1e-7);
    EXPECT_NEAR(detail::warpGain(1000.0f, 48000.0f), 0.0655435f, 1e-7);
    // The cutoff is held to a range before the tangent is taken: 2 Hz gives the same as 5 Hz, and
    // 30000 Hz the same as 22560 Hz, which is 0.47 of the rate. That keeps the tangent clear of
    // its pole at half the rate.
    EXPECT_EQ(detail::warpGain(2.0f, 48000.0f), detail::warpGain(5.0f, 48000.0f));
    EXPECT_EQ(detail::warpGain(30000.0f, 48000.0f), detail::warpGain(22560.0f, 48000.0f));
    // Above pi/4 the reciprocal form keeps the approximation accurate up to the limit.
    EXPECT_NEAR(detail::warpGain(20000.0f, 48000.0f), std::tan(std::numbers::pi * 20000.0 / 48000.0), 1e-4);

    FilterCore core;
    // Full drive at 24 dB gives an input gain of 10^(24/20) = 15.8489. The output gain takes back
    // 0.4 of those decibels, 10^(-9.6/20) = 0.331131. Zero drive has to give exactly 1 on both
    // sides.
    detail::driveGains(core, 1.0f, 24.0f, 0.4f, 0.0f);
    EXPECT_NEAR(core.driveIn, 15.8489f, 1e-4);
    EXPECT_NEAR(core.driveOut, 0.331131f, 1e-6);
    detail::driveGains(core, 0.0f, 24.0f, 0.4f, 0.0f);
    EXPECT_EQ(core.driveIn, 1.0f);
    EXPECT_EQ(core.driveOut, 1.0f);

    float sat[5];
    // With no bias and no hardness the input scale is 1 / 1.6 = 0.625 and the output scale 1.6,
    // whose product of 1 keeps small signals at unit gain.
    detail::writeSat(core, sat, 1.6f, 0.0f, 0.0f);
    const float expect[5] = { 0.625f, 0.0f, 0.0f, 0.0f, 1.6000002f };
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(sat[i], expect[i], 1e-6) << i;
}

// Small signals pass the saturation stage with unit gain and no offset, whatever its shape.
TEST(VoiceFilter, SaturationHasUnitSmallSignalGain)
{
    struct Shape {
        float knee, bias, hardness;
    };
    constexpr Shape kShapes[] = { { 1.6f, 0.0f, 0.0f }, { 1.2f, 0.6f, 0.0f }, { 0.7f, 0.4f, 0.75f }, { 1.0f, 0.0f, 1.0f } };
    for (const auto& s : kShapes) {
        FilterCore core;
        float sat[5];
        detail::writeSat(core, sat, s.knee, s.bias, s.hardness);
        EXPECT_NEAR(detail::saturate<true>(0.0f, sat), 0.0f, 1e-6);
        EXPECT_NEAR(detail::saturate<true>(1e-3f, sat) / 1e-3f, 1.0f, 2e-3) << s.knee << ' ' << s.bias;
        EXPECT_NEAR(detail::saturate<true>(-1e-3f, sat) / -1e-3f, 1.0f, 2e-3) << s.knee << ' ' << s.bias;
    }
}

TEST(VoiceFilter, ClassicLp12CoefficientsAtOneKilohertz)
{
    auto f = makeFilter("classic_lp12", 48000.0, Knobs { .cutoff = 1000.0f });
    const float* c = f.impl->current;
    struct Coeff {
        int index;
        float value;
    };
    // Each coefficient takes two neighbouring floats, left at the even index and right at the odd
    // one. With g = 0.0655435 and damping 1.414, a1 = 1 / (1 + g * (g + 1.414)) = 0.9115983. Index
    // 0 is then 2 * a1 - 1, index 14 is g * a1 = 0.0597493, index 12 is g * g * a1 = 0.0039162,
    // and index 16 is 1 minus index 12.
    constexpr Coeff kExpect[] = { { 0, 0.8231966f }, { 2, -0.1194986f }, { 4, 0.1194986f }, { 6, 0.9921676f },
                                  { 8, 0.1194986f }, { 10, 0.0078324f }, { 12, 0.0039162f }, { 14, 0.0597493f },
                                  { 16, 0.9960838f } };
    for (const auto& e : kExpect) {
        EXPECT_NEAR(c[e.index], e.value, 1e-6) << "left " << e.index;
        EXPECT_NEAR(c[e.index + 1], e.value, 1e-6) << "right " << e.index;
    }
}

TEST(VoiceFilter, OffAndOutOfRangeTypesLeaveTheSignalUntouched)
{
    for (int index : { 0, -1, 69, 1000 }) {
        VoiceFilter f;
        f.prepare(48000.0);
        // A working type goes in first, so an out-of-range index has to switch the filter off
        // rather than leave type 2 running.
        f.setType(2);
        f.setType(index);
        EXPECT_EQ(f.typeIndex, 0);
        auto l = noise(300, 1), r = noise(300, 2);
        const auto l0 = l, r0 = r;
        f.setParams(500.0f, 1.0f, 1.0f, 1.0f);
        f.process(l.data(), r.data(), 300);
        EXPECT_EQ(l, l0);
        EXPECT_EQ(r, r0);
    }
}

TEST(VoiceFilter, EmptyBlocksAndNullBuffersChangeNothing)
{
    auto f = makeFilter("classic_lp12", 48000.0, Knobs { .cutoff = 300.0f, .resonance = 0.5f });
    auto l = noise(64, 3), r = noise(64, 4);
    f.process(l.data(), r.data(), 64);
    // New knobs make the targets differ from the current coefficients, so a call that wrongly
    // started a glide would show up in the comparison below.
    f.setParams(2000.0f, 0.2f, 0.0f, 0.0f);
    FilterCore before = *f.impl;
    float x = 0.5f;
    f.process(&x, nullptr, 1);
    f.process(nullptr, &x, 1);
    f.process(&x, &x, 0);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(std::memcmp(before.state, f.impl->state, sizeof before.state), 0);
    EXPECT_EQ(std::memcmp(before.current, f.impl->current, sizeof before.current), 0);
    EXPECT_EQ(std::memcmp(before.target, f.impl->target, sizeof before.target), 0);
}

TEST(VoiceFilter, NonFiniteKnobsAreIgnored)
{
    auto f = makeFilter("classic_lp12", 48000.0, Knobs { .cutoff = 700.0f, .resonance = 0.3f, .drive = 0.2f, .variant = 0.1f });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each bad knob keeps its own earlier value. Finite values outside the range are clamped
    // instead: the second call brings 5 Hz up to 20 and holds the other three to 0..1.
    f.setParams(nan, inf, -inf, nan);
    EXPECT_EQ(f.impl->cutoff, 700.0f);
    EXPECT_EQ(f.impl->resonance, 0.3f);
    EXPECT_EQ(f.impl->drive, 0.2f);
    EXPECT_EQ(f.impl->variant, 0.1f);
    f.setParams(5.0f, 2.0f, -1.0f, 7.0f);
    EXPECT_EQ(f.impl->cutoff, 20.0f);
    EXPECT_EQ(f.impl->resonance, 1.0f);
    EXPECT_EQ(f.impl->drive, 0.0f);
    EXPECT_EQ(f.impl->variant, 1.0f);
}

// Types of one kind and kind parameter share the state layout: switching between them keeps
// the state and glides; anything else restarts from zero.
TEST(VoiceFilter, TypeChangesKeepOrClearTheState)
{
    struct Case {
        const char* from;
        const char* to;
        bool keeps;
    };
    constexpr Case kCases[] = {
        { "classic_lp12", "classic_hp12", true }, { "classic_lp12", "classic_lp18", false },
        { "allpass_4", "phaser_4", true },         { "allpass_4", "allpass_6", false },
        { "vowel", "vowel_soprano", true },         { "vowel", "resonator", false },
        { "comb_pos", "comb_neg", true },           { "comb_pos", "metal_pipe", false },
        { "sallen_lp", "sallen_hp", false },        { "ladder_lp24", "fat_hp", true },
    };
    for (const auto& c : kCases) {
        const Knobs k { .cutoff = 400.0f, .resonance = 0.6f };
        auto f = makeFilter(c.from, 48000.0, k);
        // Noise fills the state first; with an all-zero state, kept and cleared would look the
        // same.
        auto l = noise(512, 5), r = noise(512, 6);
        orrery::test::run(f, l, r, k);
        const FilterCore before = *f.impl;
        const int delayPos = f.impl->delayPos;
        f.setType(findFilterTypeById(c.to));
        const bool stateKept = std::memcmp(before.state, f.impl->state, sizeof before.state) == 0
                               && f.impl->delayPos == delayPos;
        EXPECT_EQ(stateKept, c.keeps) << c.from << " -> " << c.to;
        // Kept: the coefficients glide from where they were. Cleared: they snap to the new targets.
        const float* expectCurrent = c.keeps ? before.current : f.impl->target;
        EXPECT_EQ(std::memcmp(expectCurrent, f.impl->current, sizeof before.current), 0) << c.from << " -> " << c.to;
        if (!c.keeps) {
            for (const auto& ch : f.impl->state)
                for (float s : ch)
                    EXPECT_EQ(s, 0.0f) << c.from << " -> " << c.to;
        }
    }
}

TEST(VoiceFilter, SettingTheSameTypeKeepsEverything)
{
    const Knobs k { .cutoff = 400.0f, .resonance = 0.6f };
    auto f = makeFilter("classic_lp18", 48000.0, k);
    auto l = noise(256, 7), r = noise(256, 8);
    orrery::test::run(f, l, r, k);
    const FilterCore before = *f.impl;
    f.setType(findFilterTypeById("classic_lp18"));
    EXPECT_EQ(std::memcmp(before.state, f.impl->state, sizeof before.state), 0);
}

TEST(VoiceFilter, TinyStateIsFlushedAndANonFiniteStateSilencesOneBlock)
{
    const Knobs k { .cutoff = 1000.0f };
    auto f = makeFilter("classic_lp12", 48000.0, k);
    std::vector<float> l(64, 0.0f), r(64, 0.0f);
    f.impl->state[0][0] = 1e-16f;
    f.impl->state[1][1] = -1e-16f;
    orrery::test::run(f, l, r, k, 64);
    EXPECT_EQ(f.impl->state[0][0], 0.0f);
    EXPECT_EQ(f.impl->state[1][1], 0.0f);

    // One NaN in the left channel silences both channels for that block. The state has to be
    // cleared as well, or the NaN would feed back into the next block, which is expected to sound
    // again.
    f.impl->state[0][1] = std::numeric_limits<float>::quiet_NaN();
    l = noise(64, 9);
    r = noise(64, 10);
    orrery::test::run(f, l, r, k, 64);
    EXPECT_TRUE(std::all_of(l.begin(), l.end(), [](float x) { return x == 0.0f; }));
    EXPECT_TRUE(std::all_of(r.begin(), r.end(), [](float x) { return x == 0.0f; }));
    l = noise(64, 11);
    r = noise(64, 12);
    orrery::test::run(f, l, r, k, 64);
    EXPECT_GT(std::fabs(l[63]) + std::fabs(r[63]), 0.0f);
    for (float x : l)
        EXPECT_TRUE(std::isfinite(x));
}

TEST(VoiceFilter, CoefficientsGlideAcrossTheBlockAndEndOnTheTargets)
{
    auto f = makeFilter("classic_lp12", 48000.0, Knobs { .cutoff = 200.0f });
    const float start = f.impl->current[14];
    f.setParams(5000.0f, 0.0f, 0.0f, 0.0f);
    const float end = f.impl->target[14];
    ASSERT_NE(start, end);
    std::vector<float> l(100, 0.0f), r(100, 0.0f);
    f.process(l.data(), r.data(), 100);
    // The comparison is exact, so the last value must be set to the target: adding a step 100
    // times could leave a rounding error. The zero step keeps the next block from moving on past
    // the target.
    EXPECT_EQ(f.impl->current[14], end);
    EXPECT_EQ(f.impl->step[14], 0.0f);
}

TEST(VoiceFilter, ControlPathsAllocateNothing)
{
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
    VoiceFilter f;
    // prepare and the buffers come before the AllocScope because they do allocate; what follows
    // it, type changes and reset included, has to work in memory already held.
    f.prepare(96000.0);
    std::vector<float> l = noise(512, 13), r = noise(512, 14);
    orrery::test::AllocScope scope;
    for (int type = 0; type < orrery::dsp::detail::kNumFilterTypes; ++type) {
        f.setType(type);
        f.setParams(100.0f + 50.0f * static_cast<float>(type), 0.9f, 0.5f, 0.5f);
        f.process(l.data(), r.data(), 512);
        f.reset();
        f.setParams(300.0f, 0.1f, 0.0f, 0.0f);
        f.process(l.data(), r.data(), 7);
    }
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
