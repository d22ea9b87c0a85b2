// Measured behaviour of the modulation units: LFO rates free and tempo-synced, tremolo depth
// and stereo opposition, the auto-pan law, and the ring modulator's carrier and dry path.
#include "tests/fx/FxProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orrery::fx::test {
namespace {

constexpr double kRate = 48000.0;

// Renders a constant 1 through a unit, so the outputs are the applied gains.
struct Gains {
    std::vector<float> left, right;
};

Gains renderGains(FxProbe& probe, int n, const FxContext& ctx = {})
{
    Gains g { std::vector<float>(static_cast<size_t>(n), 1.0f), std::vector<float>(static_cast<size_t>(n), 1.0f) };
    for (int pos = 0; pos < n; pos += 256) {
        const int len = std::min(256, n - pos);
        probe.process(g.left.data() + pos, g.right.data() + pos, len, ctx);
    }
    return g;
}

// Cycles per second of a signal: upward crossings of `level` (re-armed only once the signal
// has dropped `hysteresis` below it, so measurement noise cannot double-count) counted between
// the first and the last, over the time between them.
double crossingRate(const std::vector<float>& x, float level, double sampleRate, float hysteresis = 0.0f)
{
    int first = -1, last = -1, count = 0;
    bool armed = false;
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i] < level - hysteresis)
            armed = true;
        if (armed && x[i - 1] < level && x[i] >= level) {
            armed = false;
            if (first < 0)
                first = static_cast<int>(i);
            else
                ++count;
            last = static_cast<int>(i);
        }
    }
    if (count == 0)
        return 0.0;
    return count * sampleRate / (last - first);
}

TEST(Tremolo, RateFollowsFreeAndSyncedSettings)
{
    struct Case { float rate; float sync; double bpm; double expectHz; };
    constexpr Case kCases[] = {
        { 5.0f, 0.0f, 120.0, 5.0 },
        { 0.5f, 0.0f, 120.0, 0.5 },
        { 4.0f, 11.0f, 120.0, 2.0 },   // 1/4 at 120 bpm
        { 4.0f, 8.0f, 90.0, 3.0 },     // 1/8 at 90 bpm
        { 4.0f, 16.0f, 120.0, 0.5 },   // one bar
    };
    for (const Case& c : kCases) {
        FxProbe probe("tremolo", { { "Rate", c.rate }, { "Sync", c.sync }, { "Depth", 100.0f }, { "Smooth", 0.0f } });
        FxContext ctx;
        ctx.bpm = c.bpm;
        const Gains g = renderGains(probe, static_cast<int>(kRate * 8), ctx);
        EXPECT_NEAR(crossingRate(g.left, 0.5f, kRate), c.expectHz, c.expectHz * 0.01) << c.rate << " " << c.sync;
    }
}

TEST(Tremolo, SyncedPhaseFollowsTheSongPosition)
{
    // 1/4 at 120 bpm while playing: the gain at the start of each block is the LFO value at
    // frac(ppq); at ppq 0.25 the sine is at its top, so the gain is 1.
    FxProbe probe("tremolo", { { "Sync", 11.0f }, { "Depth", 100.0f }, { "Smooth", 0.0f } });
    FxContext ctx;
    ctx.isPlaying = true;
    for (const double ppq : { 0.25, 3.25, 0.75 }) {
        ctx.ppqPosition = ppq;
        float l = 1.0f, r = 1.0f;
        for (int i = 0; i < 256; ++i) {
            l = r = 1.0f;
            probe.process(&l, &r, 1, ctx);
        }
        EXPECT_NEAR(l, ppq == 0.75 ? 0.0f : 1.0f, 0.01f) << ppq;
    }
    // A position that is not a number never reaches the audio.
    ctx.ppqPosition = std::nan("");
    const Gains g = renderGains(probe, 1024, ctx);
    for (float v : g.left)
        ASSERT_TRUE(std::isfinite(v));
}

TEST(Tremolo, DepthSetsTheGainSwing)
{
    for (const float depth : { 0.0f, 30.0f, 60.0f, 100.0f }) {
        FxProbe probe("tremolo", { { "Rate", 5.0f }, { "Depth", depth }, { "Smooth", 0.0f } });
        const Gains g = renderGains(probe, static_cast<int>(kRate));
        const auto [lo, hi] = std::minmax_element(g.left.begin(), g.left.end());
        EXPECT_NEAR(*hi, 1.0f, 0.002f) << depth;
        EXPECT_NEAR(*lo, 1.0f - depth / 100.0f, 0.002f) << depth;
    }
}

