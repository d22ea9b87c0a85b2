// The Hits & FX sources: the source contract over all fourteen, the generators' lengths and
// stereo shapes (sweeps that move, a whoosh that flies by, a cymbal that swells, a tape that
// stops), the glitch burst's fragment lengths, and one source played in the instrument.
#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/hits/HitGenerators.h"
#include "tests/dsp/factory/harness/ProcessorPlayback.h"
#include "tests/dsp/factory/harness/SourceContract.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace orrery::test::factory {
namespace {

using dsp::SampleZone;
using namespace dsp::detail;

const SourceCase kHitsSources[] = {
    { .id = "factory:fx/noise_riser", .pitch = PitchCheck::skip, .why = "band-passed noise sweeping up", .hash = 0x308ed04a7154c534ull },
    { .id = "factory:fx/tonal_riser", .pitch = PitchCheck::skip, .why = "a pitch climbing two octaves", .hash = 0xc31b4c28c43f6e64ull },
    { .id = "factory:fx/cinematic_impact", .pitch = PitchCheck::skip, .why = "a falling boom under random debris", .hash = 0x78034f485280cd9dull },
    { .id = "factory:fx/metal_impact", .pitch = PitchCheck::skip, .why = "random inharmonic modes", .hash = 0x9a061e6fd2e44167ull },
    { .id = "factory:fx/downsweep", .pitch = PitchCheck::skip, .why = "resonant noise sweeping down", .hash = 0xa8ab09f18131413eull },
    { .id = "factory:fx/upsweep", .pitch = PitchCheck::skip, .why = "resonant noise sweeping up", .hash = 0x1339d6f6228111caull },
    { .id = "factory:fx/laser_zap", .pitch = PitchCheck::skip, .why = "an FM pitch dive", .hash = 0xa6700de380ab09c6ull },
    { .id = "factory:fx/fm_zap", .pitch = PitchCheck::skip, .why = "an inharmonic FM blip", .hash = 0xd2e9de45c4b9df6cull },
    { .id = "factory:fx/sub_drop", .pitch = PitchCheck::skip, .why = "a falling sine", .hash = 0xd0c2e4627920b980ull },
    { .id = "factory:fx/reverse_cymbal", .pitch = PitchCheck::skip, .why = "reversed cymbal noise", .hash = 0x415b28203600a105ull },
    { .id = "factory:fx/whoosh", .pitch = PitchCheck::skip, .why = "band-passed air", .hash = 0xbc6ae1e156285d17ull },
    { .id = "factory:fx/glitch_burst", .pitch = PitchCheck::skip, .why = "crushed noisy fragments at five rates", .hash = 0x9af10bd6ee688e68ull },
    { .id = "factory:fx/tape_stop", .pitch = PitchCheck::skip, .why = "a chord slowing to a halt", .hash = 0x5f3327a8426ab141ull },
    { .id = "factory:fx/thunder", .pitch = PitchCheck::skip, .why = "low-passed noise", .hash = 0x184d9070728327e7ull },
};

INSTANTIATE_TEST_SUITE_P(Hits, FactorySource, testing::ValuesIn(kHitsSources), sourceCaseName);

TEST(HitsInTheInstrument, ThunderPlaysThroughAProcessor)
{
    expectPlaysInProcessor("factory:fx/thunder", PitchCheck::skip);
}

// ---- the generators -----------------------------------------------------------------------------

using Generator = std::function<void(SampleZone&, Rng&)>;

SampleZone rendered(const Generator& gen, std::uint32_t seed = 0x417u)
{
    SampleZone z;
    Rng rng(seed);
    gen(z, rng);
    return z;
}

// Mean power of a channel over [from, to) of its length.
double powerIn(const std::vector<float>& x, double from, double to)
{
    const auto a = static_cast<std::size_t>(from * static_cast<double>(x.size()));
    const auto b = static_cast<std::size_t>(to * static_cast<double>(x.size()));
    double sum = 0.0;
    for (std::size_t i = a; i < b; ++i)
        sum += double(x[i]) * x[i];
    return sum / static_cast<double>(std::max<std::size_t>(b - a, 1));
}

double db(double ratio) { return 10.0 * std::log10(ratio); }

TEST(HitGenerators, StereoOneShotsNoLongerThanTheirLength)
{
    struct Case {
        const char* name;
        Generator gen;
        std::size_t length;
    };
    const Case kCases[] = {
        { "noiseRiser", noiseRiser, 192000 },   { "tonalRiser", tonalRiser, 192000 },
        { "impactBoom", impactBoom, 216000 },   { "metalImpact", metalImpact, 168000 },
        { "downsweep", [](SampleZone& z, Rng& r) { sweep(z, r, false); }, 134400 },
        { "upsweep", [](SampleZone& z, Rng& r) { sweep(z, r, true); }, 105600 },
        { "laserZap", laserZap, 24000 },        { "fmZap", fmZap, 28800 },
        { "subDrop", subDrop, 105600 },         { "reverseCymbal", reverseCymbal, 144000 },
        { "whoosh", whoosh, 76800 },            { "glitchBurst", glitchBurst, 52800 },
        { "tapeStop", tapeStop, 76800 },        { "thunder", thunder, 264000 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const SampleZone z = rendered(c.gen);
        EXPECT_FALSE(z.loop);
        ASSERT_EQ(z.right.size(), z.left.size());
        EXPECT_GT(z.left.size(), c.length / 4);
        EXPECT_LE(z.left.size(), c.length);
    }
}

TEST(HitGenerators, SweepsAndWhooshMoveWhereTheySay)
{
    // The upsweep's band climbs and its energy builds; the downsweep's falls and dies away.
    auto brightness = [](const std::vector<float>& x, double from, double to) {
        // Power of the first difference against the signal's: rises with the band's centre.
        const auto a = static_cast<std::size_t>(from * static_cast<double>(x.size()));
        const auto b = static_cast<std::size_t>(to * static_cast<double>(x.size()));
        double d = 0.0, p = 0.0;
        for (std::size_t i = a + 1; i < b; ++i) {
            d += (double(x[i]) - x[i - 1]) * (double(x[i]) - x[i - 1]);
            p += double(x[i]) * x[i];
        }
        return d / p;
    };
    const SampleZone up = rendered([](SampleZone& z, Rng& r) { sweep(z, r, true); });
    const SampleZone down = rendered([](SampleZone& z, Rng& r) { sweep(z, r, false); });
    EXPECT_GT(db(brightness(up.left, 0.7, 0.9) / brightness(up.left, 0.1, 0.3)), 10.0);
    EXPECT_GT(db(brightness(down.left, 0.1, 0.3) / brightness(down.left, 0.7, 0.9)), 10.0);
    EXPECT_GT(db(powerIn(up.left, 0.6, 0.9) / powerIn(up.left, 0.05, 0.2)), 10.0);
    EXPECT_GT(db(powerIn(down.left, 0.05, 0.2) / powerIn(down.left, 0.6, 0.9)), 10.0);

    // The whoosh flies from left to right.
    const SampleZone w = rendered(whoosh);
    EXPECT_GT(db(powerIn(w.left, 0.05, 0.25) / powerIn(w.right, 0.05, 0.25)), 8.0);
    EXPECT_GT(db(powerIn(w.right, 0.75, 0.9) / powerIn(w.left, 0.75, 0.9)), 8.0);
}

TEST(HitGenerators, ReverseCymbalSwellsIntoItsEnd)
{
    const SampleZone z = rendered(reverseCymbal);
    ASSERT_EQ(z.left.size(), 144000u);   // the swell ends loud: nothing is trimmed
    EXPECT_EQ(z.left.back(), 0.0f);       // the 6 ms fade closes it
    std::size_t loudest = 0;
    for (std::size_t i = 0; i < z.left.size(); ++i)
        if (std::abs(z.left[i]) > std::abs(z.left[loudest]))
            loudest = i;
    EXPECT_GT(loudest, 144000u - 4800u);
    EXPECT_LT(db(powerIn(z.left, 0.0, 0.1) / powerIn(z.left, 0.9, 1.0)), -30.0);
}

TEST(HitGenerators, SubDropIsTheSameForAnySeedAndInBothChannels)
{
    const SampleZone a = rendered(subDrop, 1u), b = rendered(subDrop, 0xdeadbeefu);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.left, a.right);
    // The metal impact's two sheets differ from the first samples on.
    const SampleZone m = rendered(metalImpact);
    double diff = 0.0, sum = 0.0;
    for (std::size_t i = 0; i < 4800; ++i) {
        diff += std::abs(double(m.left[i]) - m.right[i]);
        sum += std::abs(double(m.left[i]));
    }
    EXPECT_GT(diff / sum, 0.2);
}

TEST(HitGenerators, TapeStopFallsSilentAtOnePointFiveSeconds)
{
    // The chord's gain reaches zero at 1.5 s (sample 72000): from there on only the DC
    // blocker's decay remains, each sample 0.9995 of the one before, until the trim and fade.
    const SampleZone z = rendered(tapeStop);
    ASSERT_GT(z.left.size(), 72000u + 960u + 100u);
    for (const std::vector<float>* ch : { &z.left, &z.right }) {
        std::size_t off = 0;
        for (std::size_t i = 72002; i + 960 < ch->size(); ++i)
            off += std::abs(double((*ch)[i]) - 0.9995 * (*ch)[i - 1]) > 1e-6 * std::abs(double((*ch)[i - 1])) + 1e-12;
        EXPECT_EQ(off, 0u);
    }
    // Before it, the chord is loud.
    EXPECT_GT(db(powerIn(z.left, 0.0, 0.3) / (double(z.left[72100]) * z.left[72100] + 1e-30)), 20.0);
}

TEST(HitGenerators, GlitchFragmentsShrinkBySeventyTwoSamples)
{
    const int kExpected[] = { 2160, 2088, 2016, 1944, 1872, 1800, 1727 };
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(glitchFragmentLength(c), kExpected[c]) << c;
    EXPECT_EQ(glitchFragmentLength(24), 431);
    EXPECT_EQ(glitchFragmentLength(30), 64);
    EXPECT_EQ(glitchFragmentLength(100), 64);
}

} // namespace
} // namespace orrery::test::factory
