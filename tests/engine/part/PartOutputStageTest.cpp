// The part's output stage, measured on sine waves: tone tilt, the three tone-EQ bands, the
// master filter's low- and high-pass responses, the level ramp and pan, the limiter's ceiling.
#include "engine/part/PartOutputStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <vector>

namespace orrery {
namespace {

constexpr double kRate = 48000.0;
constexpr int kSub = 64;

using Stage = std::function<void(PartOutputStage&, float*, float*, int)>;

// Gain in dB of a sine through `stage`, both channels, run in 64-sample sub-blocks; measured
// by the RMS of the last half second against the input's.
double gainDb(double hz, Stage stage, PartOutputStage s = {})
{
    s.prepare(kRate);
    const int total = static_cast<int>(kRate);
    std::vector<float> left(static_cast<std::size_t>(total)), right(static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i)
        left[static_cast<std::size_t>(i)] = right[static_cast<std::size_t>(i)] =
            static_cast<float>(0.25 * std::sin(2.0 * std::numbers::pi * hz * i / kRate));
    std::vector<float> dry = left;
    for (int t = 0; t < total; t += kSub)
        stage(s, left.data() + t, right.data() + t, std::min(kSub, total - t));
    double in = 0.0, outL = 0.0, outR = 0.0;
    for (int i = total / 2; i < total; ++i) {
        const auto k = static_cast<std::size_t>(i);
        in += double(dry[k]) * dry[k];
        outL += double(left[k]) * left[k];
        outR += double(right[k]) * right[k];
    }
    EXPECT_NEAR(outL, outR, 1e-6 * (outL + 1e-12));
    return 10.0 * std::log10(outL / in);
}

// The tilt's exact response: gHigh + (gLow - gHigh) x one-pole low-pass at 700 Hz.
double tiltDb(double hz, float tone)
{
    const double gHigh = tone > 0 ? 1.0 + 1.8 * tone : 1.0 / (1.0 - 1.8 * tone);
    const double gLow = tone > 0 ? 1.0 / (1.0 + 0.6 * tone) : 1.0 - 0.6 * tone;
    const double k = 1.0 - std::exp(-2.0 * std::numbers::pi * 700.0 / kRate);
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / kRate);
    const std::complex<double> lp = k / (1.0 - (1.0 - k) * z1);
    return 20.0 * std::log10(std::abs(gHigh + (gLow - gHigh) * lp));
}

TEST(PartOutputStage, ToneTiltLiftsOneSideAndLowersTheOther)
{
    struct Probe {
        float tone;
        double hz;
    };
    const Probe probes[] = { { 1.0f, 40.0 }, { 1.0f, 700.0 }, { 1.0f, 12000.0 }, { -1.0f, 40.0 }, { -1.0f, 12000.0 },
                             { 0.4f, 3000.0 } };
    for (const Probe& p : probes) {
        const double measured =
            gainDb(p.hz, [&p](PartOutputStage& s, float* l, float* r, int n) { s.applyTilt(l, r, n, p.tone); });
        EXPECT_NEAR(measured, tiltDb(p.hz, p.tone), 0.05) << p.tone << " at " << p.hz;
    }
    // Tone +1: highs toward +9 dB, lows toward -4 dB.
    EXPECT_NEAR(tiltDb(16000.0, 1.0f), 20.0 * std::log10(2.8), 0.5);
    EXPECT_NEAR(tiltDb(40.0, 1.0f), 20.0 * std::log10(1.0 / 1.6), 0.3);
    // |Tone| at most 0.001 leaves the signal alone.
    EXPECT_NEAR(gainDb(3000.0, [](PartOutputStage& s, float* l, float* r, int n) { s.applyTilt(l, r, n, 0.001f); }), 0.0,
                1e-6);
}

TEST(PartOutputStage, ToneEqBandsGiveTheirGains)
{
    struct Probe {
        float low, mid, high;  // dB
        double hz;
        double expectDb, tolDb;
    };
    const Probe probes[] = {
        { 12.0f, 0.0f, 0.0f, 30.0, 12.0, 0.4 },     // low shelf, well below 250 Hz
        { 12.0f, 0.0f, 0.0f, 250.0, 6.0, 0.3 },     // half the shelf at its corner
        { 12.0f, 0.0f, 0.0f, 8000.0, 0.0, 0.1 },
        { 0.0f, 12.0f, 0.0f, 1200.0, 12.0, 0.1 },   // peak centre
        { 0.0f, -6.0f, 0.0f, 1200.0, -6.0, 0.1 },
        { 0.0f, 12.0f, 0.0f, 60.0, 0.0, 0.3 },
        { 0.0f, 0.0f, -12.0f, 18000.0, -12.0, 0.4 },  // high shelf, well above 5 kHz
        { 0.0f, 0.0f, -12.0f, 5000.0, -6.0, 0.3 },
        { 0.0f, 0.0f, -12.0f, 100.0, 0.0, 0.1 },
        { 0.005f, 0.005f, 0.005f, 1200.0, 0.0, 1e-6 },  // below 0.01 dB: nothing runs
    };
    for (const Probe& p : probes) {
        const double measured = gainDb(p.hz, [&p](PartOutputStage& s, float* l, float* r, int n) {
            s.applyToneEq(l, r, n, p.low, p.mid, p.high);
        });
        EXPECT_NEAR(measured, p.expectDb, p.tolDb) << p.low << "/" << p.mid << "/" << p.high << " dB at " << p.hz;
    }
}

// The state-variable filter's exact response: the analogue prototype 1 / (s^2 + k s + 1)
// (high-pass s^2 / ...) through the bilinear transform with prewarped g.
double svfDb(int type, double cutoff, double res, double hz)
{
    const double g = std::tan(std::numbers::pi * std::min(0.45 * kRate, cutoff) / kRate);
    const double k = 2.0 - 1.9 * std::min(res, 1.0);
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / kRate);
    const std::complex<double> s = (1.0 - z1) / (g * (1.0 + z1));
    const std::complex<double> den = s * s + k * s + 1.0;
    return 20.0 * std::log10(std::abs((type == 1 ? s * s : std::complex<double>(1.0)) / den));
}

