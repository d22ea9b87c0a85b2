// Measured behaviour of the algorithmic reverbs: decay times against their settings, the dry
// path, pre-delay, width, and each unit's own character (early/late balance, tap density, the
// shimmer's pitch step, the reverse window and swell, the spring tanks, the gate).
#include "tests/fx/FxProbe.h"
#include "tests/fx/reverb/ReverbProbe.h"

#include "fx/FxRegistry.h"

#include "dsp/Fft.h"

#include "dsp/XorShift32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

namespace orrery::fx::test {
namespace {

struct Stereo {
    std::vector<float> left, right;
};

Stereo impulse(int n)
{
    Stereo s { std::vector<float>(static_cast<std::size_t>(n), 0.0f), std::vector<float>(static_cast<std::size_t>(n), 0.0f) };
    s.left[0] = s.right[0] = 1.0f;
    return s;
}

Stereo noise(int n, std::uint32_t seed, float level)
{
    Stereo s { std::vector<float>(static_cast<std::size_t>(n)), std::vector<float>(static_cast<std::size_t>(n)) };
    dsp::XorShift32 rng(seed);
    for (int i = 0; i < n; ++i) {
        s.left[static_cast<std::size_t>(i)] = level * rng.nextBipolar();
        s.right[static_cast<std::size_t>(i)] = level * rng.nextBipolar();
    }
    return s;
}

// Renders in 256-sample blocks, as a host would.
void render(FxProbe& probe, Stereo& io)
{
    const int n = static_cast<int>(io.left.size());
    for (int pos = 0; pos < n; pos += 256)
        probe.process(io.left.data() + pos, io.right.data() + pos, std::min(256, n - pos));
}

std::vector<const char*> reverbIds()
{
    std::vector<const char*> ids;
    for (int i = 1; i < fxTypeCount(); ++i)
        if (std::strcmp(getFxTypeInfo(i).category, "Reverb") == 0)
            ids.push_back(getFxTypeInfo(i).id);
    return ids;
}

TEST(ReverbUnits, EveryReverbTypeHasAUnit)
{
    const std::vector<const char*> ids = reverbIds();
    ASSERT_EQ(ids.size(), 11u);
    for (const char* id : ids)
        EXPECT_NE(createFx(findFxTypeIndex(id)), nullptr) << id;
}

// The decay setting is the time an impulse takes to fall by 60 dB, measured in a band where the
// unit's damping, bass shelf and loop filters stay out of the way (modulation off).
TEST(ReverbUnits, DecayTimeFollowsTheDecaySetting)
{
    struct Case {
        const char* id;
        std::initializer_list<Setting> settings;
        double decay;
        double loHz, hiHz;
    };
    const Case kCases[] = {
        { "ambience", { { "Decay", 1.0f }, { "Damping", 20000.0f }, { "Mix", 100.0f } }, 1.0, 500.0, 4000.0 },
        { "room_reverb", { { "Decay", 1.5f }, { "Damping", 20000.0f }, { "Mix", 100.0f } }, 1.5, 500.0, 4000.0 },
        { "grand_verb", { { "Decay", 3.0f }, { "Damping", 20000.0f }, { "Mod", 0.0f }, { "Mix", 100.0f } }, 3.0, 500.0, 4000.0 },
        { "dense_verb", { { "Decay", 2.0f }, { "Damping", 20000.0f }, { "Mod", 0.0f }, { "Mix", 100.0f } }, 2.0, 500.0, 4000.0 },
        { "hall_reverb", { { "Decay", 2.0f }, { "Damping", 20000.0f }, { "Bass", 1.0f }, { "Mod", 0.0f }, { "Mix", 100.0f } }, 2.0, 500.0, 4000.0 },
        { "shimmer_verb", { { "Decay", 2.0f }, { "Shimmer", 0.0f }, { "Damping", 20000.0f }, { "Mod", 0.0f }, { "Mix", 100.0f } }, 2.0, 500.0, 4000.0 },
        { "plate_reverb", { { "Decay", 2.0f }, { "Damping", 20000.0f }, { "Mod", 0.0f }, { "Mix", 100.0f } }, 2.0, 500.0, 4000.0 },
        // The spring's loop filters (tone low-pass, DC blocker) shorten its ends; its decay
        // holds in the low mids.
        { "spring_reverb", { { "Decay", 2.0f }, { "Tone", 10000.0f }, { "Drip", 0.0f }, { "Mix", 100.0f } }, 2.0, 150.0, 500.0 },
        // Threshold and hold keep the gate open for the whole measurement.
        { "gated_reverb", { { "Decay", 0.6f }, { "Threshold", -60.0f }, { "Hold", 1000.0f }, { "Tone", 20000.0f }, { "Mix", 100.0f } }, 0.6, 500.0, 4000.0 },
    };
    for (const Case& c : kCases) {
        for (const double rate : { 48000.0, 96000.0 }) {
            FxProbe probe(c.id, c.settings, rate);
            // Long enough to fall by 60 dB; the fit stops at -25 dB, clear of the truncation.
            Stereo io = impulse(static_cast<int>(rate * std::max(c.decay, 1.0)));
            render(probe, io);
            const double measured = rt60Seconds(io.left, io.right, rate, c.loHz, c.hiHz);
            EXPECT_NEAR(measured, c.decay, 0.15 * c.decay) << c.id << " at " << rate << " Hz";
        }
    }
}

TEST(ReverbUnits, MixZeroPassesTheDryInputBitForBit)
{
    for (const char* id : reverbIds()) {
        FxProbe probe(id, { { "Mix", 0.0f } });
        Stereo io = noise(9000, 7, 0.5f);
        const Stereo dry = io;
        render(probe, io);
        EXPECT_EQ(io.left, dry.left) << id;
        EXPECT_EQ(io.right, dry.right) << id;
    }
}

TEST(ReverbUnits, NothingArrivesBeforeThePreDelay)
{
    const char* kIds[] = { "grand_verb", "dense_verb", "shimmer_verb", "hall_reverb", "room_reverb",
                           "plate_reverb", "gated_reverb", "convolution_space" };
    for (const char* id : kIds) {
        for (const float ms : { 0.0f, 50.0f }) {
            FxProbe probe(id, { { "Pre-Delay", ms }, { "Mix", 100.0f } });
            Stereo io = impulse(9600);
            render(probe, io);
            const int onset = firstSound(io.left, io.right);
            const int delay = static_cast<int>(ms * 48.0f);
            EXPECT_GE(onset, delay) << id << " pre-delay " << ms;
            EXPECT_GT(energyOf(io.left, io.right, delay, 9600), 1e-6) << id << " pre-delay " << ms;
        }
    }
}

TEST(ReverbUnits, WidthZeroGivesAMonoWetSignal)
{
    for (const char* id : { "ambience", "room_reverb", "dense_verb", "reverse_verb", "convolution_space" }) {
        FxProbe probe(id, { { "Width", 0.0f }, { "Mix", 100.0f } });
        Stereo io = noise(9600, 11, 0.5f);
        render(probe, io);
        EXPECT_EQ(io.left, io.right) << id;
        EXPECT_GT(energyOf(io.left, io.right, 4800, 9600), 1e-3) << id;
    }
}

TEST(Ambience, ThePartAmbienceFindsItsControls)
{
    // The engine creates every part's ambience by this id and drives these three by name,
    // reading "Mix" as a percentage because its maximum is above 1.5.
    const int index = findFxTypeIndex("ambience");
    ASSERT_GT(index, 0);
    ASSERT_NE(createFx(index), nullptr);
    const FxTypeInfo& info = getFxTypeInfo(index);
    int found = 0;
    for (int j = 0; j < info.numParams; ++j) {
        const char* name = info.params[j].name;
        if (std::strcmp(name, "Size") == 0 || std::strcmp(name, "Decay") == 0)
            ++found;
        if (std::strcmp(name, "Mix") == 0) {
            ++found;
            EXPECT_GT(info.params[j].max, 1.5f);
        }
    }
    EXPECT_EQ(found, 3);
}

TEST(RoomReverb, EarlyLateBalanceSelectsEarlyOrLate)
{
    // Early taps end within 44 ms at Size 50 %; the network rings for the decay time.
    auto tailDb = [](float balance) {
        FxProbe probe("room_reverb", { { "Early/Late", balance }, { "Mix", 100.0f }, { "Pre-Delay", 0.0f } });
        Stereo io = impulse(24000);
        render(probe, io);
        return dbRatio(energyOf(io.left, io.right, 7200, 24000), energyOf(io.left, io.right, 0, 24000));
    };
    EXPECT_LT(tailDb(0.0f), -60.0);
    EXPECT_GT(tailDb(100.0f), -10.0);
}

TEST(DenseVerb, DensityThinsAFixedTapPattern)
{
    // At Size 100 % the network answers after 39 ms at the earliest, so the first 37 ms of the
    // response are the tap pattern alone: one non-zero sample per active tap.
    auto taps = [](float density) {
        FxProbe probe("dense_verb", { { "Density", density }, { "Size", 100.0f }, { "Pre-Delay", 0.0f }, { "Mix", 100.0f } });
        Stereo io = impulse(1800);
        render(probe, io);
        std::vector<int> positions;
        for (int i = 0; i < 1800; ++i)
            if (io.left[static_cast<std::size_t>(i)] != 0.0f)
                positions.push_back(i);
        return positions;
    };
    const std::vector<int> all = taps(100.0f), sparse = taps(0.0f), again = taps(0.0f);
    // 192 taps over 96 ms put about 75 in the first 37.5 ms; Density 0 keeps about 8 % of them.
    EXPECT_GT(all.size(), 60u);
    EXPECT_LT(all.size(), 90u);
    EXPECT_GT(sparse.size(), 0u);
    EXPECT_LT(sparse.size(), all.size() / 5);
    EXPECT_EQ(sparse, again);
    for (int p : sparse)
        EXPECT_TRUE(std::find(all.begin(), all.end(), p) != all.end()) << "tap at " << p << " is not in the full pattern";
}

// Power spectrum of a Hann-windowed stretch, zero-padded to 32768 points (1.46 Hz per bin at
// 48 kHz).
std::vector<double> powerSpectrum(const std::vector<float>& x)
{
    constexpr int kSize = 32768;
    std::vector<std::complex<double>> z(kSize);
    for (std::size_t i = 0; i < x.size() && i < kSize; ++i)
        z[i] = x[i] * (0.5 - 0.5 * std::cos(6.283185307179586 * static_cast<double>(i) / static_cast<double>(x.size())));
    dsp::detail::FFT::get(kSize)->transform(z.data(), false);
    std::vector<double> power(kSize / 2);
    for (int k = 0; k < kSize / 2; ++k)
        power[static_cast<std::size_t>(k)] = std::norm(z[static_cast<std::size_t>(k)]);
    return power;
}

struct Band {
    double centroidHz;
    double peakDb;
};

// Power-weighted centre and peak level of the spectrum within [lo, hi] Hz. The pitch shifter's
// grain cross-fades put sidebands a few hertz either side of a shifted tone; the centre stays
// on the tone.
Band band(const std::vector<double>& power, double lo, double hi)
{
    const double hzPerBin = 48000.0 / 32768.0;
    double sum = 0.0, moment = 0.0, peak = 0.0;
    for (int k = static_cast<int>(lo / hzPerBin); k <= static_cast<int>(hi / hzPerBin); ++k) {
        const double p = power[static_cast<std::size_t>(k)];
        sum += p;
        moment += p * k * hzPerBin;
        peak = std::max(peak, p);
    }
    return { moment / (sum + 1e-300), 10.0 * std::log10(peak + 1e-300) };
}

TEST(ShimmerVerb, FeedbackClimbsByTheInterval)
{
    // A 400 Hz burst; in the tail the shifted lines carry the tone one interval up (or down).
    struct Case { float interval; double expectHz; };
    const Case kCases[] = { { 0.0f, 800.0 }, { 1.0f, 400.0 * std::exp2(7.0 / 12.0) }, { 3.0f, 1600.0 }, { 5.0f, 200.0 } };
    auto tail = [](float shimmer, float interval) {
        FxProbe probe("shimmer_verb", { { "Shimmer", shimmer }, { "Interval", interval }, { "Decay", 10.0f }, { "Damping", 20000.0f },
                                        { "Mod", 0.0f }, { "Pre-Delay", 0.0f }, { "Mix", 100.0f } });
        Stereo io { sine(400.0, 48000.0, 72000, 0.5f), {} };
        std::fill(io.left.begin() + 4800, io.left.end(), 0.0f);
        io.right = io.left;
        render(probe, io);
        return powerSpectrum(std::vector<float>(io.left.begin() + 48000, io.left.end()));
    };
    const std::vector<double> plain = tail(0.0f, 0.0f);
    for (const Case& c : kCases) {
        const std::vector<double> shimmer = tail(100.0f, c.interval);
        const Band shifted = band(shimmer, 0.85 * c.expectHz, 1.15 * c.expectHz);
        EXPECT_NEAR(shifted.centroidHz, c.expectHz, 0.01 * c.expectHz) << "interval " << c.interval;
        EXPECT_GT(shifted.peakDb, band(shimmer, 380.0, 420.0).peakDb + 6.0) << "interval " << c.interval;
        // Without shimmer the network is linear: the tail stays at 400 Hz.
        EXPECT_LT(band(plain, 0.97 * c.expectHz, 1.03 * c.expectHz).peakDb, band(plain, 380.0, 420.0).peakDb - 30.0)
            << "interval " << c.interval;
    }
}

TEST(ReverseVerb, ReverseEchoesGrowTowardsTheEndOfTheWindow)
{
    // A click: 48 echoes per side over a 500 ms window, louder towards its end.
    FxProbe probe("reverse_verb", { { "Mode", 0.0f }, { "Length", 500.0f }, { "Curve", 60.0f }, { "Mix", 100.0f } });
    Stereo io = impulse(36000);
    render(probe, io);
    const double early = energyOf(io.left, io.right, 0, 9600);       // first 40 % of the window
    const double late = energyOf(io.left, io.right, 14400, 23040);   // 60 % .. 96 %
    EXPECT_GT(dbRatio(late, early), 10.0);
}

TEST(ReverseVerb, SwellHoldsBackTheTailAfterAnAttack)
{
    // A sustained input: the swell's tail starts near silence and rises over about "Length".
    // The same network without the swell envelope (Curve 0 shrinks its exponent, not its rise)
    // would rise by the build-up of the network alone, about 10 dB.
    FxProbe probe("reverse_verb", { { "Mode", 1.0f }, { "Length", 500.0f }, { "Mix", 100.0f } });
    Stereo io = noise(96000, 5, 0.3f);
    render(probe, io);
    const double start = energyOf(io.left, io.right, 960, 3360);     // 20 .. 70 ms
    const double later = energyOf(io.left, io.right, 72000, 74400);  // 1.5 .. 1.55 s
    EXPECT_GT(dbRatio(later, start), 25.0);
}

TEST(SpringReverb, SpringCountSetsTheStereoPicture)
{
    // One spring feeds both sides in the ratio 1 : 0.8; three mix differently per side.
    auto run = [](float springs) {
        FxProbe probe("spring_reverb", { { "Springs", springs }, { "Mix", 100.0f } });
        Stereo io = noise(24000, 3, 0.3f);
        render(probe, io);
        return io;
    };
    const Stereo one = run(0.0f);
    double worst = 0.0, peak = 0.0;
    for (std::size_t i = 0; i < one.left.size(); ++i) {
        worst = std::max(worst, static_cast<double>(std::fabs(one.right[i] - 0.8f * one.left[i])));
        peak = std::max(peak, static_cast<double>(std::fabs(one.left[i])));
    }
    EXPECT_GT(peak, 1e-3);
    EXPECT_LT(worst, 1e-5 * peak);

    const Stereo three = run(2.0f);
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (std::size_t i = 0; i < three.left.size(); ++i) {
        lr += double(three.left[i]) * three.right[i];
        ll += double(three.left[i]) * three.left[i];
        rr += double(three.right[i]) * three.right[i];
    }
    EXPECT_LT(lr / std::sqrt(ll * rr), 0.9);
}

// The gate's gain, read as the ratio of short-window levels against the same reverb whose gate
// stays open (the gate scales the wet signal before the output stage's fixed filters).
std::vector<double> gateGain(const Stereo& input, float thresholdDb, float holdMs, float releaseMs)
{
    FxProbe gated("gated_reverb", { { "Threshold", thresholdDb }, { "Hold", holdMs }, { "Release", releaseMs },
                                    { "Tone", 20000.0f }, { "Mix", 100.0f } });
    FxProbe open("gated_reverb", { { "Threshold", -60.0f }, { "Hold", 1000.0f }, { "Release", 500.0f },
                                   { "Tone", 20000.0f }, { "Mix", 100.0f } });
    Stereo a = input, b = input;
    render(gated, a);
    render(open, b);
    std::vector<double> gain;
    for (std::size_t at = 0; at + 48 <= a.left.size(); at += 48) {
        const int from = static_cast<int>(at);
        gain.push_back(std::sqrt(energyOf(a.left, a.right, from, from + 48) / (energyOf(b.left, b.right, from, from + 48) + 1e-30)));
    }
    return gain; // one value per millisecond
}

TEST(GatedReverb, GateHoldsThenClosesWithAQuarterOfTheRelease)
{
    // A 10 ms burst at 0.5: the detector (40 ms release) falls below -30 dB 110.4 ms after the
    // burst, the hold runs on, and the gain then falls with a time constant of Release / 4.
    Stereo burst { std::vector<float>(48000, 0.0f), {} };
    std::fill(burst.left.begin(), burst.left.begin() + 480, 0.5f);
    burst.right = burst.left;
    struct Case { float holdMs, releaseMs; };
    for (const Case c : { Case { 100.0f, 40.0f }, Case { 300.0f, 40.0f }, Case { 100.0f, 200.0f } }) {
        const std::vector<double> g = gateGain(burst, -30.0f, c.holdMs, c.releaseMs);
        const double closing = 10.0 + 110.4 + c.holdMs;
        const double expectFall = closing + c.releaseMs / 4.0; // gain 1/e
        int fell = -1;
        for (int ms = 40; ms < static_cast<int>(g.size()); ++ms) {
            if (ms + 1 < closing - 2.0) {
                EXPECT_GT(g[static_cast<std::size_t>(ms)], 0.95) << "hold " << c.holdMs << " at " << ms << " ms";
            }
            if (fell < 0 && g[static_cast<std::size_t>(ms)] < std::exp(-1.0))
                fell = ms;
        }
        EXPECT_NEAR(fell + 0.5, expectFall, 2.0) << "hold " << c.holdMs << " release " << c.releaseMs;
    }
}

TEST(GatedReverb, GateOpensWithinAMillisecond)
{
    // Quiet noise below the threshold keeps the gate shut while the reverb fills; a loud input
    // at 300 ms opens it before its own sound has even reached the network's output.
    Stereo input = noise(19200, 9, 0.01f);
    Stereo loud = noise(19200, 10, 0.5f);
    std::copy(loud.left.begin() + 14400, loud.left.end(), input.left.begin() + 14400);
    std::copy(loud.right.begin() + 14400, loud.right.end(), input.right.begin() + 14400);
    const std::vector<double> g = gateGain(input, -30.0f, 100.0f, 40.0f);
    EXPECT_LT(g[295], 0.01);
    EXPECT_GT(g[302], 0.9);
}

} // namespace
} // namespace orrery::fx::test
