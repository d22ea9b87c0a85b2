// The Percussion sources: the source contract over all twenty-two, the draws each renderer
// makes (the order of draws is what makes a render repeat), the noise and drum-mode layers, and
// measurements of what the sounds are meant to be: mode pitches and ring times, the kick's
// pitch floor, the hats' fall and band, the clap's stereo offset and the cymbals' independent
// sides, the cowbell's two squares, the rimshot's crack, the shaker's gourd bands, the cabasa's
// fade, and the triangle's modes and the snow's crackles where their draws put them. The
// timpani is played in the instrument.
#include "dsp/Fft.h"
#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/percussion/PercussionKit.h"
#include "dsp/factory/percussion/PercussionRenderers.h"
#include "tests/dsp/factory/SourceMeasures.h"
#include "tests/dsp/factory/StruckMeasures.h"
#include "tests/dsp/factory/harness/ProcessorPlayback.h"
#include "tests/dsp/factory/harness/SourceContract.h"
#include "tests/dsp/factory/kit/KitTestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

namespace orrery::test::factory {
namespace {

using dsp::SampleZone;
using namespace dsp::detail;
using namespace dsp::detail::percussion;

// Where a drum has a defined pitch the strongest partial is checked against it; the single-zone
// sources sit at root 60 whatever they sound like, so the pitch is written as a ratio of that.
constexpr double kRoot60Hz = 261.6255653005986;
constexpr PitchCheck kSkip = PitchCheck::skip;
constexpr PitchCheck kStrongest = PitchCheck::strongestPartial;

const SourceCase kPercussionSources[] = {
    { .id = "factory:perc/kick", .pitch = kSkip, .why = "swept pitch (167 Hz down to 47 Hz), checked by its own test",
      .hash = 0xc0dc3478f491cc0aull },
    { .id = "factory:perc/kick_boom", .pitch = kSkip,
      .why = "swept pitch (119 Hz down to 49 Hz), checked by its own test", .hash = 0x0120ee9fd353ea7bull },
    { .id = "factory:perc/snare", .pitch = kStrongest, .partialRatio = 185.0 / kRoot60Hz, .toleranceCents = 8.0,
      .why = "the head's first mode, bent 12 % sharp at the strike", .hash = 0x0df79e1e89a03e6aull },
    { .id = "factory:perc/brush_snare", .pitch = kSkip, .why = "a noise swish over one faint head mode",
      .hash = 0x9ab7fc7b47d20f69ull },
    { .id = "factory:perc/hat_closed", .pitch = kSkip, .why = "metallic noise above 7 kHz",
      .hash = 0xb3178f3e2bd7a5aaull },
    { .id = "factory:perc/hat_open", .pitch = kSkip, .why = "metallic noise above 7 kHz",
      .hash = 0x2b657b25d7cb1607ull },
    { .id = "factory:perc/tom", .pitch = kStrongest, .partialRatio = 110.0 / kRoot60Hz, .toleranceCents = 12.0,
      .why = "the head's first mode, bent 15 % sharp at the strike", .hash = 0xb598b7dd8d8cbb58ull },
    { .id = "factory:perc/clap", .pitch = kSkip, .why = "band-passed noise bursts", .hash = 0xf842c506edfd1c9aull },
    { .id = "factory:perc/frame_drum", .pitch = kStrongest, .partialRatio = 72.0 / kRoot60Hz,
      .why = "the head's first mode", .hash = 0xf9b50831e515b190ull },
    { .id = "factory:perc/percussive_snow", .pitch = kSkip, .why = "random resonant crackles over a noise bed",
      .hash = 0x00e0fed3ca043330ull },
    { .id = "factory:perc/shaker", .pitch = kSkip, .why = "random grains through gourd resonances",
      .hash = 0xdeae23d73bdf2214ull },
    { .id = "factory:perc/woodblock", .pitch = kStrongest, .partialRatio = 920.0 / kRoot60Hz,
      .why = "the block's first mode", .hash = 0x76eb4922bf8ee2f7ull },
    { .id = "factory:perc/cowbell", .pitch = kSkip,
      .why = "two squares (540 and 800 Hz) through a band-pass at 2600 Hz: no single partial leads",
      .hash = 0xb660970bff9cc8ebull },
    { .id = "factory:perc/rimshot", .pitch = kSkip, .why = "a 60 ms crack dominated by its click",
      .hash = 0x358f0869ceec4dfcull },
    { .id = "factory:perc/conga", .pitch = kStrongest, .partialRatio = 210.0 / kRoot60Hz, .toleranceCents = 6.0,
      .why = "the head's first mode, bent 6 % sharp at the strike", .hash = 0x1e45e635ef373748ull },
    { .id = "factory:perc/tabla", .pitch = kStrongest, .partialRatio = 300.0 / kRoot60Hz,
      .why = "the head's first (harmonic) mode", .hash = 0xf40987357305af14ull },
    { .id = "factory:perc/cajon", .pitch = kStrongest, .partialRatio = 88.0 / kRoot60Hz,
      .why = "the box's first mode", .hash = 0xd13bf03d3eedebb0ull },
    { .id = "factory:perc/triangle", .pitch = kSkip, .why = "twelve randomly placed inharmonic modes",
      .hash = 0x5af30b00b5e6f195ull },
    { .id = "factory:perc/cabasa", .pitch = kSkip, .why = "high-passed noise", .hash = 0xafbebd3208eb70aeull },
    { .id = "factory:perc/crash", .pitch = kSkip, .why = "forty randomly placed inharmonic modes and noise",
      .hash = 0x4ab9145254766b35ull },
    { .id = "factory:perc/ride", .pitch = kSkip, .why = "random modes under the bell, checked by its own test",
      .hash = 0xb6397886cdc9d9eeull },
    { .id = "factory:perc/timpani", .partialRatio = 1.5,
      .why = "the fundamental is a beating pair 0.6 Hz apart (8 cents at root 36) that a 3 s zone cannot "
             "split; the single 3:2 mode pins the tuning",
      .hash = 0x5c4d6bef837900bcull },
};

INSTANTIATE_TEST_SUITE_P(Percussion, FactorySource, testing::ValuesIn(kPercussionSources), sourceCaseName);

TEST(PercussionInTheInstrument, TimpaniPlaysThroughAProcessor)
{
    expectPlaysInProcessor("factory:perc/timpani");
}

// ---- tools --------------------------------------------------------------------------------------

// The generator state after `draws` more draws.
Rng advanced(Rng rng, long long draws)
{
    for (long long i = 0; i < draws; ++i)
        rng.next();
    return rng;
}

using Renderer = std::function<void(SampleZone&, Rng&)>;

SampleZone rendered(const Renderer& render, std::uint32_t seed = 0x2545f491u)
{
    SampleZone z;
    Rng rng(seed);
    render(z, rng);
    return z;
}

std::vector<double> channel(const std::vector<float>& x) { return { x.begin(), x.end() }; }

// The amplitude of hz in a Hann window of `window` samples starting at `from`.
double hannAmplitude(const std::vector<double>& x, std::size_t from, std::size_t window, double hz)
{
    std::complex<double> sum;
    for (std::size_t i = 0; i < window && from + i < x.size(); ++i) {
        const double phase = static_cast<double>(i) / static_cast<double>(window);
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * phase);
        sum += w * x[from + i] * std::polar(1.0, -2.0 * std::numbers::pi * hz * static_cast<double>(i) / 48000.0);
    }
    return std::abs(sum) * 4.0 / static_cast<double>(window);
}

// The mean power of x[from, to).
double power(const std::vector<double>& x, std::size_t from, std::size_t to)
{
    double s = 0.0;
    for (std::size_t i = from; i < to; ++i)
        s += x[i] * x[i];
    return s / static_cast<double>(to - from);
}

// ---- draws --------------------------------------------------------------------------------------

TEST(PercussionRenderers, EachDrawsItsFixedNumberOfValues)
{
    // The noise layers draw once per sample they write (nine time constants plus one, or to the
    // buffer end), grain and level draws come on top; the shaker and the snow crunch draw as
    // many values as their random processes need and are left out.
    struct Case {
        const char* name;
        Renderer render;
        long long draws;
    };
    const Case kCases[] = {
        { "kick", [](SampleZone& z, Rng& r) { kick(z, r, false); }, 1081 },
        { "boom", [](SampleZone& z, Rng& r) { kick(z, r, true); }, 1081 },
        { "snare", snare, 28800 + 12961 },
        { "brushSnare", brushSnare, 33600 },
        { "tom", tom, 2593 },
        { "frameDrum", frameDrum, 2400 },
        { "conga", conga, 1729 },
        { "tabla", tabla, 1297 },
        { "cajon", cajon, (28800 - 96) + 28800 },
        { "rimshot", rimshot, 778 },
        { "timpani", [](SampleZone& z, Rng& r) { timpani(z, 48, r); }, 3841 },
        // 6 short bursts, 2 to the end, the room's seed.
        { "clap", clap, 6 * 2593 + (43200 - 1488) + (43200 - 1522) + 1 },
        { "cabasa", cabasa, 16800 + 140 },
        { "woodblock", woodblock, 577 },
        { "cowbell", cowbell, 1 },
        { "triangle", triangle, 12 * 3 + 385 },
        { "closed hat", [](SampleZone& z, Rng& r) { hihat(z, r, 0.035); }, 6 + 14160 },
        { "open hat", [](SampleZone& z, Rng& r) { hihat(z, r, 0.32); }, 6 + 109920 },
        // Per side: 40 modes, the wash over the whole side, the sizzle.
        { "crash", [](SampleZone& z, Rng& r) { cymbal(z, r, false); }, 2 * (80 + 168000 + 8641) },
        { "ride", [](SampleZone& z, Rng& r) { cymbal(z, r, true); }, 2 * (80 + 192000 + 8641) },
    };
    const std::uint32_t seed = 0x9e3779b9u;
    for (const Case& c : kCases) {
        SampleZone z;
        Rng rng(seed);
        c.render(z, rng);
        EXPECT_EQ(rng.state, advanced(Rng(seed), c.draws).state) << c.name;
    }
}

// ---- the noise and drum-mode layers -------------------------------------------------------------

// The last index that is not zero, or -1.
long long lastNonZero(const std::vector<double>& x)
{
    for (long long i = static_cast<long long>(x.size()) - 1; i >= 0; --i)
        if (x[static_cast<std::size_t>(i)] != 0.0)
            return i;
    return -1;
}

TEST(PercussionNoise, LastsNineTimeConstantsWithinTheBufferAndDrawsPerSample)
{
    struct Case {
        std::size_t size;
        long long start;
        double decay;
        long long written;   // samples written (= draws)
    };
    const Case kCases[] = {
        { 48000, 0, 0.006, 2593 },          // nine time constants plus one
        { 48000, 1000, 0.006, 2593 },
        { 10000, 96, 0.08, 10000 - 96 },    // stops at the buffer end
        { 10000, 10000, 0.01, 0 },          // nothing past the end
        { 10000, 12000, 0.01, 0 },
    };
    const std::uint32_t seed = 77u;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.start);
        for (const bool filtered : { false, true }) {
            std::vector<double> x(c.size, 0.0);
            Rng rng(seed);
            addNoise(x, rng, c.start, c.decay, 1.0, filtered ? 2000.0 : 0.0, 1.0, filtered ? 500.0 : 0.0, 0.3);
            EXPECT_EQ(rng.state, advanced(Rng(seed), c.written).state);
            if (c.written == 0) {
                EXPECT_EQ(lastNonZero(x), -1);
                continue;
            }
            EXPECT_EQ(x[static_cast<std::size_t>(c.start)], 0.0);   // the attack starts at zero
            EXPECT_NE(x[static_cast<std::size_t>(c.start) + 1], 0.0);
            EXPECT_EQ(lastNonZero(x), c.start + c.written - 1);
        }
    }
}