TEST(PartOutputStage, MasterFilterLowAndHighPassResponses)
{
    struct Probe {
        int type;
        float cutoff, res;
        double hz;
        double expectDb, tolDb;
    };
    // Resonance 0 gives k = 2: -6 dB at the cutoff, 12 dB per octave beyond it.
    const Probe probes[] = {
        { 0, 1000.0f, 0.0f, 100.0, -0.09, 0.1 },
        { 0, 1000.0f, 0.0f, 1000.0, -6.02, 0.1 },
        { 0, 1000.0f, 0.0f, 8000.0, -37.9, 0.3 },
        { 1, 1000.0f, 0.0f, 10000.0, -0.09, 0.1 },
        { 1, 1000.0f, 0.0f, 1000.0, -6.02, 0.1 },
        { 1, 1000.0f, 0.0f, 125.0, -36.2, 1.0 },
        // Full resonance: k = 0.1, a peak of 20 dB at the cutoff.
        { 0, 1000.0f, 1.0f, 1000.0, 20.0, 0.3 },
        // Wide open: neither filter runs.
        { 0, 20000.0f, 0.0f, 15000.0, 0.0, 1e-6 },
        { 1, 20.0f, 0.0f, 30.0, 0.0, 1e-6 },
    };
    for (const Probe& p : probes) {
        const double measured = gainDb(p.hz, [&p](PartOutputStage& s, float* l, float* r, int n) {
            s.applyMasterFilter(l, r, n, p.type, p.cutoff, p.res);
        });
        EXPECT_NEAR(measured, p.expectDb, p.tolDb) << (p.type ? "HPF " : "LPF ") << p.cutoff << " Hz res " << p.res
                                                   << " at " << p.hz;
        if (p.tolDb > 1e-3) {
            EXPECT_NEAR(measured, svfDb(p.type, p.cutoff, p.res, p.hz), 0.05) << p.hz;
        }
    }
}

