/*
 * Drives the stereo frequency shifter with sines and checks the level of the shifted tone, its
 * parameter limits, the mix glide, and how it treats empty or non-finite input. Processing is in
 * place and carries filter state, phase and the last mix from call to call. Several tests
 * therefore run a second instance through the same calls and compare the two sample by sample.
 */
#include "dsp/FreqShifter.h"

#include "tests/dsp/filter/FilterTestKit.h"
#include "tests/support/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using orrery::dsp::FreqShifter;

constexpr double kRate = 48000.0;

std::vector<float> sine(double hz, int n, float amplitude = 0.5f)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / kRate));
    return v;
}

void runBlocks(FreqShifter& fs, std::vector<float>& l, std::vector<float>& r, float shiftHz, float mix, int block = 512)
{
    const int n = static_cast<int>(l.size());
    // The last block is cut to what remains: 48000 samples in blocks of 512 give 93 full blocks
    // and one of 384.
    for (int pos = 0; pos < n; pos += block)
        fs.process(l.data() + pos, r.data() + pos, std::min(block, n - pos), shiftHz, mix);
}

// Level in dB of one frequency in the settled part of a signal, through a Hann window so the
// strong shifted tone does not leak onto its image.
double levelDb(const std::vector<float>& x, double hz)
{
    // The first 8000 samples are dropped so that the start-up does not count, which means the
    // signal must be longer than that.
    std::vector<float> tail(x.begin() + 8000, x.end());
    for (std::size_t i = 0; i < tail.size(); ++i)
        tail[i] *= static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / tail.size()));
    return orrery::test::gainDbAt(tail, hz, kRate);
}

TEST(FreqShifter, MovesEveryComponentByTheShift)
{
    struct Case {
        double inHz;
        float shiftHz;
    };
    constexpr Case kCases[] = { { 1000.0, 100.0f }, { 1000.0, -100.0f }, { 5000.0, 250.0f }, { 12000.0, -300.0f } };
    for (const auto& c : kCases) {
        FreqShifter fs;
        fs.sampleRate = kRate;
        auto l = sine(c.inHz, 48000), r = sine(c.inHz, 48000);
        runBlocks(fs, l, r, c.shiftHz, 1.0f);
        // For 1000 Hz shifted by 100 Hz the wanted tone is at 1100 Hz and the image at 900 Hz; a
        // negative shift swaps the two sides.
        const double wanted = levelDb(l, c.inHz + c.shiftHz);
        const double image = levelDb(l, c.inHz - c.shiftHz);
        // The reference goes through the same window and measurement, so the window's own loss
        // cancels out of the comparison.
        const double input = levelDb(sine(c.inHz, 48000), c.inHz);
        EXPECT_NEAR(wanted, input, 0.1) << c.inHz << " + " << c.shiftHz;
        EXPECT_LT(image, wanted - 45.0) << c.inHz << " + " << c.shiftHz;
        EXPECT_LT(levelDb(l, c.inHz), wanted - 45.0) << "carrier left over";
        EXPECT_EQ(l, r);
    }
}

TEST(FreqShifter, ZeroShiftFullyWetIsTheDelayedAllpass)
{
    FreqShifter fs;
    auto l = sine(2000.0, 16384), r = l;
    const auto dry = l;
    runBlocks(fs, l, r, 0.0f, 1.0f);
    // The fully wet path changes the samples even without a shift, yet the next check holds the
    // tone's level to 0.01 dB: only its phase may move.
    EXPECT_NE(l, dry);
    EXPECT_NEAR(levelDb(l, 2000.0), levelDb(dry, 2000.0), 0.01);
}