TEST(PercussionNoise, FallsWithItsTimeConstantAndKeepsItsBandLevel)
{
    // Plain noise: power falls by e^2 per time constant.
    std::vector<double> x(48000, 0.0);
    Rng rng(5u);
    addNoise(x, rng, 0, 0.05, 1.0, 0.0, 1.0, 0.0, 0.05);
    const double ratio = power(x, 0, 2400) / power(x, 2400, 4800);   // 50 ms apart
    EXPECT_NEAR(10.0 * std::log10(ratio), 20.0 * std::log10(std::exp(1.0)), 0.6);

    // A band-pass at Q 9 is three times louder in amplitude than at Q 1 (the sqrt(Q) gain),
    // so the narrower band of noise keeps about the same power.
    auto bandPower = [](double q) {
        std::vector<double> y(48000, 0.0);
        Rng r(9u);
        addNoise(y, r, 0, 10.0, 1.0, 3000.0, q, 0.0, 0.05);
        return power(y, 4800, 48000);
    };
    EXPECT_NEAR(10.0 * std::log10(bandPower(9.0) / bandPower(1.0)), 0.0, 1.0);
}

TEST(PercussionDrumModes, BendDecayCutAndLimit)
{
    // One mode at 200 Hz bent 10 % sharp (time constant 20 ms), 0.5 s to -60 dB.
    std::vector<double> x(48000, 0.0);
    addDrumModes(x, { 200.0, { { 1.0, 1.0, 0.5 } }, 0.1, 20.0, 0.5 });
    EXPECT_EQ(x[0], 0.0);   // faded in from zero
    EXPECT_EQ(lastNonZero(x), 38399);   // cut after 1.6 decays
    // 60 dB per 0.5 s: between 0.1 s and 0.4 s it falls 36 dB.
    const double fall =
        20.0 * std::log10(hannAmplitude(x, 4800 - 1200, 2400, 200.0) / hannAmplitude(x, 19200 - 1200, 2400, 200.0));
    EXPECT_NEAR(fall, 36.0, 0.5);
    // The bend: about 10 % sharp right after the strike, settled after 0.15 s.
    EXPECT_NEAR(kittest::toneHz(x, 7200, 16800, 200.0, 2400), 200.0, 0.5);
    const double early = kittest::toneHz(x, 0, 720, 215.0, 240);
    EXPECT_GT(early, 210.0);
    EXPECT_LT(early, 221.0);

    // A mode longer than the buffer runs to its end; one above 21.6 kHz is left out.
    std::vector<double> y(1000, 0.0);
    addDrumModes(y, { 100.0, { { 1.0, 1.0, 2.0 } }, 0.0, 10.0, 0.1 });
    EXPECT_EQ(lastNonZero(y), 999);
    std::vector<double> z(1000, 0.0);
    addDrumModes(z, { 100.0, { { 217.0, 1.0, 2.0 } }, 0.0, 10.0, 0.1 });
    EXPECT_EQ(lastNonZero(z), -1);
}