TEST(PartOutputStage, LevelRampsAcrossTheSubBlockAndPanAppliesAtOnce)
{
    PartOutputStage s;
    s.prepare(kRate);
    float l[kSub], r[kSub];
    std::fill_n(l, kSub, 1.0f);
    std::fill_n(r, kSub, 1.0f);
    s.applyLevelPan(l, r, kSub, -6.0f, 0.0f);  // from unity to -6 dB
    const float g = std::pow(10.0f, -6.0f / 20.0f);
    for (int j = 0; j < kSub; ++j) {
        const float expected = 1.0f + (g - 1.0f) * static_cast<float>(j + 1) / kSub;
        EXPECT_NEAR(l[j], expected, 1e-6f) << j;
        EXPECT_NEAR(r[j], expected, 1e-6f) << j;
    }

    std::fill_n(l, kSub, 1.0f);
    std::fill_n(r, kSub, 1.0f);
    s.applyLevelPan(l, r, kSub, -6.0f, -1.0f);  // hard left, level steady
    EXPECT_NEAR(l[0], g * std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(r[0], 0.0f, 1e-6f);

    std::fill_n(l, kSub, 1.0f);
    std::fill_n(r, kSub, 1.0f);
    s.applyLevelPan(l, r, kSub, -59.999f, 0.0f);  // the bottom of the range is silence
    EXPECT_NEAR(l[kSub - 1], 0.0f, 1e-7f);
    EXPECT_GT(l[0], 0.0f);  // reached by a ramp
}

TEST(PartOutputStage, LimiterHoldsItsCeilingAndLiftsQuietSignals)
{
    for (const float amount : { 0.25f, 0.5f, 1.0f }) {
        PartOutputStage s;
        s.prepare(kRate);
        const float threshold = std::pow(10.0f, -18.0f * amount / 20.0f);
        const float ceiling = std::sqrt(threshold);  // threshold x makeup
        const int total = 24000;
        std::vector<float> l(total), r(total);
        for (int i = 0; i < total; ++i) {
            l[static_cast<std::size_t>(i)] = static_cast<float>(4.0 * std::sin(2.0 * std::numbers::pi * 220.0 * i / kRate));
            r[static_cast<std::size_t>(i)] = -0.5f * l[static_cast<std::size_t>(i)];
        }
        for (int t = 0; t < total; t += kSub)
            s.applyLimiter(l.data() + t, r.data() + t, kSub, amount);
        float peak = 0.0f;
        for (int i = 0; i < total; ++i)
            peak = std::max({ peak, std::abs(l[static_cast<std::size_t>(i)]), std::abs(r[static_cast<std::size_t>(i)]) });
        EXPECT_LE(peak, ceiling * 1.0001f) << amount;
        EXPECT_GT(peak, ceiling * 0.99f) << amount;

        // A quiet signal under the threshold leaves with the makeup gain once the release is over.
        PartOutputStage quiet;
        quiet.prepare(kRate);
        float ql[kSub], qr[kSub];
        std::fill_n(ql, kSub, 0.5f * threshold);
        std::fill_n(qr, kSub, 0.5f * threshold);
        quiet.applyLimiter(ql, qr, kSub, amount);
        EXPECT_NEAR(ql[kSub - 1], 0.5f * threshold / std::sqrt(threshold), 1e-6f) << amount;
    }
}

TEST(PartOutputStage, DefaultPatchValuesPassTheSignalUnchanged)
{
    // Level 0 dB, centre pan, no tone, EQ, filter (20 kHz) or limiter.
    float values[47] {};
    values[40] = 20000.0f;
    PartOutputStage s;
    s.prepare(kRate);
    float l[kSub], r[kSub];
    for (int i = 0; i < kSub; ++i)
        l[i] = r[i] = std::sin(0.1f * static_cast<float>(i));
    float dry[kSub];
    std::copy_n(l, kSub, dry);
    s.process(l, r, kSub, values);
    for (int i = 0; i < kSub; ++i) {
        EXPECT_NEAR(l[i], dry[i], 1e-6f);
        EXPECT_NEAR(r[i], dry[i], 1e-6f);
    }
}

} // namespace
} // namespace orrery
