// The Noise sources: the source contract over all nine, their loop layouts, measurements of
// what they are meant to sound like (spectral tilts, the ocean's staggered waves, the wind's
// band, the vinyl's platter, the rain's drops and the fire's crackles where their draws put
// them), and the draws each channel's noise comes from. Pink noise plays in the instrument.
#include "dsp/Fft.h"
#include "tests/dsp/factory/SourceMeasures.h"
#include "tests/dsp/factory/harness/ProcessorPlayback.h"
#include "tests/dsp/factory/harness/SourceContract.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <complex>
#include <numbers>
#include <utility>
#include <vector>

namespace orrery::test::factory {
namespace {

using dsp::SampleZone;
using dsp::SoundSource;
using dsp::detail::Rng;

constexpr const char* kUnpitched = "unpitched noise: no partial to measure";

const SourceCase kNoiseSources[] = {
    { .id = "factory:noise/white", .pitch = PitchCheck::skip, .why = kUnpitched, .hash = 0x849689cf94819ee4ull },
    { .id = "factory:noise/pink", .pitch = PitchCheck::skip, .why = kUnpitched, .hash = 0xbf5d80f1c41ca36eull },
    { .id = "factory:noise/brown", .pitch = PitchCheck::skip, .why = kUnpitched, .hash = 0x32fae28b003a2164ull },
    { .id = "factory:noise/vinyl", .pitch = PitchCheck::skip, .why = kUnpitched, .hash = 0x85830a1a7e7bedd6ull },
    { .id = "factory:noise/wind", .pitch = PitchCheck::skip, .why = kUnpitched, .hash = 0x0e434218b5fddf05ull },
    { .id = "factory:noise/ocean", .pitch = PitchCheck::skip, .why = kUnpitched, .hash = 0x3bb20e079b328557ull },
    { .id = "factory:noise/rain", .pitch = PitchCheck::skip, .why = kUnpitched, .hash = 0x21a60a754968be43ull },
    { .id = "factory:noise/fire", .pitch = PitchCheck::skip, .why = kUnpitched, .hash = 0x2b974bde5a8e58b8ull },
    { .id = "factory:noise/tape_hiss", .pitch = PitchCheck::skip, .why = kUnpitched, .hash = 0xf5a49cc2fda821d5ull },
};

INSTANTIATE_TEST_SUITE_P(Noise, FactorySource, testing::ValuesIn(kNoiseSources), sourceCaseName);

TEST(NoiseInTheInstrument, PinkNoisePlaysThroughAProcessor)
{
    expectPlaysInProcessor("factory:noise/pink", PitchCheck::skip);
}

const SampleZone& onlyZone(const SoundSource& s)
{
    EXPECT_EQ(s.zones.size(), 1u);
    return s.zones.front();
}

TEST(NoiseSources, LoopLayoutsAndSeparateChannels)
{
    struct Case {
        const char* id;
        std::int64_t start, period;
    };
    const Case kCases[] = {
        { "factory:noise/white", 9600, 192000 },  { "factory:noise/pink", 24000, 192000 },
        { "factory:noise/brown", 28800, 192000 }, { "factory:noise/vinyl", 24000, 259200 },
        { "factory:noise/wind", 38400, 384000 },  { "factory:noise/ocean", 38400, 384000 },
        { "factory:noise/rain", 19200, 240000 },  { "factory:noise/fire", 24000, 240000 },
        { "factory:noise/tape_hiss", 14400, 192000 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        const SoundSource s = renderFactorySource(c.id, 1);
        ASSERT_EQ(s.zones.size(), 1u);
        const SampleZone& z = s.zones.front();
        EXPECT_EQ(z.rootNote, 60);
        EXPECT_EQ(z.fineCents, 0.0f);
        EXPECT_TRUE(z.loop);
        EXPECT_EQ(z.loopStart, c.start);
        EXPECT_EQ(z.loopEnd, c.start + c.period);
        EXPECT_EQ(z.left.size(), static_cast<std::size_t>(c.start + c.period + 9600));
        // Each channel draws its own noise: the two are barely related.
        double lr = 0.0, ll = 0.0, rr = 0.0;
        for (std::size_t i = static_cast<std::size_t>(c.start); i < static_cast<std::size_t>(z.loopEnd); ++i) {
            lr += double(z.left[i]) * z.right[i];
            ll += double(z.left[i]) * z.left[i];
            rr += double(z.right[i]) * z.right[i];
        }
        EXPECT_LT(std::abs(lr) / std::sqrt(ll * rr), 0.5);
    }
}

TEST(NoiseSources, WhiteNoiseRepeatsWithItsPeriodOnceFadedIn)
{
    const SoundSource s = renderFactorySource("factory:noise/white", 1);
    const SampleZone& z = onlyZone(s);
    const std::size_t period = 192000;
    for (const std::vector<float>* ch : { &z.left, &z.right }) {
        std::size_t off = 0;
        for (std::size_t i = 7200; i + period < ch->size(); ++i)
            off += std::abs((*ch)[i] - (*ch)[i + period]) > 1e-6f ? 1 : 0;
        EXPECT_EQ(off, 0u);
        // The fade-in: silent at first, half way at 3600 samples (smoothstep) on average.
        EXPECT_EQ((*ch)[0], 0.0f);
    }
}

// The mean power spectral density of both channels over the loop (Hann-windowed 8192-point
// segments, half overlapping), in dB, at a frequency.
class Psd {
public:
    explicit Psd(const SampleZone& z)
    {
        constexpr int kN = 8192;
        const dsp::detail::FFT* fft = dsp::detail::FFT::get(kN);
        density.assign(kN / 2, 0.0);
        int segments = 0;
        std::vector<std::complex<double>> bins(kN);
        for (const std::vector<float>* ch : { &z.left, &z.right }) {
            for (std::int64_t from = z.loopStart; from + kN <= z.loopEnd; from += kN / 2) {
                for (int i = 0; i < kN; ++i) {
                    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kN);
                    bins[static_cast<std::size_t>(i)] = w * double((*ch)[static_cast<std::size_t>(from + i)]);
                }
                fft->transform(bins.data(), false);
                for (int k = 0; k < kN / 2; ++k)
                    density[static_cast<std::size_t>(k)] += std::norm(bins[static_cast<std::size_t>(k)]);
                ++segments;
            }
        }
        for (double& d : density)
            d /= segments;
    }

    // The mean density over a third of an octave around hz, in dB.
    double dbAt(double hz) const
    {
        const double binHz = 48000.0 / 8192.0;
        const auto lo = static_cast<std::size_t>(hz * std::exp2(-1.0 / 6.0) / binHz);
        const auto hi = static_cast<std::size_t>(hz * std::exp2(1.0 / 6.0) / binHz) + 1;
        double sum = 0.0;
        for (std::size_t k = lo; k < hi; ++k)
            sum += density[k];
        return 10.0 * std::log10(sum / static_cast<double>(hi - lo));
    }

private:
    std::vector<double> density;
};

TEST(NoiseSources, SpectraTiltAsTheirColourSays)
{
    // The density at each frequency relative to the density at 1 kHz, in dB, within a tolerance:
    // white is flat, pink falls 3 dB and brown 6 dB per octave; tape hiss is cut below 1.2 kHz,
    // lifted by 6 dB around 6 kHz and rolled off above 14 kHz (the figures are that chain's
    // response relative to its response at 1 kHz).
    struct Point {
        double hz, db;
    };
    struct Case {
        const char* id;
        std::vector<Point> points;
        double toleranceDb;
    };
    const double octave3 = 3.0103, octave6 = 6.0206;
    const Case kCases[] = {
        { "factory:noise/white", { { 100, 0 }, { 4000, 0 }, { 16000, 0 } }, 1.0 },
        { "factory:noise/pink",
          { { 62.5, 4 * octave3 }, { 250, 2 * octave3 }, { 4000, -2 * octave3 }, { 16000, -4 * octave3 } }, 1.5 },
        { "factory:noise/brown", { { 250, 2 * octave6 }, { 4000, -2 * octave6 } }, 1.5 },
        { "factory:noise/tape_hiss", { { 250, -21.3 }, { 6000, 11.7 }, { 16000, 0.6 } }, 1.5 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        const SoundSource s = renderFactorySource(c.id, 1);
        const Psd psd(onlyZone(s));
        const double ref = psd.dbAt(1000.0);
        for (const Point& p : c.points)
            EXPECT_NEAR(psd.dbAt(p.hz) - ref, p.db, c.toleranceDb) << p.hz << " Hz";
    }
}

TEST(NoiseSources, OceanWavesBreakEarlierOnTheRight)
{
    // One wave per 8 s loop; the right channel's wave runs 0.18 of a cycle (1.44 s) ahead. The
    // envelopes of the two channels in 50 ms blocks over the loop, compared at every circular lag.
    const SoundSource s = renderFactorySource("factory:noise/ocean", 1);
    const SampleZone& z = onlyZone(s);
    constexpr std::int64_t kBlock = 2400;
    const std::int64_t blocks = (z.loopEnd - z.loopStart) / kBlock;
    ASSERT_EQ(blocks, 160);
    auto envelope = [&](const std::vector<float>& x) {
        std::vector<double> e(static_cast<std::size_t>(blocks));
        for (std::int64_t b = 0; b < blocks; ++b) {
            double sum = 0.0;
            for (std::int64_t i = 0; i < kBlock; ++i) {
                const double v = x[static_cast<std::size_t>(z.loopStart + b * kBlock + i)];
                sum += v * v;
            }
            e[static_cast<std::size_t>(b)] = std::sqrt(sum / kBlock);
        }
        return e;
    };
    const std::vector<double> l = envelope(z.left), r = envelope(z.right);
    std::int64_t bestLag = 0;
    double best = -1.0;
    for (std::int64_t lag = 0; lag < blocks; ++lag) {
        double sum = 0.0;
        for (std::int64_t b = 0; b < blocks; ++b)
            sum += r[static_cast<std::size_t>(b)] * l[static_cast<std::size_t>((b + lag) % blocks)];
        if (sum > best) {
            best = sum;
            bestLag = lag;
        }
    }
    // The left reaches the right's state 1.44 s later (28.8 blocks); each channel's own swell
    // tilts its waves a little.
    EXPECT_NEAR(static_cast<double>(bestLag) * 0.05, 1.44, 0.15);
    // And the waves swell and ebb: the loudest block stands well above the quietest.
    EXPECT_GT(*std::max_element(l.begin(), l.end()), 4.0 * *std::min_element(l.begin(), l.end()));
}

// The wind's body is a band-pass swinging between 250 and 1150 Hz with the gusts, under a
// 2500 Hz low-pass: its loudest third-octave lies in the body's range, and an octave above the
// low-pass it has fallen by more than 25 dB (the low-pass's 12 dB and the band-pass's slope).
TEST(NoiseSources, WindBlowsInItsBodyBandUnderTheLowPass)
{
    const Psd psd(onlyZone(measure::renderedSource("factory:noise/wind")));
    double peakHz = 0.0, peak = -1e9;
    for (double hz = 100.0; hz <= 10000.0; hz *= std::exp2(1.0 / 3.0))
        if (const double d = psd.dbAt(hz); d > peak) {
            peak = d;
            peakHz = hz;
        }
    EXPECT_GE(peakHz, 250.0);
    EXPECT_LE(peakHz, 1150.0);
    EXPECT_LT(psd.dbAt(5000.0), peak - 25.0);
}

// The platter's once-a-turn thump, 0.5556 Hz moved to whole turns of the 5.4 s loop: the
// loop's line at three cycles stands well above its neighbours.
TEST(NoiseSources, VinylPlatterTurnsThreeTimesALoop)
{
    const SampleZone& z = onlyZone(measure::renderedSource("factory:noise/vinyl"));
    const std::int64_t loop = z.loopEnd - z.loopStart;
    auto line = [&](int cycles) {
        std::complex<double> sum;
        for (std::int64_t i = z.loopStart; i < z.loopEnd; ++i)
            sum += (double(z.left[static_cast<std::size_t>(i)]) + z.right[static_cast<std::size_t>(i)])
                   * std::polar(1.0, -2.0 * std::numbers::pi * cycles * static_cast<double>(i) / static_cast<double>(loop));
        return std::abs(sum);
    };
    const double platter = line(3);
    for (int cycles : { 1, 2, 4, 5, 6 })
        EXPECT_GT(platter, 4.0 * line(cycles)) << cycles << " cycles";
}

// The rain's drops, replayed from the zone's generator: each draws its pitch f (1500 to 6000 Hz),
// its length n (60 to 259 samples), its level, a loud one now and then (3 times, 2 %), its
// position and its pan, and rings as a sine whose pitch rises by 60 % while it fades (time
// constant n / 5). The 24 loudest, each in its louder channel, match that chirp where they were
// drawn, and better than a chirp rising by 50 or 70 % or starting 3 % off their pitch.
TEST(NoiseSources, RainDropsRingWhereAndAsTheirDrawsSay)
{
    const char* id = "factory:noise/rain";
    const SampleZone& z = onlyZone(measure::renderedSource(id));
    const std::int64_t loop = z.loopEnd - z.loopStart;
    struct Drop {
        double hz = 0.0;
        int length = 0;
        double level = 0.0;
        std::int64_t at = 0;
        double pan = 0.0;
    };
    Rng rng = dsp::detail::zoneRng(dsp::detail::baseSeed(id), 0, 0);
    std::vector<Drop> drops(2500);
    for (Drop& d : drops) {
        d.hz = 1500.0 + 4500.0 * rng.uniform();
        d.length = static_cast<int>(200.0 * rng.uniform()) + 60;
        const double u = rng.uniform();
        d.level = u * u * (rng.uniform() < 0.02 ? 3.0 : 1.0);
        d.at = static_cast<std::int64_t>(rng.uniform() * static_cast<double>(loop));
        d.pan = rng.uniform();
    }
    std::partial_sort(drops.begin(), drops.begin() + 24, drops.end(), [](const Drop& a, const Drop& b) { return a.level > b.level; });
    // How well the loudest drops, each in its louder channel, match a chirp from `scale` times
    // their pitch rising by `rise` over the drop: the mean normalised correlation.
    auto match = [&](double rise, double scale) {
        double sum = 0.0;
        for (int k = 0; k < 24; ++k) {
            const Drop& d = drops[static_cast<std::size_t>(k)];
            std::vector<double> chirp(static_cast<std::size_t>(d.length));
            double cycles = 0.0;
            for (int j = 0; j < d.length; ++j) {
                chirp[static_cast<std::size_t>(j)] = std::exp(-j / (0.2 * d.length)) * std::sin(2.0 * std::numbers::pi * cycles);
                cycles += scale * d.hz * (rise * j / d.length + 1.0) / 48000.0;
            }
            sum += measure::loopMatch(d.pan < 0.5 ? z.left : z.right, z, d.at, chirp);
        }
        return sum / 24.0;
    };
    const double drawn = match(0.6, 1.0);
    EXPECT_GT(drawn, 0.75);
    for (const auto& [rise, scale] : { std::pair { 0.5, 1.0 }, std::pair { 0.7, 1.0 }, std::pair { 0.6, 0.97 }, std::pair { 0.6, 1.03 } })
        EXPECT_GT(drawn, match(rise, scale)) << "a rise of " << rise << ", " << scale << " times the pitch";
}

// The fire's crackles, replayed: each draws its length n (30 to 329 samples), its level (u^2.5),
// its band (800 to 4800 Hz, Q 3), then n noise values (the first three a snap four times
// louder, the rest 0.3), its position and its pan. The crackles are added to the channels as
// they are, so the 20 loudest each show their own noise in the second difference of their
// louder channel where they were drawn, and nothing like it 400 and 800 samples away.
TEST(NoiseSources, FireCracklesWhereTheirDrawsPutThem)
{
    const char* id = "factory:noise/fire";
    const SampleZone& z = onlyZone(measure::renderedSource(id));
    const std::int64_t loop = z.loopEnd - z.loopStart;
    struct Crackle {
        double level = 0.0;
        std::vector<double> kick;   // the noise as the crackle's fade weighs it
        std::int64_t at = 0;
        double pan = 0.0;
    };
    Rng rng = dsp::detail::zoneRng(dsp::detail::baseSeed(id), 0, 0);
    std::vector<Crackle> crackles(125);
    for (Crackle& c : crackles) {
        const int n = static_cast<int>(300.0 * rng.uniform()) + 30;
        c.level = std::pow(rng.uniform(), 2.5);
        rng.next();   // the band
        for (int j = 0; j < n; ++j)
            c.kick.push_back((j < 3 ? 4.0 : 0.3) * (2.0 * rng.uniform() - 1.0) * std::exp(-j / (n / 4.0)));
        c.at = static_cast<std::int64_t>(rng.uniform() * static_cast<double>(loop));
        c.pan = rng.uniform();
    }
    std::partial_sort(crackles.begin(), crackles.begin() + 20, crackles.end(),
                      [](const Crackle& a, const Crackle& b) { return a.level > b.level; });
    for (int k = 0; k < 20; ++k) {
        const Crackle& c = crackles[static_cast<std::size_t>(k)];
        SCOPED_TRACE(c.at);
        const std::vector<float>& ch = c.pan < 0.5 ? z.left : z.right;
        auto follow = [&](std::int64_t lag) {
            double sum = 0.0;
            for (std::size_t j = 0; j < c.kick.size(); ++j) {
                const std::size_t n = measure::loopIndex(z, c.at + static_cast<std::int64_t>(j) + lag);
                sum += (double(ch[n]) - 2.0 * ch[n - 1] + ch[n - 2]) * c.kick[j];
            }
            return sum;
        };
        const double unrelated = std::sqrt((std::pow(follow(400), 2) + std::pow(follow(-400), 2) + std::pow(follow(800), 2)) / 3.0);
        EXPECT_GT(std::abs(follow(0)), 20.0 * unrelated) << "no crackle starts here";
    }
}

// ---- the draws ------------------------------------------------------------------------------------

// The draws of the crackles and drops a source makes before its noise: vinyl's 189 crackles
// each draw a position, a level, a pop chance and a length n (8 to 47), then n noise values
// and a pan; fire's 125 draw a length n (30 to 329), a level and a band, then n noise values, a
// position and a pan; rain's 2500 drops draw six values each.
std::int64_t vinylEventDraws(Rng rng)
{
    std::int64_t draws = 0;
    for (int e = 0; e < 189; ++e) {
        rng = measure::advanced(rng, 3);
        const auto n = static_cast<std::int64_t>(40.0 * rng.uniform()) + 8;
        rng = measure::advanced(rng, n + 1);
        draws += 5 + n;
    }
    return draws;
}

std::int64_t fireEventDraws(Rng rng)
{
    std::int64_t draws = 0;
    for (int e = 0; e < 125; ++e) {
        const auto n = static_cast<std::int64_t>(300.0 * rng.uniform()) + 30;
        rng = measure::advanced(rng, n + 4);
        draws += 5 + n;
    }
    return draws;
}

std::int64_t rainEventDraws(Rng) { return 2500 * 6; }

// Each channel is the noise of the next P draws of the zone's generator, through the channel's
// process: the left's after the events, the right's after the left's noise and the left's
// modulators (wind: a gust of 7 points and a whistle of 5; ocean: a swell of 6; fire: a flicker
// of 60). Every process passes the noise straight through at its first sample, so each channel
// follows its table at lag 0 and not a lag earlier (SourceMeasures.h, noiseFollow).
TEST(NoiseSources, EachChannelIsTheNoiseOfItsDraws)
{
    struct Case {
        const char* id;
        std::int64_t (*eventDraws)(Rng);   // null: none
        std::int64_t leftModulatorDraws;
    };
    const Case kCases[] = {
        { "factory:noise/white", nullptr, 0 },   { "factory:noise/pink", nullptr, 0 },
        { "factory:noise/brown", nullptr, 0 },   { "factory:noise/vinyl", vinylEventDraws, 0 },
        { "factory:noise/wind", nullptr, 12 },   { "factory:noise/ocean", nullptr, 6 },
        { "factory:noise/rain", rainEventDraws, 0 }, { "factory:noise/fire", fireEventDraws, 60 },
        { "factory:noise/tape_hiss", nullptr, 0 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        const SampleZone& z = onlyZone(measure::renderedSource(c.id));
        const std::int64_t period = z.loopEnd - z.loopStart;
        const Rng rng = dsp::detail::zoneRng(dsp::detail::baseSeed(c.id), 0, 0);
        const std::int64_t left = c.eventDraws != nullptr ? c.eventDraws(rng) : 0;
        const std::int64_t right = left + period + c.leftModulatorDraws;
        for (const auto& [channel, skip] : { std::pair { &z.left, left }, std::pair { &z.right, right } }) {
            SCOPED_TRACE(skip);
            const measure::NoiseFollow f =
                measure::noiseFollow(*channel, measure::drawnNoise(rng, skip, period), z.loopStart, period);
            EXPECT_GT(f.zeroScore(), 10.0) << "the channel is not this noise";
            EXPECT_LT(f.minusOneScore(), 4.0) << "the channel is this noise a draw later";
        }
    }
}

} // namespace
} // namespace orrery::test::factory
