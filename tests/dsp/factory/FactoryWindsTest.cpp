// The Winds sources: the source contract over all ten, their loop layout, the harmonic spectra
// of the reeds, the tongue slap's decay and the breath tone's stereo image, the draws their
// noise comes from, and the flute played in the instrument.
#include "dsp/factory/kit/KitMath.h"
#include "tests/dsp/factory/SourceMeasures.h"
#include "tests/dsp/factory/ToneMeasures.h"
#include "tests/dsp/factory/harness/ProcessorPlayback.h"
#include "tests/dsp/factory/harness/SourceContract.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace orrery::test::factory {
namespace {

using dsp::SampleZone;
using dsp::SoundSource;
namespace kit = dsp::detail;

const SourceCase kWindsSources[] = {
    { .id = "factory:winds/flute", .hash = 0xec9a74c02b5be7b4ull },
    { .id = "factory:winds/pan_pipe", .hash = 0x30f8f87c5f13e852ull },
    { .id = "factory:winds/ocarina", .hash = 0x91975f1c90fddd8dull },
    { .id = "factory:winds/tongue_slap_flute", .hash = 0x266842118f9bcbb6ull },
    { .id = "factory:winds/shakuhachi", .hash = 0xa1ba002d4fef4138ull },
    { .id = "factory:winds/clarinet", .hash = 0xc887badb7c8971e3ull },
    { .id = "factory:winds/oboe", .hash = 0x9fa0614dfa35552eull },
    { .id = "factory:winds/recorder", .hash = 0x31253d89aa97d05aull },
    { .id = "factory:winds/bansuri", .hash = 0xbbec8432323fcbd9ull },
    { .id = "factory:winds/breath_tone", .pitch = PitchCheck::skip,
      .why = "pitched noise only: narrow resonances at the note's harmonics, no partial to measure (its ring at "
             "the note is checked in BreathToneChannelsDifferButRingAtTheNote)",
      .hash = 0x35f6a2876728000cull },
};

INSTANTIATE_TEST_SUITE_P(Winds, FactorySource, testing::ValuesIn(kWindsSources), sourceCaseName);

TEST(WindsInTheInstrument, FlutePlaysThroughAProcessor)
{
    expectPlaysInProcessor("factory:winds/flute");
}

// ---- measured against the instruments' descriptions --------------------------------------------

TEST(WindSources, LoopBeginsAfterTheAttackAndRepeatsTwoSeconds)
{
    struct Case {
        const char* id;
        std::int64_t loopStart;   // after the vibrato fade, attack, scoop and chiff
    };
    const Case kCases[] = {
        { "factory:winds/flute", 28800 },      { "factory:winds/pan_pipe", 28800 }, { "factory:winds/ocarina", 28800 },
        { "factory:winds/shakuhachi", 33600 }, { "factory:winds/clarinet", 28800 }, { "factory:winds/oboe", 28800 },
        { "factory:winds/recorder", 28800 },   { "factory:winds/bansuri", 33600 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        const SoundSource s = renderFactorySource(c.id, 5);
        ASSERT_FALSE(s.zones.empty());
        for (const SampleZone& z : s.zones) {
            EXPECT_TRUE(z.loop);
            EXPECT_TRUE(z.right.empty()) << "mono";
            EXPECT_EQ(z.loopStart, c.loopStart);
            EXPECT_EQ(z.loopEnd, c.loopStart + 96000);
            EXPECT_EQ(static_cast<std::int64_t>(z.left.size()), c.loopStart + 96000 + 9600);
            // The fundamental makes a whole number of cycles per loop; fineCents says where it sits.
            const double f0 = kit::noteHz(z.rootNote);
            EXPECT_NEAR(z.fineCents, kit::centsAbove(kit::snapToLoop(f0, 96000), f0), 1e-4);
        }
    }
}

// The reeds' harmonic levels relative to the fundamental follow their tables, rolled off above
// the corner and, for the oboe, lifted by the nasal bump around 1100 Hz.
TEST(WindSources, ReedSpectraFollowTheirHarmonicTables)
{
    struct Case {
        const char* id;
        std::vector<double> table;
        double rolloffHz, formantHz, formantQ, formantGain;
        double vibratoHz;
    };
    std::vector<double> oboe;
    for (int k = 1; k <= 8; ++k)
        oboe.push_back(1.0 / std::sqrt(static_cast<double>(k)));
    const Case kCases[] = {
        { "factory:winds/clarinet", { 1.0, 0.04, 0.65, 0.03, 0.45, 0.04, 0.3, 0.03 }, 3500, 0, 1, 0, 5.0 },
        { "factory:winds/oboe", oboe, 5000, 1100, 1.5, 3, 5.5 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        const SoundSource s = renderFactorySource(c.id, 5);
        ASSERT_FALSE(s.zones.empty());
        const SampleZone& z = s.zones.front();   // the lowest root: every harmonic well inside the band
        const double fq = kit::noteHz(z.rootNote + z.fineCents / 100.0);
        auto expected = [&c](double f, std::size_t k) {
            double a = c.table[k] / (1.0 + (f / c.rolloffHz) * (f / c.rolloffHz));
            if (c.formantGain > 0.0) {
                const double d = (f - c.formantHz) / (c.formantHz / c.formantQ);
                a *= 1.0 + c.formantGain / (1.0 + d * d);
            }
            return a;
        };
        const double fundamental = harmonicLevel(z, fq, kit::snapToLoop(c.vibratoHz, 96000));
        for (std::size_t k = 1; k < c.table.size(); ++k) {
            const double f = static_cast<double>(k + 1) * fq;
            const double measuredDb = 20.0 * std::log10(harmonicLevel(z, f, kit::snapToLoop(c.vibratoHz, 96000)) / fundamental);
            const double wantedDb = 20.0 * std::log10(expected(f, k) / expected(fq, 0));
            EXPECT_NEAR(measuredDb, wantedDb, 1.0) << "harmonic " << k + 1;
        }
    }
}

// The pop of the tongue ram dies with a 90 ms time constant: 19.3 dB from 0.1 s to 0.3 s.
TEST(WindSources, TongueSlapToneDecaysWithItsTimeConstant)
{
    const SoundSource s = renderFactorySource("factory:winds/tongue_slap_flute", 5);
    ASSERT_EQ(s.zones.size(), 7u);
    for (const SampleZone& z : s.zones) {
        SCOPED_TRACE(z.rootNote);
        EXPECT_FALSE(z.loop);
        EXPECT_LE(z.left.size(), 33600u);
        const double f0 = kit::noteHz(z.rootNote);
        const double early = toneLevel(z.left, 4800 - 1200, 2400, f0);
        const double late = toneLevel(z.left, 14400 - 1200, 2400, f0);
        EXPECT_NEAR(20.0 * std::log10(late / early), -20.0 * 0.2 / 0.09 / std::log(10.0), 2.0);
    }
}

// The breath tone is stereo: each channel hears its own noise through resonators 1.2 cents
// apart, so the channels are far from equal, yet each rings at the note.
TEST(WindSources, BreathToneChannelsDifferButRingAtTheNote)
{
    const SoundSource s = renderFactorySource("factory:winds/breath_tone", 5);
    ASSERT_EQ(s.zones.size(), 4u);
    for (const SampleZone& z : s.zones) {
        SCOPED_TRACE(z.rootNote);
        ASSERT_EQ(z.right.size(), z.left.size());
        EXPECT_EQ(z.loopStart, 24000);
        EXPECT_EQ(z.loopEnd, 168000);
        EXPECT_EQ(z.fineCents, 0.0f);
        EXPECT_LT(std::abs(correlation(z.left, z.right, z.loopStart, z.loopEnd)), 0.5);
        // The resonance at the note stands well above the air an octave and a half away.
        const double f0 = kit::noteHz(z.rootNote);
        for (const std::vector<float>* ch : { &z.left, &z.right })
            EXPECT_GT(bandLevel(*ch, z.loopStart, 48000, f0, 0.02), 4.0 * bandLevel(*ch, z.loopStart, 48000, f0 * 1.41, 0.02));
    }
}

// ---- the draws ------------------------------------------------------------------------------------

// A sustained wind draws a tone wobble of 5 points and a breath wobble of 11, then one loop of
// breath noise (then, while the chiff lasts, one value a sample): the breath of each zone is the
// noise of draws 16 to 16 + 96000 of its generator. Its air high-pass passes that noise
// straight through at its first sample, so the zone follows it at lag 0 and not a lag earlier
// (SourceMeasures.h, noiseFollow). The oboe shares the renderer and its draws, but its faint
// air (0.004) is lost under thirty harmonics swung by its vibrato. The breath tone draws a loop
// of 144000 values for its left channel, then as many for its right.
TEST(WindSources, BreathIsTheNoiseOfItsDraws)
{
    struct Case {
        const char* id;
        std::int64_t leftDraws;   // before the left channel's (or the only) noise
        std::int64_t rightDraws;  // before the right channel's; 0: mono
    };
    const Case kCases[] = {
        { "factory:winds/flute", 16, 0 },      { "factory:winds/pan_pipe", 16, 0 },
        { "factory:winds/ocarina", 16, 0 },    { "factory:winds/shakuhachi", 16, 0 },
        { "factory:winds/clarinet", 16, 0 },   { "factory:winds/recorder", 16, 0 },
        { "factory:winds/bansuri", 16, 0 },
        { "factory:winds/breath_tone", 0, 144000 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        const SoundSource& s = measure::renderedSource(c.id);
        ASSERT_FALSE(s.zones.empty());
        for (std::size_t i = 0; i < s.zones.size(); ++i) {
            const SampleZone& z = s.zones[i];
            SCOPED_TRACE(z.rootNote);
            const std::int64_t loop = z.loopEnd - z.loopStart;
            const kit::Rng rng = kit::zoneRng(kit::baseSeed(c.id), static_cast<int>(i), 0);
            std::vector<std::pair<const std::vector<float>*, std::int64_t>> channels { { &z.left, c.leftDraws } };
            if (c.rightDraws > 0)
                channels.emplace_back(&z.right, c.rightDraws);
            for (const auto& [channel, skip] : channels) {
                const measure::NoiseFollow f =
                    measure::noiseFollow(*channel, measure::drawnNoise(rng, skip, loop), z.loopStart, loop);
                EXPECT_GT(f.zeroScore(), 10.0) << "the breath is not this noise";
                EXPECT_LT(f.minusOneScore(), 4.0) << "the breath is this noise a draw later";
            }
        }
    }
}

// The tongue slap draws two values a sample: the first for the click around 1800 Hz, the
// second for the puff tuned to the note. The click is loud for its first few milliseconds and
// its band-pass passes its noise straight through, so there the zone follows the first draw of
// each sample at lag 0 (not a lag earlier), and hardly the second.
TEST(WindSources, TongueSlapClicksWithTheFirstDrawOfEachSample)
{
    const char* id = "factory:winds/tongue_slap_flute";
    const SoundSource& s = measure::renderedSource(id);
    ASSERT_EQ(s.zones.size(), 7u);
    for (std::size_t i = 0; i < s.zones.size(); ++i) {
        const SampleZone& z = s.zones[i];
        SCOPED_TRACE(z.rootNote);
        const std::vector<float> draws = measure::drawnNoise(kit::zoneRng(kit::baseSeed(id), static_cast<int>(i), 0), 0, 2 * 960);
        // The first 20 ms against draw 2 (n - lag) + which.
        auto follow = [&](std::int64_t lag, int which) {
            double sum = 0.0;
            for (std::int64_t n = 8; n < 960; ++n) {
                const std::int64_t k = n - lag;
                if (k >= 0 && k < 960) {
                    const auto m = static_cast<std::size_t>(n);
                    sum += (double(z.left[m]) - 2.0 * z.left[m - 1] + z.left[m - 2]) * draws[static_cast<std::size_t>(2 * k + which)];
                }
            }
            return std::abs(sum);
        };
        const double click = follow(0, 0);
        const double unrelated = std::sqrt((std::pow(follow(300, 0), 2) + std::pow(follow(-300, 0), 2) + std::pow(follow(600, 0), 2)) / 3.0);
        EXPECT_GT(click, 10.0 * unrelated);
        EXPECT_LT(follow(-1, 0), 0.2 * click) << "the click is the first draw of the next sample";
        EXPECT_LT(follow(0, 1), 0.3 * click) << "the click is the second draw of each sample";
    }
}

} // namespace
} // namespace orrery::test::factory
