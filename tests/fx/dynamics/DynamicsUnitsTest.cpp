// Measured behaviour of the dynamics units: static compression curves, attack and release
// times, the limiter's ceiling and latency, gate, shaper, ducker and multiband levels.
#include "tests/fx/FxProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace orrery::fx::test {
namespace {

constexpr double kRate = 48000.0;

double dbOf(double gain)
{
    return 20.0 * std::log10(gain);
}

// Gain in dB that the unit applies to a steady level, measured on DC after settling.
double steadyGainDb(FxProbe& probe, double inputDb)
{
    const float a = static_cast<float>(std::pow(10.0, inputDb / 20.0));
    std::vector<float> l(24000, a), r(24000, a);
    probe.process(l, r);
    return dbOf(l.back() / a);
}

// ---------------------------------------------------------------------------------------------
struct CurveCase {
    float thresholdDb, ratio, kneeDb, inputDb;
    double expectDb; // from the soft-knee law: 0, -s o, or -s (o + W/2)^2 / (2W)
};

TEST(Compressor, StaticCurveFollowsThresholdRatioAndKnee)
{
    constexpr CurveCase kCases[] = {
        { -20.0f, 4.0f, 0.0f, -10.0f, -7.5 },      // hard knee, above: -(1 - 1/4) 10
        { -20.0f, 4.0f, 0.0f, -20.0f, 0.0 },       // hard knee, exactly at the threshold
        { -20.0f, 4.0f, 0.0f, -30.0f, 0.0 },       // below
        { -20.0f, 4.0f, 12.0f, -20.0f, -1.125 },   // knee centre: -0.75 * 36 / 24
        { -20.0f, 4.0f, 12.0f, -25.0f, -0.03125 }, // inside the knee, low side
        { -20.0f, 4.0f, 12.0f, -14.0f, -4.5 },     // knee top joins the straight line
        { -20.0f, 20.0f, 6.0f, 0.0f, -19.0 },      // 20:1, 20 dB over
        { -30.0f, 2.0f, 6.0f, -40.0f, 0.0 },
        { -40.0f, 1.0f, 0.0f, 0.0f, 0.0 },         // ratio 1 never compresses
    };
    for (const CurveCase& c : kCases) {
        FxProbe probe("compressor", { { "Threshold", c.thresholdDb }, { "Ratio", c.ratio }, { "Knee", c.kneeDb },
                                      { "Attack", 1.0f }, { "Release", 10.0f } });
        EXPECT_NEAR(steadyGainDb(probe, c.inputDb), c.expectDb, 0.02)
            << "threshold " << c.thresholdDb << " ratio " << c.ratio << " knee " << c.kneeDb << " in " << c.inputDb;
    }
}

TEST(Compressor, QuietSignalAtDefaultsPassesUnchanged)
{
    FxProbe probe("compressor");
    std::vector<float> l = sine(1000.0, kRate, 4800, 0.0316f), r = l; // -30 dBFS
    const std::vector<float> in = l;
    probe.process(l, r);
    EXPECT_EQ(l, in);
    EXPECT_EQ(r, in);
}

TEST(Compressor, RmsDetectionReadsFullScaleSineAsZeroDb)
{
    // Threshold -6 dB, 2:1, hard knee: a 0 dB reading is 6 dB over, so the gain is -3 dB.
    FxProbe probe("compressor", { { "Threshold", -6.0f }, { "Ratio", 2.0f }, { "Knee", 0.0f }, { "Detect", 1.0f } });
    std::vector<float> l = sine(1000.0, kRate, 48000, 1.0f), r = l;
    const std::vector<float> in = l;
    probe.process(l, r);
    const int tail = 4800;
    const double gain = rms(l.data() + l.size() - tail, tail) / rms(in.data() + in.size() - tail, tail);
    EXPECT_NEAR(dbOf(gain), -3.0, 0.3);
}

// Attack and release: a DC step from -60 dB to 0 dB and back, threshold -40 dB, 20:1, hard
// knee (38 dB of reduction). The reduction envelope moves by its one-pole time constant, so
// 63.2 % of the final change is reached after about one attack or release time.
TEST(Compressor, AttackAndReleaseTimesMatchTheirSettings)
{
    struct Times { float attackMs, releaseMs; };
    constexpr Times kCases[] = { { 1.0f, 50.0f }, { 10.0f, 200.0f }, { 50.0f, 1000.0f } };
    for (const Times& t : kCases) {
        FxProbe probe("compressor", { { "Threshold", -40.0f }, { "Ratio", 20.0f }, { "Knee", 0.0f },
                                      { "Attack", t.attackMs }, { "Release", t.releaseMs } });
        const int quiet = 9600, loud = 48000, after = 5 * 48000;
        std::vector<float> in(static_cast<size_t>(quiet + loud + after), 0.001f);
        std::fill(in.begin() + quiet, in.begin() + quiet + loud, 1.0f);
        std::vector<float> l = in, r = in;
        probe.process(l, r);
        const double full = -38.0;
        int attackAt = -1, releaseAt = -1;
        for (int i = quiet; i < quiet + loud && attackAt < 0; ++i)
            if (dbOf(l[static_cast<size_t>(i)] / in[static_cast<size_t>(i)]) <= 0.632 * full)
                attackAt = i - quiet;
        ASSERT_GT(attackAt, 0) << t.attackMs;
        EXPECT_NEAR(attackAt / kRate * 1000.0, t.attackMs, 0.05 * t.attackMs + 0.1) << "attack " << t.attackMs;
        EXPECT_NEAR(dbOf(l[static_cast<size_t>(quiet + loud - 1)] / 1.0), full, 0.05);
        for (int i = quiet + loud; i < static_cast<int>(in.size()) && releaseAt < 0; ++i)
            if (dbOf(l[static_cast<size_t>(i)] / in[static_cast<size_t>(i)]) >= 0.368 * full)
                releaseAt = i - quiet - loud;
        ASSERT_GT(releaseAt, 0) << t.releaseMs;
        // The level detector itself falls 60 dB over a few milliseconds first.
        const double releaseMs = releaseAt / kRate * 1000.0;
        EXPECT_GE(releaseMs, t.releaseMs) << "release " << t.releaseMs;
        EXPECT_LE(releaseMs, t.releaseMs + 20.0) << "release " << t.releaseMs;
    }
}

TEST(DynamicsUnits, MixZeroReturnsTheInputUnchanged)
{
    for (const char* id : { "compressor", "opto_leveler", "fet_limiter", "bus_compressor", "tube_compressor",
                            "envelope_follower_ducker" }) {
        FxProbe probe(id, { { "Mix", 0.0f } });
        std::vector<float> l(4800), r(4800);
        std::uint32_t state = 12345u;
        for (size_t i = 0; i < l.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            l[i] = static_cast<float>(state >> 8) / 16777216.0f * 2.0f - 1.0f;
            r[i] = -0.5f * l[i];
        }
        const std::vector<float> inL = l, inR = r;
        probe.process(l, r);
        EXPECT_EQ(l, inL) << id;
        EXPECT_EQ(r, inR) << id;
    }
}

TEST(DynamicsUnits, CompressorsSettleToExactZerosInSilence)
{
    for (const char* id : { "compressor", "opto_leveler", "fet_limiter", "bus_compressor", "tube_compressor" }) {
        FxProbe probe(id);
        std::vector<float> l = sine(200.0, kRate, 9600, 0.8f), r = l;
        probe.process(l, r);
        std::vector<float> sl(3 * 48000, 0.0f), sr(3 * 48000, 0.0f);
        probe.process(sl, sr);
        const auto nonZero = [](const std::vector<float>& v) {
            return std::count_if(v.end() - 4800, v.end(), [](float x) { return x != 0.0f; });
        };
        EXPECT_EQ(nonZero(sl), 0) << id;
        EXPECT_EQ(nonZero(sr), 0) << id;
    }
}

// ---------------------------------------------------------------------------------------------
TEST(BrickwallLimiter, ReportsItsLookAheadPlusOneAsLatency)
{
    struct Case { double rate; int latency; };
    constexpr Case kCases[] = { { 44100.0, 67 }, { 48000.0, 73 }, { 96000.0, 145 }, { 192000.0, 289 } };
    for (const Case& c : kCases) {
        FxProbe probe("brickwall_limiter", {}, c.rate);
        EXPECT_EQ(probe->getLatencySamples(), c.latency) << c.rate;
        // A quiet impulse comes out exactly that many samples later, untouched.
        const std::vector<float> ir = probe.impulseResponse(400, 0.01f);
        for (int i = 0; i < 400; ++i)
            EXPECT_FLOAT_EQ(ir[static_cast<size_t>(i)], i == c.latency ? 1.0f : 0.0f) << c.rate << " at " << i;
    }
}

TEST(BrickwallLimiter, NeverExceedsItsCeiling)
{
    const int n = 48000;
    std::vector<std::vector<float>> signals;
    std::vector<float> noise(static_cast<size_t>(n));
    std::uint32_t state = 99u;
    for (float& v : noise) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        v = (static_cast<float>(state >> 8) / 16777216.0f * 2.0f - 1.0f) * 3.0f;
    }
    signals.push_back(noise);
    signals.push_back(sine(19000.0, kRate, n, 2.5f)); // peaks between samples
    std::vector<float> spikes(static_cast<size_t>(n), 0.01f);
    for (int i = 1000; i < n; i += 3217)
        spikes[static_cast<size_t>(i)] = (i & 1) ? 100.0f : -60.0f;
    signals.push_back(spikes);
    std::vector<float> bursts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        bursts[static_cast<size_t>(i)] = ((i / 500) % 3 == 0) ? ((i & 1) ? 4.0f : -4.0f) : 0.1f;
    signals.push_back(bursts);

