// The Atmospheres pads: the source contract over all fourteen, the pad renderer's own rules
// (sizes, loop-locked pitch, stereo spread, draw order, fade-in), and one pad played in the
// instrument.
#include "dsp/factory/PadRenderer.h"
#include "dsp/factory/ZoneBuilder.h"
#include "tests/dsp/factory/harness/ProcessorPlayback.h"
#include "tests/dsp/factory/harness/SourceContract.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orrery::test::factory {
namespace {

using dsp::SampleZone;
using namespace dsp::detail;

const SourceCase kAtmospheresSources[] = {
    { .id = "factory:atmos/silk_pad", .hash = 0xdbcfa2957b7a5f47ull },
    { .id = "factory:atmos/glass_choir", .hash = 0x68ccb9630f229a31ull },
    { .id = "factory:atmos/analog_strings", .hash = 0x262469ae89c57993ull },
    { .id = "factory:atmos/frozen_lake", .hash = 0x6ecefd2708ae529eull },
    { .id = "factory:atmos/nebula_drift", .toleranceCents = 8.0,
      .why = "a pitched noise band over a 40-cent saw ensemble: the band's random lines move the centre",
      .hash = 0x45c8ca4245baa010ull },
    { .id = "factory:atmos/warm_analog", .hash = 0x6da14a2af9be6b32ull },
    { .id = "factory:atmos/shimmer_halo", .hash = 0x5fc0ebd847a13829ull },
    { .id = "factory:atmos/dark_matter", .toleranceCents = 8.0,
      .why = "two square voices 60 cents apart, each with up to 4.5 cents of random detune, under a resonance that favours one",
      .hash = 0x28bc763c9001a978ull },
    { .id = "factory:atmos/vocal_mist", .hash = 0xb68da734fa929d35ull },
    { .id = "factory:atmos/evolving_spectra", .hash = 0xde7496502acbef9bull },
    { .id = "factory:atmos/cathedral_air", .hash = 0x45f028ad95b308c2ull },
    { .id = "factory:atmos/hollow_wind", .pitch = PitchCheck::skip,
      .why = "pitched noise only: resonant noise humps at the root and its octave, no partial to measure",
      .hash = 0x3f08c2fc05aa2f9eull },
    { .id = "factory:atmos/celestial_bells", .hash = 0x53f6a5f1f3bbd7ffull },
    { .id = "factory:atmos/sub_ocean", .hash = 0x2dfe7164e78da9d7ull },
};

INSTANTIATE_TEST_SUITE_P(Atmospheres, FactorySource, testing::ValuesIn(kAtmospheresSources), sourceCaseName);

TEST(AtmospheresInTheInstrument, SilkPadPlaysThroughAProcessor)
{
    expectPlaysInProcessor("factory:atmos/silk_pad");
}

// ---- the pad renderer ---------------------------------------------------------------------------

SampleZone renderedPad(int root, const PadParams& p, Rng& rng)
{
    SampleZone z;
    z.rootNote = root;
    renderPad(z, root, p, rng);
    return z;
}

// The generator state after `draws` more draws.
Rng advanced(Rng rng, int draws)
{
    for (int i = 0; i < draws; ++i)
        rng.next();
    return rng;
}

TEST(PadRenderer, LoopLayoutAndLoopLockedPitch)
{
    struct Case {
        int root;
        double cents;
    };
    // A 6 s loop: 494 cycles at root 40 (82.333 Hz), 989, 1978 and 3956 above.
    const Case kCases[] = { { 40, -1.546 }, { 52, 0.205 }, { 64, 0.205 }, { 76, 0.205 } };
    const PadParams p { .padLayers = { { kPadSine, 1, 0, 1, 1 } } };
    for (const Case& c : kCases) {
        Rng rng(1u);
        const SampleZone z = renderedPad(c.root, p, rng);
        EXPECT_NEAR(z.fineCents, c.cents, 0.001) << c.root;
        EXPECT_EQ(z.left.size(), 367200u);
        EXPECT_EQ(z.right.size(), 367200u);
        EXPECT_TRUE(z.loop);
        EXPECT_EQ(z.loopStart, 72000);
        EXPECT_EQ(z.loopEnd, 360000);
    }
}

// Mean power of a channel over the loop.
double loopPower(const std::vector<float>& x)
{
    double s = 0.0;
    for (std::size_t i = 72000; i < 360000; ++i)
        s += double(x[i]) * x[i];
    return s / 288000.0;
}

TEST(PadRenderer, UnisonVoicesSpreadEvenlyAcrossTheStereoField)
{
    // Two voices sit left and right; one voice sits in the middle; a wider ensemble stays
    // centred. Pan jitter is at most 0.05 either way.
    struct Case {
        int unison;
        double maxImbalanceDb;
        double minSideDb;   // the quieter channel relative to the louder
    };
    const Case kCases[] = { { 1, 0.8, -0.8 }, { 2, 1.5, -1.5 }, { 6, 1.5, -1.5 } };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.unison);
        const PadParams p { .padLayers = { { kPadSaw, c.unison, 10, 1, 1 } }, .cutoffRatio = 30 };
        Rng rng(21u);
        const SampleZone z = renderedPad(57, p, rng);
        const double l = loopPower(z.left), r = loopPower(z.right);
        EXPECT_LT(std::abs(10.0 * std::log10(l / r)), c.maxImbalanceDb);
    }
    // Two voices, each nearly hard to its side: left and right are two different voices.
    const PadParams two { .padLayers = { { kPadSine, 2, 50, 1, 1 } }, .cutoffRatio = 30, .ampWobble = 0.0 };
    Rng rng(21u);
    const SampleZone z = renderedPad(57, two, rng);
    double corr = 0.0, ll = 0.0, rr = 0.0;
    for (std::size_t i = 72000; i < 360000; ++i) {
        corr += double(z.left[i]) * z.right[i];
        ll += double(z.left[i]) * z.left[i];
        rr += double(z.right[i]) * z.right[i];
    }
    EXPECT_LT(std::abs(corr) / std::sqrt(ll * rr), 0.35);
}

