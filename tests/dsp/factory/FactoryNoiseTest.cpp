// The Noise sources: the source contract over all nine, their loop layouts, and measurements of
// what they are meant to sound like (spectral tilts, the ocean's staggered waves). Pink noise
// plays in the instrument.
#include "dsp/Fft.h"
#include "tests/dsp/factory/harness/ProcessorPlayback.h"
#include "tests/dsp/factory/harness/SourceContract.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace orrery::test::factory {
namespace {

using dsp::SampleZone;
using dsp::SoundSource;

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

} // namespace
} // namespace orrery::test::factory