    for (float ceilingDb : { -0.3f, -6.0f, -24.0f })
        for (float releaseMs : { 1.0f, 80.0f, 1000.0f })
            for (float inputDb : { 0.0f, 24.0f })
                for (size_t s = 0; s < signals.size(); ++s) {
                    FxProbe probe("brickwall_limiter", { { "Input", inputDb }, { "Ceiling", ceilingDb }, { "Release", releaseMs } });
                    std::vector<float> l = signals[s], r = signals[s];
                    std::reverse(r.begin(), r.end());
                    probe.process(l, r);
                    const float ceiling = std::exp(ceilingDb * 0.115129255f);
                    float peak = 0.0f;
                    for (int i = 0; i < n; ++i)
                        peak = std::max({ peak, std::fabs(l[static_cast<size_t>(i)]), std::fabs(r[static_cast<size_t>(i)]) });
                    EXPECT_LE(peak, ceiling) << "ceiling " << ceilingDb << " release " << releaseMs << " input " << inputDb
                                             << " signal " << s;
                }
}

TEST(BrickwallLimiter, ConstantFullScaleSettlesAtTheCeiling)
{
    // The step onto 1.0 reads as an inter-sample peak of 1.0625 (the 4-point estimate
    // overshoots on the step), so the gain first dips 0.53 dB below the ceiling and then
    // recovers at the release time (80 ms) to sit at the ceiling; it never goes above.
    FxProbe probe("brickwall_limiter", { { "Ceiling", -6.0f } });
    std::vector<float> l(48000, 1.0f), r(48000, 1.0f);
    probe.process(l, r);
    const float ceiling = static_cast<float>(std::pow(10.0, -6.0 / 20.0));
    for (int i = 0; i < 73; ++i)
        EXPECT_EQ(l[static_cast<size_t>(i)], 0.0f);
    for (int i = 73; i < 48000; ++i)
        ASSERT_LE(l[static_cast<size_t>(i)], ceiling * 1.000001f) << i;
    EXPECT_NEAR(l[73], ceiling / 1.0625f, 1e-5f);
    // Within 0.005 dB: a single-precision release step stops moving once it is below half an
    // ulp of the gain, about 1e-4 short of its target.
    for (int i = 30000; i < 48000; ++i)
        ASSERT_NEAR(l[static_cast<size_t>(i)], ceiling, 3e-4f) << i;
}

