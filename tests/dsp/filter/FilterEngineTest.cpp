// Behaviour specific to the allpass, comb, resonator-bank and lo-fi engines.
#include "dsp/filter/VoiceFilter.h"

#include "dsp/filter/ResonatorBankEngine.h"
#include "tests/dsp/filter/FilterTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using orrery::test::frequencyOfPole;
using orrery::test::gainDbAt;
using orrery::test::impulseResponse;
using orrery::test::Knobs;
using orrery::test::makeFilter;
namespace detail = orrery::dsp::detail;

constexpr double kRate = 48000.0;

TEST(AllpassEngine, SpreadPlacesTheStages)
{
    struct Case {
        const char* type;
        float variant;
        double octaves[8];
    };
    const Case kCases[] = {
        { "phaser_4", 0.0f, { 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "phaser_4", 1.0f, { -2, -2.0 / 3, 2.0 / 3, 2, 0, 0, 0, 0 } },
        { "phaser_8", 0.5f, { -1, -5.0 / 7, -3.0 / 7, -1.0 / 7, 1.0 / 7, 3.0 / 7, 5.0 / 7, 1 } },
        { "allpass_2", 1.0f, { -2, 2, 0, 0, 0, 0, 0, 0 } },
    };
    for (const auto& c : kCases) {
        auto f = makeFilter(c.type, kRate, Knobs { .cutoff = 1000.0f, .variant = c.variant });
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(frequencyOfPole(f.impl->current[i], kRate), 1000.0 * std::exp2(c.octaves[i]), 0.5)
                << c.type << " stage " << i;
    }
}

// Four stages at the cutoff, mixed half and half with the input, cancel where the chain's
// phase is -180 or -540 degrees: each stage -45 or -135 degrees.
TEST(AllpassEngine, PhaserNotchesFollowTheStageFrequencies)
{
    const auto ir = impulseResponse("phaser_4", kRate, Knobs { .cutoff = 1000.0f }, 16384);
    const double gc = std::tan(std::numbers::pi * 1000.0 / kRate);
    for (double stagePhase : { std::numbers::pi / 8.0, 3.0 * std::numbers::pi / 8.0 }) {
        const double notch = std::atan(gc * std::tan(stagePhase)) * kRate / std::numbers::pi;
        EXPECT_LT(gainDbAt(ir.left, notch, kRate), -50.0) << notch;
        EXPECT_GT(gainDbAt(ir.left, notch * 1.5, kRate), -20.0) << notch;
    }
    EXPECT_NEAR(gainDbAt(ir.left, 1000.0, kRate), 0.0, 0.05); // chain at -360 degrees: in phase
}

TEST(CombEngine, LoopDelaysAtOneKilohertzAndAtTheirClampedEnds)
{
    struct Case {
        const char* type;
        float expectDelay;
    };
    constexpr Case kCases[] = { { "comb_pos", 47.92f }, { "metal_pipe", 43.01f }, { "closed_pipe", 19.01f } };
    for (const auto& c : kCases) {
        auto f = makeFilter(c.type, kRate, Knobs { .cutoff = 1000.0f });
        EXPECT_NEAR(f.impl->current[0], c.expectDelay, 0.01) << c.type;
    }
    auto low = makeFilter("comb_pos", kRate, Knobs { .cutoff = 20.0f });
    auto tuned = makeFilter("comb_pos", kRate, Knobs { .cutoff = 25.0f });
    EXPECT_EQ(low.impl->current[0], tuned.impl->current[0]);
    auto high = makeFilter("comb_pos", kRate, Knobs { .cutoff = 20000.0f });
    auto top = makeFilter("comb_pos", kRate, Knobs { .cutoff = 15000.0f }); // sr / 3.2
    EXPECT_EQ(high.impl->current[0], top.impl->current[0]);
}

// The loop is tuned so that its fundamental lies on the cutoff. The pipes' three dispersion
// stages delay low frequencies by up to about 14 samples at VARIANT 1, which must fit in the
// loop's period (half period for the closed pipe): above that the delay sits at its minimum and
// the pipe goes flat, so the pipes are tested where they fit.
TEST(CombEngine, FundamentalLiesOnTheCutoff)
{
    struct Case {
        const char* type;
        float cutoffs[4];
    };
    const Case kCases[] = {
        { "comb_pos", { 40.0f, 220.0f, 1000.0f, 8000.0f } },
        { "metal_pipe", { 40.0f, 220.0f, 1000.0f, 2000.0f } },
        { "closed_pipe", { 40.0f, 220.0f, 600.0f, 1000.0f } },
    };
    for (double rate : { 44100.0, 96000.0 }) {
        for (const auto& c : kCases) {
            for (float cutoff : c.cutoffs) {
                for (float variant : { 0.0f, 1.0f }) {
                    const int length = static_cast<int>(rate * std::min(0.5, 40.0 / cutoff));
                    const auto ir = impulseResponse(c.type, rate, Knobs { .cutoff = cutoff, .resonance = 1.0f, .variant = variant },
                                                    length);
                    const double peak = orrery::test::peakFrequency(ir.left, cutoff * 0.9, cutoff * 1.1, rate, 1.0005);
                    EXPECT_NEAR(peak / cutoff, 1.0, 0.01)
                        << c.type << " at " << cutoff << " Hz, " << rate << " Hz, variant " << variant;
                }
            }
        }
    }
}

// Recovers each band's frequency, damping and output weight from its section coefficients.
struct BandReading {
    double freq, damping, weight;
};

BandReading readBand(const float* c, int b, double rate)
{
    const double a1 = (c[0 + b] + 1.0) / 2.0;
    const double a2 = c[12 + b] / 2.0;
    const double g = a2 / a1;
    return { std::atan(g) * rate / std::numbers::pi, (1.0 / a1 - 1.0) / g - g, c[36 + b] / a1 };
}

TEST(ResonatorBankEngine, VowelsPlayTheirFormantSets)
{
    struct Case {
        const char* type;
        const detail::FormantSet* sets;
        float variant;
        int set;
    };
    const Case kCases[] = {
        { "vowel", detail::kVowelBass, 0.0f, 0 },           { "vowel", detail::kVowelBass, 0.25f, 1 },
        { "vowel", detail::kVowelBass, 0.5f, 2 },           { "vowel", detail::kVowelBass, 0.75f, 3 },
        { "vowel", detail::kVowelBass, 1.0f, 4 },           { "vowel_soprano", detail::kVowelSoprano, 0.0f, 0 },
        { "vowel_soprano", detail::kVowelSoprano, 0.5f, 2 }, { "vowel_soprano", detail::kVowelSoprano, 1.0f, 4 },
        { "formant", detail::kFormantSweep, 0.0f, 0 },      { "formant", detail::kFormantSweep, 1.0f, 7 },
    };
    for (const auto& c : kCases) {
        auto f = makeFilter(c.type, kRate, Knobs { .cutoff = 800.0f, .variant = c.variant });
        const auto& set = c.sets[c.set];
        for (int b = 0; b < 5; ++b) {
            const auto band = readBand(f.impl->current, b, kRate);
            EXPECT_NEAR(band.freq / set.freq[b], 1.0, 1e-3) << c.type << ' ' << c.variant << " band " << b;
            EXPECT_NEAR(band.damping * set.freq[b] / set.bandwidth[b], 1.0, 1e-3) << c.type << " band " << b;
            // weight = 2 x damping x level at resonance 0 (drive 0: no drive compensation)
            const double levelDb = 20.0 * std::log10(band.weight / (2.0 * band.damping));
            EXPECT_NEAR(levelDb, std::fmax(set.levelDb[b], -36.0), 0.01) << c.type << " band " << b;
        }
        EXPECT_EQ(f.impl->current[36 + 5], 0.0f) << "the sixth band is silent";
    }
}

TEST(ResonatorBankEngine, VowelsMoveGeometricallyBetweenSets)
{
    auto f = makeFilter("vowel", kRate, Knobs { .cutoff = 800.0f, .variant = 0.125f }); // halfway a to e
    const auto& a = detail::kVowelBass[0];
    const auto& e = detail::kVowelBass[1];
    for (int b = 0; b < 5; ++b) {
        const auto band = readBand(f.impl->current, b, kRate);
        EXPECT_NEAR(band.freq / std::sqrt(a.freq[b] * e.freq[b]), 1.0, 1e-3) << b;
    }
}

TEST(ResonatorBankEngine, CutoffTransposesFormantsWithinLimits)
{
    struct Case {
        float cutoff;
        double scale;
    };
    constexpr Case kCases[] = { { 800.0f, 1.0 }, { 1600.0f, 1.3195 }, { 20.0f, 0.35 }, { 20000.0f, 2.8 } };
    for (const auto& c : kCases) {
        auto f = makeFilter("vowel", kRate, Knobs { .cutoff = c.cutoff });
        EXPECT_NEAR(readBand(f.impl->current, 0, kRate).freq / 600.0, c.scale, 1e-3) << c.cutoff;
    }
}

// The measured response of the bank peaks on the first two formants of the vowel.
TEST(ResonatorBankEngine, ResponsePeaksOnTheFormants)
{
    const auto ir = impulseResponse("vowel", kRate, Knobs { .cutoff = 800.0f }, 32768);
    const auto& a = detail::kVowelBass[0];
    for (int b = 0; b < 2; ++b) {
        const double peak = orrery::test::peakFrequency(ir.left, a.freq[b] * 0.85, a.freq[b] * 1.15, kRate, 1.001);
        EXPECT_NEAR(peak / a.freq[b], 1.0, 0.01) << b;
    }
}

TEST(ResonatorBankEngine, BandsFadeOutNearNyquist)
{
    // 48 kHz: bands above 21120 Hz are silent, bands between 18240 and 21120 Hz fade.
    auto f = makeFilter("resonator", kRate, Knobs { .cutoff = 3600.0f }); // bands at 3600 .. 21600 Hz
    const float* c = f.impl->current;
    EXPECT_GT(readBand(c, 4, kRate).weight, 0.0);        // 18000 Hz: full
    EXPECT_EQ(c[36 + 5], 0.0f);                          // 21600 Hz: silent
    auto g = makeFilter("resonator", kRate, Knobs { .cutoff = 3300.0f }); // band 5 at 19800 Hz
    const double full = 4.0 * std::sqrt(0.1) / std::sqrt(6.0) * 0.63887656;
    EXPECT_NEAR(readBand(g.impl->current, 5, kRate).weight / full, (0.44 - 19800.0 / 48000.0) / 0.06, 1e-3);
}

TEST(ResonatorBankEngine, ResonatorShapeBendsTowardsBarRatios)
{
    constexpr double kBar[6] = { 1, 2.756, 5.404, 8.933, 13.344, 18.638 };
    auto f = makeFilter("resonator", kRate, Knobs { .cutoff = 500.0f, .variant = 1.0f });
    auto g = makeFilter("resonator_odd", kRate, Knobs { .cutoff = 500.0f });
    for (int b = 0; b < 6; ++b) {
        EXPECT_NEAR(readBand(f.impl->current, b, kRate).freq, 500.0 * kBar[b], 0.5) << b;
        EXPECT_NEAR(readBand(g.impl->current, b, kRate).freq, 500.0 * (2 * b + 1), 0.5) << b;
    }
}

// 48 kHz, cutoff 1 kHz: a new sample every 16 samples, rounded to 1/4 at VARIANT 1.
TEST(LoFiEngine, HoldsAndQuantisesItsSamples)
{
    const Knobs k { .cutoff = 1000.0f, .variant = 1.0f };
    auto f = makeFilter("lofi", kRate, k);
    std::vector<float> held;
    for (int i = 0; i < 64; ++i) {
        float l = 0.3f + 0.01f * static_cast<float>(i), r = -l;
        f.setParams(k.cutoff, k.resonance, k.drive, k.variant);
        f.process(&l, &r, 1);
        held.push_back(f.impl->state[0][0]);
        EXPECT_EQ(f.impl->state[1][0], -f.impl->state[0][0]);
    }
    for (int i = 0; i < 64; ++i) {
        const bool takes = (i + 1) % 16 == 0;
        if (i > 0 && !takes) {
            EXPECT_EQ(held[i], held[i - 1]) << i;
        }
        EXPECT_EQ(std::fmod(held[i] * 4.0f, 1.0f), 0.0f) << held[i];
    }
    EXPECT_EQ(held[14], 0.0f);   // nothing taken before the phase first reaches 1
    EXPECT_EQ(held[15], 0.5f);   // saturate(0.45) = 0.44 rounds to 0.5
    EXPECT_NE(held[47], held[15]);
}

} // namespace