TEST(FreqShifter, OutOfRangeAndNonFiniteParameters)
{
    const auto render = [](float shiftHz, float mix) {
        FreqShifter fs;
        auto l = sine(700.0, 2048), r = sine(900.0, 2048);
        runBlocks(fs, l, r, shiftHz, mix);
        return l;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The shift is limited to 21600 Hz either way at the default sample rate. A NaN shift acts as
    // 0 and a NaN mix as fully dry, which returns the input bit for bit; a mix of 7 acts as 1.
    EXPECT_EQ(render(30000.0f, 1.0f), render(21600.0f, 1.0f));
    EXPECT_EQ(render(-30000.0f, 1.0f), render(-21600.0f, 1.0f));
    EXPECT_EQ(render(nan, 1.0f), render(0.0f, 1.0f));
    EXPECT_EQ(render(150.0f, 0.0f), sine(700.0, 2048));
    EXPECT_EQ(render(150.0f, nan), sine(700.0, 2048));
    EXPECT_EQ(render(150.0f, 7.0f), render(150.0f, 1.0f));
}

// The filter state does not depend on the mix, so a fully wet twin gives the wet signal and the
// mix used at each sample can be read back.
TEST(FreqShifter, MixStartsOnTargetThenGlidesAcrossEachBlock)
{
    FreqShifter glide, wet;
    auto first = sine(500.0, 256), twin = first, firstR = first, twinR = first;
    glide.process(first.data(), firstR.data(), 256, 120.0f, 0.5f);
    wet.process(twin.data(), twinR.data(), 256, 120.0f, 1.0f);
    // The input is generated again because processing has overwritten it. With out = in + mix *
    // (wet - in), the ratio below gives back the mix.
    const auto in = sine(500.0, 256);
    // Sample 0 is left out: the sine is exactly 0 there, so the ratio could become 0 / 0.
    for (int k : { 1, 100, 255 })
        EXPECT_NEAR((first[k] - in[k]) / (twin[k] - in[k]), 0.5, 1e-3) << k;

    auto second = sine(800.0, 128), secondTwin = second, sR = second, tR = second;
    const auto in2 = second;
    glide.process(second.data(), sR.data(), 128, 120.0f, 1.0f);
    wet.process(secondTwin.data(), tR.data(), 128, 120.0f, 1.0f);
    for (int k : { 0, 63, 127 }) {
        // Where wet and dry nearly meet, the division would magnify rounding error, so the sample
        // tells nothing about the mix.
        if (std::fabs(secondTwin[k] - in2[k]) < 1e-3f)
            continue;
        // The glide runs from 0.5 to 1 and counts the current sample as done: k = 0 gives 0.5039,
        // k = 63 gives 0.75 and k = 127 gives exactly 1.
        EXPECT_NEAR((second[k] - in2[k]) / (secondTwin[k] - in2[k]), 0.5 + 0.5 * (k + 1) / 128.0, 2e-3) << k;
    }
    EXPECT_EQ(second[127], secondTwin[127]);
    EXPECT_EQ(glide.lastMix, 1.0f);
}

TEST(FreqShifter, EmptyCallsChangeNothing)
{
    FreqShifter fs;
    auto l = sine(500.0, 64), r = l;
    fs.process(l.data(), r.data(), 64, 100.0f, 0.5f);
    FreqShifter before = fs;
    float x = 0.25f;
    // A null channel or a zero length must return before any state moves. The mix of 1 differs
    // from the 0.5 used before, so an early write to lastMix would show.
    fs.process(&x, nullptr, 1, 100.0f, 1.0f);
    fs.process(nullptr, &x, 1, 100.0f, 1.0f);
    fs.process(&x, &x, 0, 100.0f, 1.0f);
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(std::memcmp(&before.channels, &fs.channels, sizeof fs.channels), 0);
    EXPECT_EQ(before.lastMix, fs.lastMix);
    EXPECT_EQ(before.cosPhase, fs.cosPhase);
}

TEST(FreqShifter, NonFiniteInputSilencesItsChannelForOneBlock)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() }) {
        FreqShifter fs, clean;
        auto l = sine(500.0, 512), r = sine(500.0, 512), cl = l, cr = r;
        fs.process(l.data(), r.data(), 512, 80.0f, 1.0f);
        clean.process(cl.data(), cr.data(), 512, 80.0f, 1.0f);

        auto l2 = sine(600.0, 256), r2 = l2, cl2 = l2, cr2 = r2;
        l2[17] = bad;
        orrery::test::AllocScope scope;
        fs.process(l2.data(), r2.data(), 256, 80.0f, 1.0f);
        EXPECT_EQ(scope.count(), 0u);
        clean.process(cl2.data(), cr2.data(), 256, 80.0f, 1.0f);
        for (float x : l2)
            ASSERT_EQ(x, 0.0f);
        EXPECT_EQ(r2, cr2) << "the other channel plays on";
        const FreqShifter::Channel zero {};
        // The channel's state must be all zero bytes afterwards, or the bad value would circulate
        // in the filters and spoil later blocks.
        EXPECT_EQ(std::memcmp(&fs.channels[0], &zero, sizeof zero), 0);

        auto l3 = sine(600.0, 256), r3 = l3;
        fs.process(l3.data(), r3.data(), 256, 80.0f, 1.0f);
        for (float x : l3)
            ASSERT_TRUE(std::isfinite(x));
        EXPECT_GT(std::fabs(l3[255]), 0.0f);
    }
    // This comes last so that the audio checks above run even where allocations are not counted.
    ORRERY_SKIP_UNLESS_COUNTING_ALLOCATIONS();
}

} // namespace