// ---------------------------------------------------------------------------------------------
// Loud then quiet 1 kHz: the gate opens on the loud part and closes on the quiet part.
std::vector<float> loudThenQuiet(float quietDb)
{
    std::vector<float> x = sine(1000.0, kRate, 96000, 0.1f);
    const float q = std::pow(10.0f, quietDb / 20.0f) / 0.1f;
    for (size_t i = 48000; i < x.size(); ++i)
        x[i] *= q;
    return x;
}

TEST(Gate, RangeAtItsBottomMutesCompletely)
{
    struct Case { float rangeDb; double expectDb; };
    for (const Case c : { Case{ -80.0f, -1000.0 }, Case{ -79.0f, -79.0 }, Case{ -30.0f, -30.0 } }) {
        FxProbe probe("gate", { { "Range", c.rangeDb } });
        std::vector<float> l = loudThenQuiet(-60.0f), r = l;
        const std::vector<float> in = l;
        probe.process(l, r);
        const int tail = 9600;
        const double out = rms(l.data() + l.size() - tail, tail);
        if (c.expectDb < -500.0) {
            EXPECT_EQ(out, 0.0);
        } else {
            EXPECT_NEAR(dbOf(out / rms(in.data() + in.size() - tail, tail)), c.expectDb, 0.1) << c.rangeDb;
        }
    }
}