// ---- the sounds ---------------------------------------------------------------------------------

TEST(PercussionSounds, TunedDrumsRingAtTheirModesForTheirTimes)
{
    // A mode's frequency and its -60 dB time, measured from its fall between two times after
    // the strike's bend has settled.
    struct Case {
        const char* name;
        Renderer render;
        double hz;
        double t60;
        double from, to;   // s
        std::size_t window = 2400;
    };
    const Case kCases[] = {
        { "tom", tom, 110.0, 0.55, 0.2, 0.5 },
        { "frame drum", frameDrum, 72.0, 0.9, 0.25, 0.9 },
        { "conga", conga, 210.0, 0.4, 0.15, 0.45 },
        { "tabla", tabla, 300.0, 0.9, 0.2, 0.8 },
        { "tabla 2nd harmonic", tabla, 600.0, 0.6, 0.2, 0.6 },
        { "cajon", cajon, 88.0, 0.22, 0.08, 0.25 },
        { "timpani 3:2 mode at root 48", [](SampleZone& z, Rng& r) { timpani(z, 48, r); }, noteHz(48) * 1.5, 2.0, 0.5,
          2.0 },
        { "woodblock", woodblock, 920.0, 0.07, 0.015, 0.06, 480 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> x = channel(rendered(c.render).left);
        const auto at = [](double s) { return static_cast<std::size_t>(s * 48000.0); };
        const std::size_t window = c.window;
        const double hz = kittest::toneHz(x, at(c.from) - window / 2, at(c.to) + window / 2, c.hz, window);
        EXPECT_NEAR(hz, c.hz, c.hz * 0.002);
        const double drop = 20.0 * std::log10(hannAmplitude(x, at(c.from) - window / 2, window, c.hz)
                                              / hannAmplitude(x, at(c.to) - window / 2, window, c.hz));
        const double t60 = 60.0 * (c.to - c.from) / drop;
        EXPECT_NEAR(t60, c.t60, 0.06 * c.t60);
    }
}

TEST(PercussionSounds, KicksSweepDownToTheirFloorPitch)
{
    // The body's phase is the integral of floor + range e^(-t / tau): by 100 ms the punchy kick
    // (167 Hz down to 47 Hz) has made 8.66 cycles and the boom (119 Hz down to 49 Hz) 6.62,
    // against 4.7 and 4.9 at the floor alone; by 10 ms, when the click has died away, 1.51 and
    // 1.07. The upward zero crossings in between count the whole cycles; then it holds the floor.
    struct Case {
        bool boom;
        double floorHz;
        std::size_t length;   // the render before trimming
        int crossings;
    };
    for (const Case c : { Case { false, 47.0, 38400, 7 }, Case { true, 49.0, 105600, 5 } }) {
        SCOPED_TRACE(c.boom);
        const SampleZone z = rendered([&](SampleZone& zone, Rng& r) { kick(zone, r, c.boom); });
        EXPECT_TRUE(z.right.empty());
        EXPECT_LE(z.left.size(), c.length);
        const std::vector<double> x = channel(z.left);
        int crossings = 0;
        for (std::size_t i = 480; i < 4800; ++i)
            crossings += x[i - 1] < 0.0 && x[i] >= 0.0;
        EXPECT_EQ(crossings, c.crossings);
        EXPECT_NEAR(kittest::toneHz(x, 12000, 24000, c.floorHz, 4800), c.floorHz, 0.3);
    }
}

TEST(PercussionSounds, HatsFallWithTheirTimeConstantAboveSevenKilohertz)
{
    for (const double decay : { 0.035, 0.32 }) {
        SCOPED_TRACE(decay);
        const SampleZone z = rendered([decay](SampleZone& zone, Rng& r) { hihat(zone, r, decay); });
        const std::vector<double> x = channel(z.left);
        // Power falls by e^2 per time constant.
        const auto at = [](double s) { return static_cast<std::size_t>(s * 48000.0); };
        const double t1 = decay, t2 = 3.0 * decay, w = 0.2 * decay;
        const double fall = 10.0 * std::log10(power(x, at(t1), at(t1 + w)) / power(x, at(t2), at(t2 + w)));
        EXPECT_NEAR(fall / 8.6859, (t2 - t1) / decay, 0.25);
        // The band: most of the power of the first 8192 samples lies above 6 kHz.
        constexpr int kN = 8192;
        std::vector<std::complex<double>> bins(kN);
        for (int i = 0; i < kN && i < static_cast<int>(x.size()); ++i)
            bins[static_cast<std::size_t>(i)] = x[static_cast<std::size_t>(i)];
        dsp::detail::FFT::get(kN)->transform(bins.data(), false);
        double total = 0.0, high = 0.0;
        for (int k = 1; k < kN / 2; ++k) {
            const double p = std::norm(bins[static_cast<std::size_t>(k)]);
            total += p;
            high += k * 48000.0 / kN >= 6000.0 ? p : 0.0;
        }
        EXPECT_GT(high / total, 0.9);
    }
}

TEST(PercussionSounds, ClapReachesTheRightSideLaterAndCymbalSidesAreIndependent)
{
    // Every clap burst is heard first on the left and 34 samples (0.7 ms) later on the right.
    const SampleZone c = rendered(clap);
    ASSERT_EQ(c.right.size(), c.left.size());
    auto firstSound = [](const std::vector<float>& x) {
        std::size_t i = 0;
        while (i < x.size() && x[i] == 0.0f)
            ++i;
        return i;
    };
    EXPECT_EQ(firstSound(c.left), 1u);
    EXPECT_EQ(firstSound(c.right), 35u);

    for (const bool ride : { false, true }) {
        SCOPED_TRACE(ride);
        const SampleZone z = rendered([ride](SampleZone& zone, Rng& r) { cymbal(zone, r, ride); });
        ASSERT_EQ(z.right.size(), z.left.size());
        const std::vector<double> l = channel(z.left), r = channel(z.right);
        double lr = 0.0, ll = 0.0, rr = 0.0;
        for (std::size_t i = 4800; i < l.size(); ++i) {
            lr += l[i] * r[i];
            ll += l[i] * l[i];
            rr += r[i] * r[i];
        }
        EXPECT_LT(std::abs(lr) / std::sqrt(ll * rr), 0.3);
        EXPECT_NEAR(10.0 * std::log10(ll / rr), 0.0, 3.0);
        EXPECT_GT(l.size(), static_cast<std::size_t>(48000 * 3));   // still ringing after 3 s
    }
    // The ride's bell rings at 620 Hz on both sides, above everything near it.
    const SampleZone ride = rendered([](SampleZone& zone, Rng& r) { cymbal(zone, r, true); });
    for (const std::vector<float>* side : { &ride.left, &ride.right }) {
        const std::vector<double> x = channel(*side);
        const double bell = hannAmplitude(x, 24000, 24000, 620.0);
        EXPECT_GT(bell, 3.0 * hannAmplitude(x, 24000, 24000, 580.0));
        EXPECT_GT(bell, 3.0 * hannAmplitude(x, 24000, 24000, 660.0));
    }
}

TEST(PercussionSounds, CowbellRingsOnTheOddHarmonicsOfItsTwoSquares)
{
    // Two squares at 540 and 800 Hz through a band-pass at 2600 Hz: the eight strongest lines
    // of its first 170 ms are odd harmonics of one or the other.
    const std::vector<double> x = channel(rendered(cowbell).left);
    const measure::Spectrum spectrum = measure::spectrumOf(x, 240, 240 + 8192, 8192);
    std::vector<std::pair<double, double>> peaks;   // power, Hz
    for (std::size_t k = 2; k + 1 < spectrum.power.size() && k * spectrum.binHz < 8000.0; ++k)
        if (k * spectrum.binHz > 400.0 && spectrum.power[k] > spectrum.power[k - 1] && spectrum.power[k] >= spectrum.power[k + 1])
            peaks.emplace_back(spectrum.power[k], spectrum.peakHz(k * spectrum.binHz, k * spectrum.binHz));
    ASSERT_GE(peaks.size(), 8u);
    std::partial_sort(peaks.begin(), peaks.begin() + 8, peaks.end(), std::greater<>());
    for (std::size_t i = 0; i < 8; ++i) {
        const double hz = peaks[i].second;
        auto oddOf = [hz](double f) {
            const double k = std::round(hz / f);
            return static_cast<int>(k) % 2 == 1 && std::abs(hz - k * f) < 0.005 * hz;
        };
        EXPECT_TRUE(oddOf(540.0) || oddOf(800.0)) << hz << " Hz";
    }
}

TEST(PercussionSounds, RimshotCrackRingsAtItsModes)
{
    // The rim tone at 450 Hz falls by 60 dB in 60 ms, the crack at 3.8 times it in 40 ms
    // (measured from 10 to 30 ms, once the click has passed and the pitch bend has settled).
    const std::vector<double> x = channel(rendered(rimshot).left);
    struct Mode {
        double hz, t60;
    };
    for (const Mode m : { Mode { 450.0, 0.06 }, Mode { 450.0 * 3.8, 0.04 } }) {
        SCOPED_TRACE(m.hz);
        EXPECT_NEAR(kittest::toneHz(x, 480, 2400, m.hz, 480), m.hz, 0.01 * m.hz);
        const double fall = 20.0 * std::log10(struck::amplitudeAt(x, m.hz, 0.01, 0.01) / struck::amplitudeAt(x, m.hz, 0.03, 0.01));
        EXPECT_NEAR(60.0 * 0.02 / fall, m.t60, 0.1 * m.t60);
    }
}

TEST(PercussionSounds, ShakerGourdResonatesInItsBands)
{
    // Each channel's grains ring two band-passes of Q 6 in parallel: 3200 and 5700 Hz on the
    // left, 3400 and 6100 Hz on the right. The grains are few, so the peaks of the mean spectrum
    // wander a little: within 4 %.
    const SampleZone z = rendered(shaker);
    struct Side {
        const std::vector<float>* channel;
        double lowHz, highHz;
    };
    for (const Side side : { Side { &z.left, 3200.0, 5700.0 }, Side { &z.right, 3400.0, 6100.0 } }) {
        SCOPED_TRACE(side.lowHz);
        const std::vector<double> x = channel(*side.channel);
        const measure::Spectrum spectrum = measure::spectrumOf(x, 0, x.size(), 1024);
        EXPECT_NEAR(spectrum.peakHz(2000.0, 4500.0), side.lowHz, 0.04 * side.lowHz);
        EXPECT_NEAR(spectrum.peakHz(4500.0, 8000.0), side.highHz, 0.04 * side.highHz);
    }
}

TEST(PercussionSounds, CabasaFadesWithItsTimeConstant)
{
    // The bead noise fades as e^(-t / 0.07): its power falls by 12.4 dB from the 50 ms after
    // 0.05 s to the 50 ms after 0.15 s.
    const std::vector<double> x = channel(rendered(cabasa).left);
    const double fall = 10.0 * std::log10(power(x, 2400, 4800) / power(x, 7200, 9600));
    EXPECT_NEAR(fall, 10.0 * std::log10(std::exp(2.0 * 0.1 / 0.07)), 1.5);
}

TEST(PercussionSounds, TriangleModesRingWhereAndAsTheirDrawsSay)
{
    // Twelve modes, each drawing in turn an offset u1, a level and a decay u3: mode i rings at
    // 1250 (1 + 0.53 i + 0.3 u1) Hz and falls by 60 dB in 2.2 + u3 seconds. Every third is a
    // beating pair; the others are measured.
    const std::uint32_t seed = 0x2545f491u;
    const std::vector<double> x = channel(rendered(triangle, seed).left);
    Rng rng(seed);
    for (int i = 0; i < 12; ++i) {
        const double hz = 1250.0 * (1.0 + 0.53 * i + 0.3 * rng.uniform());
        rng.next();   // the level
        const double t60 = 2.2 + rng.uniform();
        if (i % 3 == 0)
            continue;
        SCOPED_TRACE(i);
        EXPECT_NEAR(struck::partialHz(x, hz, 0.3, 1.0), hz, 0.001 * hz);
        EXPECT_NEAR(struck::decaySeconds(x, hz, 0.5, 1.5), t60, 0.03 * t60);
    }
}

TEST(PercussionSounds, SnowCrunchCracklesWhereItsDrawsPutThem)
{
    // The crunch's grains, replayed: from h = 0, while h < 26400, a gap drawn from an exponential
    // wait at the rate smoothstep(t / 0.03) 2500 e^(-t / 0.18) + 60 a second (t = h / 48000),
    // then the grain's level, centre, Q, length m and pan, and one noise value per sample it
    // writes; the next grain waits from this one's start. Each grain passes its noise straight
    // through its band-pass: summed over all grains, their noise (under each grain's fade) shows
    // in the second difference of each grain's louder channel at its first sample, not a sample
    // earlier, and nothing like it at unrelated lags.
    const std::uint32_t seed = 0x2545f491u;
    const SampleZone z = rendered(snowCrunch, seed);
    struct Grain {
        std::int64_t at = 0;
        bool left = true;
        std::vector<double> noise;   // as the grain's fade weighs it
    };
    std::vector<Grain> grains;
    Rng rng(seed);
    for (std::int64_t h = 0; h < 26400;) {
        const double t = static_cast<double>(h) / 48000.0;
        const double rate = smoothstep(t / 0.03) * 2500.0 * std::exp(-t / 0.18) + 60.0;
        const auto gap = static_cast<std::int64_t>(-std::log(std::max(rng.uniform(), 1e-6)) / rate * 48000.0);
        Grain g;
        g.at = h + gap + 1;
        if (g.at >= 48000)
            break;
        rng = measure::advanced(rng, 3);   // level, centre, Q
        const std::int64_t m = nearest((0.0015 + 0.003 * rng.uniform()) * 48000.0);
        g.left = rng.uniform() < 0.5;
        for (std::int64_t k = 0; k < m && g.at + k < 48000; ++k)
            g.noise.push_back((2.0 * rng.uniform() - 1.0) * std::exp(-static_cast<double>(k) / (0.3 * static_cast<double>(m))));
        grains.push_back(std::move(g));
        h = grains.back().at;
    }
    ASSERT_GT(grains.size(), 100u);
    auto follow = [&](std::int64_t lag) {
        double sum = 0.0;
        for (const Grain& g : grains) {
            const std::vector<float>& ch = g.left ? z.left : z.right;
            for (std::size_t k = 0; k < g.noise.size(); ++k) {
                const std::int64_t n = g.at + static_cast<std::int64_t>(k) + lag;
                if (n >= 2 && n < static_cast<std::int64_t>(ch.size())) {
                    const auto i = static_cast<std::size_t>(n);
                    sum += (double(ch[i]) - 2.0 * ch[i - 1] + ch[i - 2]) * g.noise[k];
                }
            }
        }
        return sum;
    };
    const double at = follow(0);
    const double unrelated = std::sqrt((std::pow(follow(300), 2) + std::pow(follow(-300), 2) + std::pow(follow(700), 2)
                                        + std::pow(follow(-700), 2)) / 4.0);
    EXPECT_GT(at, 20.0 * unrelated);
    EXPECT_LT(std::abs(follow(-1)), 0.2 * at) << "the grains start a sample earlier";
}

} // namespace
} // namespace orrery::test::factory