TEST(Tremolo, SquareAtFullDepthGatesWithSoftenedEdges)
{
    FxProbe probe("tremolo", { { "Rate", 2.0f }, { "Depth", 100.0f }, { "Shape", 2.0f }, { "Smooth", 0.0f } });
    const Gains g = renderGains(probe, static_cast<int>(kRate));
    // Half the time open, half closed; the edge takes a few time constants of 0.4 ms.
    int open = 0, closed = 0;
    for (float v : g.left) {
        open += v > 0.999f;
        closed += v < 0.001f;
    }
    EXPECT_NEAR(open, kRate / 2, kRate * 0.01);
    EXPECT_NEAR(closed, kRate / 2, kRate * 0.01);
    float largestStep = 0.0f;
    for (size_t i = 1; i < g.left.size(); ++i)
        largestStep = std::max(largestStep, std::fabs(g.left[i] - g.left[i - 1]));
    EXPECT_LT(largestStep, 0.1f);
}

TEST(Tremolo, StereoHalfTurnMovesTheGainsInOpposition)
{
    FxProbe probe("tremolo", { { "Rate", 3.0f }, { "Depth", 80.0f }, { "Stereo", 180.0f }, { "Smooth", 0.0f } });
    const Gains g = renderGains(probe, static_cast<int>(kRate));
    for (size_t i = 2000; i < g.left.size(); i += 97)
        ASSERT_NEAR(g.left[i] + g.right[i], 2.0f - 0.8f, 0.01f) << i;
}

TEST(AutoPan, PanLawAtFixedPositions)
{
    // Depth 0: the pan sits at the centre setting; theta = (c + 1) pi / 4, gains clamp at 1.
    struct Case { float centre; float left; float right; };
    const Case kCases[] = {
        { -100.0f, 1.0f, 0.0f },
        { -50.0f, 1.0f, static_cast<float>(std::sin(0.125 * M_PI) * std::sqrt(2.0)) },
        { 0.0f, 1.0f, 1.0f },
        { 50.0f, static_cast<float>(std::cos(0.375 * M_PI) * std::sqrt(2.0)), 1.0f },
        { 100.0f, 0.0f, 1.0f },
    };
    for (const Case& c : kCases) {
        FxProbe probe("auto_pan", { { "Depth", 0.0f }, { "Center", c.centre } });
        const Gains g = renderGains(probe, 4096);
        EXPECT_NEAR(g.left.back(), c.left, 1e-4f) << c.centre;
        EXPECT_NEAR(g.right.back(), c.right, 1e-4f) << c.centre;
    }
}

TEST(AutoPan, RateFollowsFreeAndSyncedSettings)
{
    struct Case { float rate; float sync; double expectHz; };
    constexpr Case kCases[] = { { 1.5f, 0.0f, 1.5 }, { 1.0f, 14.0f, 1.0 } }; // 1/2 at 120 bpm
    for (const Case& c : kCases) {
        FxProbe probe("auto_pan", { { "Rate", c.rate }, { "Sync", c.sync }, { "Depth", 100.0f }, { "Smooth", 0.0f } });
        const Gains g = renderGains(probe, static_cast<int>(kRate * 8));
        EXPECT_NEAR(crossingRate(g.right, 0.5f, kRate), c.expectHz, c.expectHz * 0.01) << c.rate;
    }
}

TEST(RingModulator, DryAtZeroMixAndCarrierAtFullMix)
{
    {
        FxProbe probe("ring_modulator", { { "Mix", 0.0f } });
        std::vector<float> l = sine(330.0, kRate, 4096, 0.5f), r = l;
        const std::vector<float> in = l;
        probe.process(l, r);
        EXPECT_EQ(l, in);
        EXPECT_EQ(r, in);
    }
    for (const float hz : { 1.0f, 440.0f, 2500.0f }) {
        FxProbe probe("ring_modulator", { { "Frequency", hz } });
        const Gains g = renderGains(probe, static_cast<int>(kRate * (hz < 10.0f ? 4 : 1)));
        EXPECT_NEAR(crossingRate(g.left, 0.0f, kRate), hz, hz * 0.005) << hz;
        const auto [lo, hi] = std::minmax_element(g.left.begin(), g.left.end());
        EXPECT_NEAR(*hi, 1.0f, 0.01f);   // the gain wobbles through zero to the inverted input
        EXPECT_NEAR(*lo, -1.0f, 0.01f);
    }
}