TEST(Gate, HysteresisKeepsAnOpenGateOpen)
{
    // -41.5 dB lies between threshold - hysteresis (-43) and the threshold (-40).
    FxProbe opened("gate");
    std::vector<float> l = loudThenQuiet(-41.5f), r = l;
    const std::vector<float> in = l;
    opened.process(l, r);
    const int tail = 9600;
    EXPECT_NEAR(dbOf(rms(l.data() + l.size() - tail, tail) / rms(in.data() + in.size() - tail, tail)), 0.0, 0.01);

    // Never opened: the same level stays shut.
    FxProbe closed("gate");
    std::vector<float> ql(in.begin() + 48000, in.end()), qr = ql;
    closed.process(ql, qr);
    EXPECT_EQ(rms(ql.data() + ql.size() - tail, tail), 0.0);
}

TEST(Gate, HoldDelaysTheClose)
{
    // Release 5 ms (effective 1.25 ms): the gain has fallen 60 dB within a few ms of closing.
    for (float holdMs : { 0.0f, 100.0f, 300.0f }) {
        FxProbe probe("gate", { { "Hold", holdMs }, { "Release", 5.0f }, { "Hysteresis", 0.0f } });
        std::vector<float> l = loudThenQuiet(-70.0f), r = l;
        const std::vector<float> in = l;
        probe.process(l, r);
        int closedAt = -1;
        for (size_t i = 48000; i < l.size(); ++i)
            if (std::fabs(in[i]) > 1e-5f && std::fabs(l[i] / in[i]) < 1e-3f) {
                closedAt = static_cast<int>(i) - 48000;
                break;
            }
        ASSERT_GT(closedAt, 0);
        // The peak detector needs ~60 ms to fall from -20 dB below -40 dB; hold comes on top.
        const double ms = closedAt / kRate * 1000.0;
        EXPECT_GT(ms, holdMs + 30.0) << holdMs;
        EXPECT_LT(ms, holdMs + 120.0) << holdMs;
    }
}

// ---------------------------------------------------------------------------------------------
TEST(TransientShaper, NeutralSettingsHaveUnityGain)
{
    FxProbe probe("transient_shaper");
    std::vector<float> l = loudThenQuiet(-30.0f), r = sine(300.0, kRate, 96000, 0.5f);
    const std::vector<float> inL = l, inR = r;
    probe.process(l, r);
    EXPECT_EQ(l, inL);
    EXPECT_EQ(r, inR);
}

TEST(TransientShaper, AttackBoostsOnsetsAndLeavesSustainAlone)
{
    FxProbe probe("transient_shaper", { { "Attack", 100.0f } });
    std::vector<float> in(48000, 0.0f);
    const std::vector<float> tone = sine(200.0, kRate, 24000, 0.3f);
    std::copy(tone.begin(), tone.end(), in.begin() + 4800);
    std::vector<float> l = in, r = in;
    probe.process(l, r);
    double onset = 0.0;
    for (int i = 4800 + 24; i < 4800 + 480; ++i)
        if (std::fabs(in[static_cast<size_t>(i)]) > 0.1f)
            onset = std::max(onset, dbOf(std::fabs(l[static_cast<size_t>(i)] / in[static_cast<size_t>(i)])));
    EXPECT_GT(onset, 6.0);
    const int tail = 4800;
    const double sustain = rms(l.data() + 4800 + 24000 - tail, tail) / rms(in.data() + 4800 + 24000 - tail, tail);
    EXPECT_NEAR(dbOf(sustain), 0.0, 0.5);
}