TEST(PadRenderer, DrawsFollowTheirOrderEvenWhenNothingSounds)
{
    const std::uint32_t seed = 0x1234567u;
    // A noise band whose first partial lies above 21.6 kHz adds nothing, but both channels'
    // tables are still drawn: 2 x 288000 draws, then the sweep phase.
    {
        const PadParams p { .padLayers = { { kPadNoise, 1, 0, 400, 1 } } };
        Rng rng(seed);
        const SampleZone z = renderedPad(60, p, rng);
        EXPECT_EQ(rng.state, advanced(Rng(seed), 2 * 288000 + 1).state);
        for (float x : z.left)
            ASSERT_EQ(x, 0.0f);
    }
    // At root 127 every sparkle partial (3rd harmonic and up) lies above 20.16 kHz: each of the
    // ten attempts takes one draw.
    {
        const PadParams p { .sparkle = 1.0 };
        Rng rng(seed);
        renderedPad(127, p, rng);
        EXPECT_EQ(rng.state, advanced(Rng(seed), 10 + 1).state);
    }
    // One voice: detune, pan, 6 drift points, 5 wobble points, start phase; then the sweep
    // phase and, with a reverb, its seed.
    {
        const PadParams p { .padLayers = { { kPadSaw, 1, 0, 1, 1 } }, .reverbMix = 0.3 };
        Rng rng(seed);
        renderedPad(60, p, rng);
        EXPECT_EQ(rng.state, advanced(Rng(seed), 14 + 1 + 1).state);
    }
}

TEST(PadRenderer, FadeInLastsTheAttackWithinTheLeadIn)
{
    struct Case {
        double attackSec;
        double fadeSec;   // leadSec 1.5: at most 1.4 s, at least 0.01 s
    };
    const Case kCases[] = { { 0.5, 0.5 }, { 2.0, 1.4 }, { 0.001, 0.01 } };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.attackSec);
        const PadParams p { .padLayers = { { kPadSine, 1, 0, 1, 1 } }, .cutoffRatio = 30, .attackSec = c.attackSec,
                            .driftCents = 0.0, .ampWobble = 0.0, .lowCutHz = 1.0 };
        Rng rng(8u);
        const SampleZone z = renderedPad(93, p, rng);
        // The envelope of a steady 1760 Hz sine: its peak over the cycle centred on a time.
        auto level = [&z](double seconds) {
            const auto at = static_cast<std::size_t>(seconds * 48000.0);
            float peak = 0.0f;
            for (std::size_t i = at - 14; i < at + 14; ++i)
                peak = std::max(peak, std::abs(z.left[i]) + std::abs(z.right[i]));
            return static_cast<double>(peak);
        };
        const double full = level(1.45);
        EXPECT_NEAR(level(c.fadeSec / 2.0) / full, 0.5, 0.05);   // smoothstep(0.5)
        EXPECT_NEAR(level(c.fadeSec + 0.002) / full, 1.0, 0.02);
    }
}

} // namespace
} // namespace orrery::test::factory