TEST(RingModulator, CarrierStaysBelowTheCeilingAtFullLfoDepth)
{
    // 5000 Hz swept two octaves up asks for 20 kHz; at 44.1 kHz the carrier stops at 0.45 sr.
    FxProbe probe("ring_modulator", { { "Frequency", 5000.0f }, { "LFO Depth", 100.0f }, { "LFO Rate", 0.25f } }, 44100.0);
    const Gains g = renderGains(probe, 44100 * 4);
    // Count sign changes per window of 441 samples: at most 2 per carrier cycle.
    int most = 0;
    for (size_t w = 0; w + 441 <= g.left.size(); w += 441) {
        int changes = 0;
        for (size_t i = w + 1; i < w + 441; ++i)
            changes += (g.left[i - 1] < 0.0f) != (g.left[i] < 0.0f);
        most = std::max(most, changes);
    }
    EXPECT_LE(most, static_cast<int>(2 * 0.45 * 441) + 2);
    EXPECT_GE(most, static_cast<int>(2 * 0.40 * 441));
}

// Delay in ms applied by a unit at full mix without feedback: a slow ramp goes in, and the
// output lags it by the delay (the Hermite read is exact on a straight line).
std::vector<float> delaySweepMs(FxProbe& probe, int n, const FxContext& ctx = {})
{
    constexpr float kSlope = 1e-4f;
    std::vector<float> l(static_cast<size_t>(n)), r(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        l[static_cast<size_t>(i)] = r[static_cast<size_t>(i)] = static_cast<float>(i) * kSlope;
    const std::vector<float> in = l;
    for (int pos = 0; pos < n; pos += 256) {
        const int len = std::min(256, n - pos);
        probe.process(l.data() + pos, r.data() + pos, len, ctx);
    }
    std::vector<float> ms(static_cast<size_t>(n));
    for (size_t i = 0; i < ms.size(); ++i)
        ms[i] = static_cast<float>((in[i] - l[i]) / kSlope * 1000.0 / probe.rate);
    return ms;
}

TEST(DelaySweep, RateAndRangeFollowTheSettings)
{
    struct Case { const char* id; std::initializer_list<Setting> settings; double bpm; double hz; float lowMs; float highMs; };
    const Case kCases[] = {
        { "chorus", { { "Rate", 2.0f }, { "Delay", 10.0f }, { "Depth", 100.0f }, { "Voices", 0.0f }, { "Tone", 20000.0f }, { "Mix", 100.0f } },
          120.0, 2.0, 10.0f, 16.0f },
        { "chorus", { { "Rate", 0.5f }, { "Delay", 5.0f }, { "Depth", 50.0f }, { "Voices", 0.0f }, { "Tone", 20000.0f }, { "Mix", 100.0f } },
          120.0, 0.5, 5.0f, 8.0f },
        { "flanger", { { "Rate", 1.0f }, { "Delay", 8.0f }, { "Depth", 100.0f }, { "Feedback", 0.0f }, { "Mix", 100.0f } },
          120.0, 1.0, 0.5f, 8.0f },
        { "flanger", { { "Sync", 8.0f }, { "Delay", 8.0f }, { "Depth", 50.0f }, { "Feedback", 0.0f }, { "Mix", 100.0f } },
          120.0, 4.0, 2.0f, 8.0f },   // 1/8 at 120 bpm, two octaves of sweep
        { "flanger", { { "Sync", 16.0f }, { "Delay", 8.0f }, { "Depth", 100.0f }, { "Feedback", 0.0f }, { "Mix", 100.0f } },
          150.0, 0.625, 0.5f, 8.0f }, // one bar at 150 bpm
    };
    for (const Case& c : kCases) {
        FxProbe probe(c.id, c.settings);
        FxContext ctx;
        ctx.bpm = c.bpm;
        const std::vector<float> ms = delaySweepMs(probe, static_cast<int>(kRate * 8), ctx);
        const std::vector<float> settled(ms.begin() + 4800, ms.end());
        const auto [lo, hi] = std::minmax_element(settled.begin(), settled.end());
        EXPECT_NEAR(*lo, c.lowMs, 0.03f) << c.id << " " << c.hz;
        EXPECT_NEAR(*hi, c.highMs, 0.03f) << c.id << " " << c.hz;
        EXPECT_NEAR(crossingRate(settled, 0.5f * (c.lowMs + c.highMs), kRate, 0.5f), c.hz, c.hz * 0.01) << c.id;
    }
}

TEST(Chorus, FeedbackStaysBoundedAtFullScale)
{
    FxProbe probe("chorus", { { "Feedback", 80.0f }, { "Voices", 3.0f }, { "Mix", 100.0f } });
    std::vector<float> l = sine(220.0, kRate, static_cast<int>(kRate * 2), 1.0f), r = l;
    probe.process(l, r);
    for (float v : l)
        ASSERT_LT(std::fabs(v), 4.0f);
}

TEST(Phaser, NotchesSitWhereTheChainTurnsByOddHalfTurns)
{
    // Depth 0 holds the break frequency f0; n first-order stages turn by n * 2 atan(tan(pi f / sr)
    // / g0), so mixed half and half with the dry signal the notches fall where that equals an odd
    // multiple of pi: tan(pi f / sr) = g0 tan((2k + 1) pi / (2n)), n / 2 of them.
    struct Case { float stagesChoice; float hz; };
    constexpr Case kCases[] = { { 0.0f, 700.0f }, { 2.0f, 1000.0f }, { 5.0f, 400.0f } };
    for (const Case& c : kCases) {
        FxProbe probe("phaser", { { "Depth", 0.0f }, { "Frequency", c.hz }, { "Feedback", 0.0f }, { "Stages", c.stagesChoice },
                                  { "Stereo", 0.0f }, { "Mix", 50.0f } });
        const std::vector<float> response = probe.impulseResponse(16384);
        const int n = static_cast<int>(c.stagesChoice) * 2 + 2;
        const double g0 = std::tan(M_PI * c.hz / kRate);
        for (int k = 0; k < n / 2; ++k) {
            const double notch = std::atan(g0 * std::tan((2 * k + 1) * M_PI / (2 * n))) * kRate / M_PI;
            EXPECT_LT(magnitudeDb(response, notch, kRate), -30.0) << n << " stages, notch " << notch;
            // Between the notches (and below the first) the response is back near full level.
            const double below = std::atan(g0 * std::tan(k * M_PI / n)) * kRate / M_PI;
            if (k > 0) {
                EXPECT_GT(magnitudeDb(response, below, kRate), -1.0) << n << " stages, peak " << below;
            }
        }
    }
}

TEST(Phaser, SweepRateFollowsFreeAndSyncedSettings)
{
    // A two-stage phaser notches at its break frequency: track the left output's level of a
    // steady tone at the sweep's centre, which the notch crosses twice per cycle (rising and
    // falling).
    struct Case { float rate; float sync; double hz; };
    constexpr Case kCases[] = { { 2.0f, 0.0f, 2.0 }, { 1.0f, 11.0f, 2.0 }, { 1.0f, 14.0f, 1.0 } }; // 1/4, 1/2 at 120
    for (const Case& c : kCases) {
        FxProbe probe("phaser", { { "Rate", c.rate }, { "Sync", c.sync }, { "Depth", 30.0f }, { "Frequency", 1000.0f },
                                  { "Feedback", 0.0f }, { "Stages", 0.0f }, { "Mix", 50.0f } });
        const int n = static_cast<int>(kRate * 6);
        std::vector<float> l = sine(1000.0, kRate, n, 1.0f), r = l;
        probe.process(l, r);
        // Envelope per millisecond.
        std::vector<float> env;
        for (int i = 0; i + 48 <= n; i += 48)
            env.push_back(static_cast<float>(rms(l.data() + i, 48)));
        EXPECT_NEAR(crossingRate(env, 0.3f, 1000.0, 0.1f), 2.0 * c.hz, c.hz * 0.04) << c.rate << " " << c.sync;
    }
}

TEST(BarberpolePhaser, StaysBoundedAtFullFeedback)
{
    for (const float direction : { 0.0f, 1.0f }) {
        FxProbe probe("barberpole_phaser", { { "Direction", direction }, { "Feedback", 100.0f }, { "Stages", 2.0f }, { "Rate", 2.0f } });
        std::vector<float> l = sine(300.0, kRate, static_cast<int>(kRate * 2), 1.0f), r = l;
        probe.process(l, r);
        for (size_t i = 0; i < l.size(); ++i)
            ASSERT_LT(std::fabs(l[i]) + std::fabs(r[i]), 8.0f) << i;
    }
}

TEST(Vibrato, PeakPitchDeviationHoldsAcrossRatesAndTheDepthIsCapped)
{
    // Depth 100 % is one semitone (ratio 1.0595) at the sweep's steepest point, whatever the
    // rate: the delay's slope per sample peaks at 0.0595. At 0.2 Hz that would need more than
    // 40 ms of swing, so the swing stops at twice 0.04 sr.
    struct Case { float rate; float sync; double hz; double slope; double swingMs; };
    const Case kCases[] = {
        { 2.0f, 0.0f, 2.0, 0.0595, 0.0 },
        { 9.0f, 0.0f, 9.0, 0.0595, 0.0 },
        { 5.0f, 8.0f, 4.0, 0.0595, 0.0 },  // 1/8 at 120 bpm
        { 0.2f, 0.0f, 0.2, 0.0, 80.0 },
    };
    for (const Case& c : kCases) {
        FxProbe probe("vibrato", { { "Rate", c.rate }, { "Sync", c.sync }, { "Depth", 100.0f } });
        const int seconds = c.hz < 1.0 ? 12 : 2;
        const std::vector<float> ms = delaySweepMs(probe, static_cast<int>(kRate * seconds));
        const std::vector<float> settled(ms.begin() + 2400, ms.end());
        const auto [lo, hi] = std::minmax_element(settled.begin(), settled.end());
        EXPECT_NEAR(crossingRate(settled, 0.5f * (*lo + *hi), kRate, 0.1f * (*hi - *lo)), c.hz, c.hz * 0.01) << c.rate;
        if (c.swingMs > 0.0) {
            EXPECT_NEAR(*hi - *lo, c.swingMs, 0.1) << c.rate;
        } else {
            double steepest = 0.0;
            for (size_t i = 48; i < settled.size(); i += 48)
                steepest = std::max(steepest, std::fabs(settled[i] - settled[i - 48]) * kRate / 1000.0 / 48.0);
            EXPECT_NEAR(steepest, c.slope, c.slope * 0.03) << c.rate;
        }
    }
}

TEST(StereoChorusEcho, SyncedRepeatsAndTheWidthOffset)
{
    // Chorus 0 and Feedback 0 leave the bare echo: an impulse comes back once per setting.
    struct Case { float sync; float time; float width; double bpm; int left; int right; };
    constexpr Case kCases[] = {
        { 11.0f, 375.0f, 100.0f, 120.0, 24000, 24960 },  // 1/4 at 120 bpm, right 4 % later
        { 11.0f, 375.0f, 60.0f, 120.0, 24000, 24576 },   // 2.4 % at the default width
        { 0.0f, 250.0f, 0.0f, 120.0, 12000, 12000 },
    };
    for (const Case& c : kCases) {
        FxProbe probe("stereo_chorus_echo", { { "Sync", c.sync }, { "Time", c.time }, { "Width", c.width }, { "Chorus", 0.0f },
                                              { "Feedback", 0.0f }, { "Mix", 100.0f } });
        FxContext ctx;
        ctx.bpm = c.bpm;
        std::vector<float> l(30000, 0.0f), r(30000, 0.0f);
        l[0] = r[0] = 1.0f;
        for (size_t pos = 0; pos < l.size(); pos += 512)
            probe.process(l.data() + pos, r.data() + pos, static_cast<int>(std::min<size_t>(512, l.size() - pos)), ctx);
        const auto peak = [](const std::vector<float>& x) {
            return static_cast<int>(std::max_element(x.begin() + 1, x.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); }) - x.begin());
        };
        EXPECT_NEAR(peak(l), c.left, 1) << c.sync << " " << c.width;
        EXPECT_NEAR(peak(r), c.right, 1) << c.sync << " " << c.width;
    }
}