// ---------------------------------------------------------------------------------------------
TEST(EnvelopeFollowerDucker, DucksLoudAndSwellsQuietSignals)
{
    struct Case { float mode; float levelDb; double expectDb; };
    constexpr Case kCases[] = {
        { 0.0f, -6.0f, -12.0f },  // duck: key fully on 18 dB over the threshold
        { 0.0f, -40.0f, 0.0f },   // duck: below the threshold nothing happens
        { 1.0f, -40.0f, -12.0f }, // swell: a quiet signal gets the full amount
        { 1.0f, -6.0f, 0.0f },    // swell: a loud key opens it
    };
    for (const Case& c : kCases) {
        FxProbe probe("envelope_follower_ducker", { { "Mode", c.mode } });
        std::vector<float> l = sine(500.0, kRate, 96000, std::pow(10.0f, c.levelDb / 20.0f)), r = l;
        const std::vector<float> in = l;
        probe.process(l, r);
        const int tail = 4800;
        EXPECT_NEAR(dbOf(rms(l.data() + l.size() - tail, tail) / rms(in.data() + in.size() - tail, tail)), c.expectDb, 0.1)
            << "mode " << c.mode << " level " << c.levelDb;
    }
}

// ---------------------------------------------------------------------------------------------
TEST(MultibandCompressor, QuietSignalSumsFlatWithTheAutomaticMakeup)
{
    // Default thresholds -20 dB at 3:1: each band gives back half of a -12 dB signal's
    // 5.333 dB reduction, so everything comes out 2.667 dB louder; ratio 1 is exactly flat.
    struct Case { float ratio; double expectDb; };
    for (const Case c : { Case{ 3.0f, 8.0 / 3.0 }, Case{ 1.0f, 0.0 } }) {
        FxProbe probe("multiband_compressor", { { "Ratio", c.ratio } });
        const std::vector<float> ir = probe.impulseResponse(32768, 1e-4f);
        for (double hz : { 30.0, 200.0, 700.0, 3000.0, 9000.0, 18000.0 })
            EXPECT_NEAR(magnitudeDb(ir, hz, kRate), c.expectDb, 0.05) << hz << " Hz, ratio " << c.ratio;
    }
}

TEST(MultibandCompressor, CompressesOnlyTheBandThatIsLoud)
{
    // A loud 60 Hz tone: the low band reads about -6 dB, 14 dB over its threshold, so it loses
    // about 9.3 dB and gets 2.7 dB back; a quiet 6 kHz tone in the high band is not touched.
    FxProbe probe("multiband_compressor");
    const int n = 96000;
    std::vector<float> low = sine(60.0, kRate, n, 0.5f), high = sine(6000.0, kRate, n, 0.005f);
    std::vector<float> l(static_cast<size_t>(n)), r;
    for (int i = 0; i < n; ++i)
        l[static_cast<size_t>(i)] = low[static_cast<size_t>(i)] + high[static_cast<size_t>(i)];
    r = l;
    probe.process(l, r);
    // Split the output with the probe's DFT over the last 0.5 s.
    std::vector<float> tail(l.end() - 24000, l.end()), lowIn(low.end() - 24000, low.end()), highIn(high.end() - 24000, high.end());
    const double lowGain = magnitudeDb(tail, 60.0, kRate) - magnitudeDb(lowIn, 60.0, kRate);
    const double highGain = magnitudeDb(tail, 6000.0, kRate) - magnitudeDb(highIn, 6000.0, kRate);
    EXPECT_LT(lowGain, -4.0);
    EXPECT_GT(lowGain, -9.0);
    EXPECT_NEAR(highGain, 8.0 / 3.0, 0.2);
}

} // namespace
} // namespace orrery::fx::test
