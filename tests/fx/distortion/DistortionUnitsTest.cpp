#include "fx/distortion/DistortionShaping.h"
#include "fx/distortion/DistortionUnits.h"
#include "fx/kit/Oversampler.h"
#include "tests/fx/FxUnitProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace orrery::fx::detail {
namespace {

using test::amplitudeAt;
using test::makeFxUnit;
using test::processSignal;
using test::rmsOf;
using test::sineSignal;
using test::StereoSignal;
using test::toDb;

TEST(Oversampler4x, IdentityShaperSettlesToConstantAndRunsFourTimesPerSample)
{
    Oversampler4x<8> os;
    int calls = 0;
    float y = 0.0f;
    for (int i = 0; i < 400; ++i)
        y = os.process(0.7f, [&](float s) {
            ++calls;
            return s;
        });
    EXPECT_EQ(calls, 1600);
    EXPECT_NEAR(y, 0.7f, 1e-5f);
}

// A 5 kHz sine driven into tanh at 48 kHz: the odd harmonics above 24 kHz fold back onto odd
// kHz frequencies that are not harmonics (1, 3, 7, ..., 23 kHz). Shaped at the base rate they
// sit 14 to 40 dB below the fundamental.
//
// Measured at 4x (worst alias relative to the fundamental):
//   drive 3 (peak 2.7):   -124 dB below 22 kHz; -60 dB at 23 kHz, folded from the 25 kHz harmonic
//                         in the half-band's transition band. The third harmonic is at -13 dB.
//   drive 20 (near square): -42 dB (harmonics beyond 96 kHz fold inside the 4x rate already),
//                         against -18 dB when shaped at the base rate.
struct AliasCase {
    float drive;
    double maxAliasBelow22kDb;
    double maxAlias23kDb;
    double maxNaiveAliasDb; // the base-rate shaping is at least this bad
};

TEST(Oversampler4x, DrivenSineKeepsAliasesFarBelowTheHarmonics)
{
    constexpr double sr = 48000.0;
    constexpr int settle = 4800;
    constexpr int measure = 48000;
    const AliasCase cases[] = { { 3.0f, -120.0, -55.0, -35.0 }, { 20.0f, -40.0, -50.0, -20.0 } };
    for (const AliasCase& c : cases) {
        const auto shaper = [&c](float s) { return tanhApprox(c.drive * s); };
        std::vector<float> naive(settle + measure), over(settle + measure);
        Oversampler4x<8> os;
        for (int i = 0; i < settle + measure; ++i) {
            const float x = static_cast<float>(0.9 * std::sin(2.0 * std::numbers::pi * 5000.0 * i / sr));
            naive[static_cast<size_t>(i)] = shaper(x);
            over[static_cast<size_t>(i)] = os.process(x, shaper);
        }
        const double fundamentalNaive = amplitudeAt(naive, settle, measure, 5000.0);
        const double fundamentalOver = amplitudeAt(over, settle, measure, 5000.0);
        double worstNaive = 0.0, worstOver = 0.0;
        for (int k = 1; k <= 21; k += 2) {
            if (k == 5 || k == 15)
                continue;
            worstNaive = std::max(worstNaive, amplitudeAt(naive, settle, measure, 1000.0 * k));
            worstOver = std::max(worstOver, amplitudeAt(over, settle, measure, 1000.0 * k));
        }
        const double overDb = toDb(worstOver / fundamentalOver);
        RecordProperty(("worstAliasDbAtDrive" + std::to_string(static_cast<int>(c.drive))).c_str(), std::to_string(overDb));
        EXPECT_LT(overDb, c.maxAliasBelow22kDb) << "drive " << c.drive;
        EXPECT_LT(toDb(amplitudeAt(over, settle, measure, 23000.0) / fundamentalOver), c.maxAlias23kDb) << "drive " << c.drive;
        EXPECT_GT(toDb(worstNaive / fundamentalNaive), c.maxNaiveAliasDb) << "drive " << c.drive;
        // The real harmonics are untouched: the third sits where the base-rate shaping puts it.
        EXPECT_NEAR(toDb(amplitudeAt(over, settle, measure, 15000.0) / fundamentalOver),
                    toDb(amplitudeAt(naive, settle, measure, 15000.0) / fundamentalNaive), 0.5)
            << "drive " << c.drive;
    }
}

struct CurveCase {
    const char* what;
    float value;
    float expected;
};

TEST(DistortionShaping, CurvesAndGainRulesMatchTheirDefinitions)
{
    const CurveCase cases[] = {
        { "overdriveCurve(0)", overdriveCurve(0.0f), 0.0f },
        { "overdriveCurve(10)", overdriveCurve(10.0f), tanhApprox(4.97f) },
        { "overdriveCurve(-10)", overdriveCurve(-10.0f), 0.75f * tanhApprox(-4.97f) },
        { "driveMakeup(1, a, b)", driveMakeup(1.0f, 0.3f, 0.9f), 0.9f },
        { "driveMakeup(1.0002, 0.22, 0.8)", driveMakeup(1.0002f, 0.22f, 0.8f), 0.8127f },
        { "mixOutput mix 0", mixOutput(0.3f, -0.9f, 2.0f, 0.0f), 0.3f },
        { "mixOutput mix 1", mixOutput(0.3f, -0.9f, 1.0f, 1.0f), -0.9f },
        { "mixOutput flush", mixOutput(1e-21f, 0.0f, 1.0f, 0.0f), 0.0f },
        { "soft clip", shapeCurve(0, 0.5f), tanhApprox(0.5f) },
        { "hard clip", shapeCurve(1, 3.0f), 1.0f },
        { "sine fold at 1", shapeCurve(2, 1.0f), 1.0f },
        { "sine fold at 2", shapeCurve(2, 2.0f), 0.0f },
        { "sine fold at -1", shapeCurve(2, -1.0f), -1.0f },
        { "folding cubic", shapeCurve(3, 0.5f), 2.0f * tanhApprox(0.5f) - 2.0f * std::pow(tanhApprox(0.5f), 3.0f) },
        { "asymmetric clip", shapeCurve(4, -10.0f), 0.35f * tanhApprox(-4.97f) },
        { "triangle inside", foldTriangle(0.4f), 0.4f },
        { "triangle folded", foldTriangle(1.5f), 0.5f },
        { "triangle period", foldTriangle(4.3f), 0.3f },
        { "antiderivative at 0", foldTriangleIntegral(0.0f), 0.0f },
        { "antiderivative at 1", foldTriangleIntegral(1.0f), 0.5f },
        { "antiderivative period", foldTriangleIntegral(4.0f), 0.0f },
    };
    for (const CurveCase& c : cases)
        EXPECT_NEAR(c.value, c.expected, 1e-3f) << c.what;

    // The antiderivative's slope is the triangle everywhere, folds included.
    for (float z = -6.0f; z < 6.0f; z += 0.173f) {
        const float slope = (foldTriangleIntegral(z + 1e-3f) - foldTriangleIntegral(z - 1e-3f)) / 2e-3f;
        EXPECT_NEAR(slope, foldTriangle(z), 5e-3f) << "z = " << z;
    }
}

// With every drive at 0 % and the hard character, small signals pass each band linearly; the
// three Linkwitz-Riley bands (the low one through the allpass) sum flat, times the 0.8 make-up.
TEST(MultibandDistortion, BandsSumFlatWhenNotDriven)
{
    for (double hz : { 100.0, 200.0, 1000.0, 3000.0, 9000.0, 16000.0 }) {
        const double db = test::sineResponseDb("multiband_distortion",
                                               { { "Low Drive", 0 }, { "Mid Drive", 0 }, { "High Drive", 0 }, { "Character", 2 } },
                                               hz, 0.1);
        EXPECT_NEAR(db, toDb(0.8), 0.1) << hz << " Hz";
    }
}

TEST(TubeOverdrive, TightCornerRemovesTheLowEnd)
{
    const double loose = test::sineResponseDb("tube_overdrive", { { "Drive", 0 }, { "Tight", 20 } }, 80.0, 0.01);
    const double tight = test::sineResponseDb("tube_overdrive", { { "Drive", 0 }, { "Tight", 800 } }, 80.0, 0.01);
    EXPECT_GT(loose - tight, 25.0);
}

// The gate opens above its threshold (0.1 at -20 dB), closes below half of it, and once closed
// reopens only above the full threshold.
TEST(GrindBox, GateOpensAndClosesWithHysteresis)
{
    auto unit = makeFxUnit("grind_box", { { "Gate", -20 } });
    ASSERT_NE(unit, nullptr);
    struct Segment {
        double amplitude;
        bool expectOpen;
    };
    const Segment segments[] = { { 0.08, false }, { 0.3, true }, { 0.07, true }, { 0.02, false }, { 0.08, false }, { 0.15, true } };
    constexpr int length = 19200; // 0.4 s each
    double openLevel = 0.0;
    for (const Segment& seg : segments) {
        StereoSignal s = sineSignal(1000.0, seg.amplitude, length);
        processSignal(*unit, s);
        const double outRms = rmsOf(s.left, length - 4800, 4800);
        if (seg.expectOpen) {
            EXPECT_GT(outRms, 0.05) << "amplitude " << seg.amplitude;
            openLevel = std::max(openLevel, outRms);
        } else {
            EXPECT_LT(outRms, 0.005) << "amplitude " << seg.amplitude;
        }
    }
    EXPECT_GT(openLevel, 0.05);

    // At -90 dB the gate is off: a quiet signal passes at once.
    auto open = makeFxUnit("grind_box", { { "Gate", -90 } });
    StereoSignal quiet = sineSignal(1000.0, 0.001, 4800);
    processSignal(*open, quiet);
    EXPECT_GT(rmsOf(quiet.left, 2400, 2400), 0.01);
}

// Full-wave rectification turns the fundamental into its octave; the clipper's asymmetric
// halves keep some fundamental, so the octave leads by a few dB rather than replacing it.
TEST(Fuzz, OctaveBlendDoublesTheFrequency)
{
    const auto octaveOverFundamentalDb = [](float octave) {
        auto unit = makeFxUnit("fuzz", { { "Fuzz", 0 }, { "Octave", octave }, { "Tone", 0 }, { "Bias", 0 } });
        StereoSignal s = sineSignal(200.0, 0.05, 24000);
        processSignal(*unit, s);
        return toDb(amplitudeAt(s.left, 12000, 12000, 400.0) / amplitudeAt(s.left, 12000, 12000, 200.0));
    };
    EXPECT_LT(octaveOverFundamentalDb(0.0f), -15.0);
    EXPECT_GT(octaveOverFundamentalDb(100.0f), 3.0);
}

struct BitCase {
    float bits;
    int expectedLevels; // distinct output values of a near full-scale sine
};

// Quantisation to 2^(Bits-1) steps per unit: every output is a whole number of steps, within
// half a step of the input, and a near full-scale sine takes every level from -q to q.
TEST(Bitcrusher, BitDepthSetsTheStepSize)
{
    const BitCase cases[] = { { 1.0f, 3 }, { 3.0f, 9 }, { 4.0f, 17 }, { 8.0f, 257 } };
    for (const BitCase& c : cases) {
        auto unit = makeFxUnit("bitcrusher", { { "Bits", c.bits } });
        StereoSignal s = sineSignal(97.0, 0.999, 9600);
        const std::vector<float> in = s.left;
        processSignal(*unit, s);
        const float q = std::exp2(c.bits - 1.0f);
        std::set<float> levels;
        for (size_t i = 0; i < in.size(); ++i) {
            const float y = s.left[i];
            EXPECT_NEAR(y * q, std::round(y * q), 1e-3f) << "bits " << c.bits;
            EXPECT_LE(std::fabs(y - in[i]), 0.5f / q + 1e-6f) << "bits " << c.bits;
            levels.insert(y);
        }
        EXPECT_EQ(static_cast<int>(levels.size()), c.expectedLevels) << "bits " << c.bits;
    }
}

TEST(Bitcrusher, DriveLimitsAndDitherStaysSilentOnSilence)
{
    // 24 dB of drive puts 0.07 (> 1/15.85) at full scale before quantising.
    auto driven = makeFxUnit("bitcrusher", { { "Bits", 24 }, { "Drive", 24 } });
    StereoSignal s = sineSignal(50.0, 0.07, 960);
    processSignal(*driven, s);
    EXPECT_NEAR(*std::max_element(s.left.begin(), s.left.end()), 1.0f, 1e-6f);

    auto dithered = makeFxUnit("bitcrusher", { { "Bits", 4 }, { "Dither", 100 } });
    StereoSignal silence(4800);
    processSignal(*dithered, silence);
    EXPECT_EQ(rmsOf(silence.left, 0, 4800), 0.0);

    // On a signal the dither decorrelates the error: the output takes in-between steps that
    // plain rounding of a slow sine never produces more than once per level change.
    StereoSignal tone = sineSignal(50.0, 0.5, 4800);
    processSignal(*dithered, tone);
    int flips = 0;
    for (size_t i = 1; i < tone.left.size(); ++i)
        flips += tone.left[i] != tone.left[i - 1];
    EXPECT_GT(flips, 200);
}

// The hold rate shows in the spectrum: a 1 kHz sine held at 8 kHz (six samples per value at
// 48 kHz) has its zero-order-hold images at 7 and 9 kHz with the hold's sinc-like weights.
TEST(Decimator, HoldRatePlacesTheImages)
{
    auto unit = makeFxUnit("decimator", { { "Rate", 8000 }, { "Bits", 24 } });
    StereoSignal s = sineSignal(1000.0, 0.5, 48000);
    processSignal(*unit, s);
    const auto holdGain = [](double hz) {
        const double w = 2.0 * std::numbers::pi * hz / 48000.0;
        return std::fabs(std::sin(3.0 * w) / (6.0 * std::sin(0.5 * w)));
    };
    for (double hz : { 1000.0, 7000.0, 9000.0, 15000.0 })
        EXPECT_NEAR(toDb(amplitudeAt(s.left, 9600, 38400, hz) / 0.5), toDb(holdGain(hz)), 0.5) << hz << " Hz";
    // Between the images there is nothing but quantisation-free silence.
    EXPECT_LT(toDb(amplitudeAt(s.left, 9600, 38400, 4000.0) / 0.5), -80.0);
}

TEST(Decimator, AntiAliasFilterSuppressesFoldedHighs)
{
    const auto aliasLevel = [](float antiAlias) {
        auto unit = makeFxUnit("decimator", { { "Rate", 8000 }, { "Anti-Alias", antiAlias } });
        StereoSignal s = sineSignal(7000.0, 0.5, 24000);
        processSignal(*unit, s);
        return amplitudeAt(s.left, 9600, 14400, 1000.0); // 7 kHz folded at an 8 kHz hold
    };
    const double off = aliasLevel(0.0f);
    const double on = aliasLevel(1.0f);
    EXPECT_GT(off, 0.3);
    EXPECT_GT(toDb(off / on), 20.0);
}

// Shapes and folds that are the identity for small signals pass them through (up to the DC
// blocker, the tone low-pass and the oversampler's phase).
TEST(DistortionUnits, IdentityRegionsPassSignalsUnchangedInLevel)
{
    struct Case {
        const char* id;
        std::vector<test::ParamSetting> settings;
    };
    const Case cases[] = {
        { "waveshaper", { { "Drive", 0 }, { "Shape", 25 }, { "Tone", 20000 } } },
        { "foldback", { { "Drive", 0 }, { "Threshold", 100 }, { "Tone", 20000 } } },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(test::sineResponseDb(c.id, c.settings, 1000.0, 0.5), 0.0, 0.1) << c.id;

    // At 5 % the fold threshold scales the input by 20: a 0.5 sine folds many times and loses
    // most of its fundamental to harmonics.
    EXPECT_LT(test::sineResponseDb("foldback", { { "Drive", 0 }, { "Threshold", 5 } }, 1000.0, 0.5), -6.0);
}

TEST(DistortionUnits, MixZeroReturnsTheInput)
{
    for (const char* id : { "multiband_distortion", "tube_overdrive", "grind_box", "fuzz", "bitcrusher", "decimator",
                            "waveshaper", "foldback" }) {
        auto unit = makeFxUnit(id, { { "Mix", 0 } });
        ASSERT_NE(unit, nullptr) << id;
        StereoSignal s = sineSignal(440.0, 0.6, 2048);
        const std::vector<float> in = s.left;
        processSignal(*unit, s);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(s.left[i], in[i]) << id << " sample " << i;
    }
}

} // namespace
} // namespace orrery::fx::detail