TEST(PitchDrift, StillAtZeroAmountAndFlutterAndTheSidesMatchAtZeroStereo)
{
    {
        FxProbe probe("pitch_drift", { { "Amount", 0.0f }, { "Flutter", 0.0f }, { "Tone", 100.0f } });
        const std::vector<float> response = probe.impulseResponse(4096);
        // A fixed delay: the response's peak stays put and its energy is all there is.
        const auto peakAt = std::max_element(response.begin(), response.end()) - response.begin();
        EXPECT_GE(peakAt, 2);
        EXPECT_LE(peakAt, 3);
        EXPECT_NEAR(magnitudeDb(response, 1000.0, kRate), 0.0, 0.1);
    }
    {
        FxProbe probe("pitch_drift", { { "Amount", 100.0f }, { "Flutter", 100.0f }, { "Stereo", 0.0f } });
        std::vector<float> l = sine(500.0, kRate, 48000, 0.5f), r = l;
        probe.process(l, r);
        EXPECT_EQ(l, r);
    }
}

TEST(FrequencyShifter, ShiftsBySettingAndRejectsTheImage)
{
    // A 1000 Hz tone shifted by 200 Hz: the wanted sideband holds the tone's level and the
    // mirror image stays far below it.
    struct Case { float mode; float shift; double toneHz; double leftHz; double rightHz; };
    constexpr Case kCases[] = {
        { 0.0f, 200.0f, 1000.0, 1200.0, 1200.0 },  // Up
        { 1.0f, 200.0f, 1000.0, 800.0, 800.0 },    // Down
        { 2.0f, 200.0f, 1000.0, 1200.0, 800.0 },   // Split
        { 0.0f, 1500.0f, 3000.0, 4500.0, 4500.0 },
        { 1.0f, 50.0f, 200.0, 150.0, 150.0 },
    };
    for (const Case& c : kCases) {
        FxProbe probe("frequency_shifter", { { "Shift", c.shift }, { "Mode", c.mode }, { "Mix", 100.0f } });
        std::vector<float> l = sine(c.toneHz, kRate, 48000, 0.5f), r = l;
        probe.process(l, r);
        const std::vector<float> tailL(l.end() - 24000, l.end()), tailR(r.end() - 24000, r.end());
        const double ref = magnitudeDb(sine(c.toneHz, kRate, 24000, 0.5f), c.toneHz, kRate);
        const double imageL = 2.0 * c.toneHz - c.leftHz;
        const double imageR = 2.0 * c.toneHz - c.rightHz;
        EXPECT_NEAR(magnitudeDb(tailL, c.leftHz, kRate), ref, 0.5) << c.mode << " " << c.shift;
        EXPECT_NEAR(magnitudeDb(tailR, c.rightHz, kRate), ref, 0.5) << c.mode << " " << c.shift;
        EXPECT_LT(magnitudeDb(tailL, imageL, kRate), ref - 40.0) << c.mode << " " << c.shift;
        EXPECT_LT(magnitudeDb(tailR, imageR, kRate), ref - 40.0) << c.mode << " " << c.shift;
    }
}

TEST(FrequencyShifter, FullFeedbackStaysBounded)
{
    FxProbe probe("frequency_shifter", { { "Shift", 100.0f }, { "Feedback", 100.0f }, { "Delay", 1.0f }, { "Mix", 100.0f } });
    std::vector<float> l = sine(500.0, kRate, 96000, 1.0f), r = l;
    probe.process(l, r);
    for (float v : l)
        ASSERT_LT(std::fabs(v), 8.0f);
}

TEST(RotarySpeaker, BalanceSelectsTheRotorsAndZeroSpreadIsMono)
{
    // Balance -100 % leaves only the drum (below 800 Hz), +100 % only the horn (above it).
    struct Case { float balance; double toneHz; bool heard; };
    constexpr Case kCases[] = {
        { -100.0f, 3000.0, false }, { -100.0f, 150.0, true }, { 100.0f, 150.0, false }, { 100.0f, 3000.0, true },
        { 0.0f, 150.0, true }, { 0.0f, 3000.0, true },
    };
    for (const Case& c : kCases) {
        FxProbe probe("rotary_speaker", { { "Balance", c.balance }, { "Drive", 0.0f } });
        std::vector<float> l = sine(c.toneHz, kRate, 48000, 0.5f), r = l;
        probe.process(l, r);
        const double level = 20.0 * std::log10(rms(l.data() + 24000, 24000) / (0.5 / std::sqrt(2.0)) + 1e-12);
        if (c.heard) {
            EXPECT_GT(level, -10.0) << c.balance << " " << c.toneHz;
        } else {
            EXPECT_LT(level, -30.0) << c.balance << " " << c.toneHz;
        }
    }
    FxProbe probe("rotary_speaker", { { "Spread", 0.0f }, { "Speed", 1.0f } });
    std::vector<float> l = sine(440.0, kRate, 48000, 0.5f), r = l;
    probe.process(l, r);
    EXPECT_EQ(l, r);
}

} // namespace
} // namespace orrery::fx::test
