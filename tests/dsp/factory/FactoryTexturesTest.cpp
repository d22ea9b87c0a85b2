// The Textures sources: the source contract over all twelve, their loop layouts and loop-locked
// tuning, measurements of what they are meant to sound like (resonator and partial ratios, the
// choir's vowel morph, the deep drone's beating, the crystal dust's harmonics, and bubbles,
// breath grains and ice groans where their draws put them), and the draws each renderer makes.
// The spectral choir plays in the instrument.
#include "dsp/Fft.h"
#include "dsp/factory/kit/Biquad.h"
#include "dsp/factory/kit/KitMath.h"
#include "dsp/factory/textures/TextureRenderers.h"
#include "tests/dsp/factory/SourceMeasures.h"
#include "tests/dsp/factory/StereoChecks.h"
#include "tests/dsp/factory/harness/ProcessorPlayback.h"
#include "tests/dsp/factory/harness/SourceContract.h"
#include "tests/dsp/factory/kit/KitTestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>
#include <vector>

namespace orrery::test::factory {
namespace {

using dsp::SampleZone;
using dsp::SoundSource;
namespace kit = dsp::detail;

const SourceCase kTexturesSources[] = {
    { .id = "factory:textures/tonal_sand", .hash = 0xbf0a92b3976f070full },
    { .id = "factory:textures/glass_shimmer", .partialRatio = 2.0,
      .why = "glassy partials from the octave up: nothing sounds at the root itself", .hash = 0x59181215af98b3fbull },
    { .id = "factory:textures/rain_on_metal", .pitch = PitchCheck::strongestPartial, .toleranceCents = 20.0,
      .why = "a metal: its lowest mode is a resonance over a hertz wide (18 cents at the lowest root), rung by random "
             "drops, so its strongest line falls anywhere within it",
      .hash = 0x04dbbd888f3bbcbdull },
    { .id = "factory:textures/metallic_drone", .pitch = PitchCheck::skip,
      .why = "a metal whose swell spreads every mode over a hertz or two (up to a semitone at the lowest root) and "
             "whose second mode may ring strongest; TextureSources.ResonancesSitAtTheirRatios measures its modes",
      .hash = 0x8855f5499bc9c466ull },
    { .id = "factory:textures/crystal_dust", .hash = 0xcd8b8f576ac7f122ull },
    { .id = "factory:textures/bubbles", .pitch = PitchCheck::skip, .why = "unpitched", .hash = 0x16ccb993ff1455b3ull },
    { .id = "factory:textures/wind_chimes", .pitch = PitchCheck::skip,
      .why = "random strikes on six pentatonic degrees: a zone may strike its root rarely; "
             "TextureSources.WindChimesRingOnThePentatonicScale measures the degrees",
      .hash = 0xeb1a869f6a7b17ccull },
    { .id = "factory:textures/granular_breath", .pitch = PitchCheck::skip, .why = "unpitched",
      .hash = 0x304e697d6643f651ull },
    { .id = "factory:textures/ice_field", .pitch = PitchCheck::skip, .why = "unpitched",
      .hash = 0xcd3768ce66367501ull },
    { .id = "factory:textures/spectral_choir", .hash = 0x75c2b6b522477b24ull },
    { .id = "factory:textures/singing_wires", .partialRatio = 2.0,
      .why = "the gusts swell and fade the wires, spreading the fundamental over about two hertz whose random "
             "line powers pull its centre up to 10 cents either way at the lowest root (a standard deviation of "
             "3 cents over seeds); the octave, where the first and third wires meet, reads within 3 cents",
      .hash = 0x424a142d8aa51e05ull },
    { .id = "factory:textures/deep_space", .toleranceCents = 8.0,
      .why = "a second sub voice 1/3 Hz above the root beats with it; their centre lies up to 7 cents above "
             "the root at the lowest zone",
      .hash = 0x60a009cef8c175daull },
};

INSTANTIATE_TEST_SUITE_P(Textures, FactorySource, testing::ValuesIn(kTexturesSources), sourceCaseName);

TEST(TexturesInTheInstrument, SpectralChoirPlaysThroughAProcessor)
{
    expectPlaysInProcessor("factory:textures/spectral_choir");
}

TEST(TextureSources, LoopLayoutsAndLoopLockedTuning)
{
    struct Case {
        const char* id;
        std::int64_t start, length;
    };
    const Case kCases[] = {
        { "factory:textures/tonal_sand", 48000, 192000 },     { "factory:textures/glass_shimmer", 28800, 240000 },
        { "factory:textures/rain_on_metal", 72000, 240000 },  { "factory:textures/metallic_drone", 72000, 288000 },
        { "factory:textures/crystal_dust", 24000, 240000 },   { "factory:textures/bubbles", 14400, 192000 },
        { "factory:textures/wind_chimes", 24000, 384000 },    { "factory:textures/granular_breath", 19200, 192000 },
        { "factory:textures/ice_field", 19200, 288000 },      { "factory:textures/spectral_choir", 48000, 288000 },
        { "factory:textures/singing_wires", 72000, 288000 },  { "factory:textures/deep_space", 48000, 288000 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        const SoundSource s = renderFactorySource(c.id, 5);
        ASSERT_FALSE(s.zones.empty());
        for (const SampleZone& z : s.zones) {
            SCOPED_TRACE(z.rootNote);
            EXPECT_TRUE(z.loop);
            EXPECT_EQ(z.loopStart, c.start);
            EXPECT_EQ(z.loopEnd, c.start + c.length);
            EXPECT_EQ(z.left.size(), static_cast<std::size_t>(c.start + c.length + 9600));
            EXPECT_EQ(z.right.size(), z.left.size());
            if (!s.pitched) {
                EXPECT_EQ(z.fineCents, 0.0f);
                continue;
            }
            // The zone sounds where a whole number of cycles fits the loop, and says so.
            const double played = kit::noteHz(z.rootNote + z.fineCents / 100.0);
            const double cycles = played * static_cast<double>(c.length) / 48000.0;
            EXPECT_NEAR(cycles, std::round(cycles), 1e-3);
            EXPECT_LT(std::abs(z.fineCents), 3.0f);
        }
    }
}

// The zone of a source at a root.
SampleZone zoneAt(const char* id, int root)
{
    SoundSource s = renderFactorySource(id, 5);
    for (SampleZone& z : s.zones)
        if (z.rootNote == root)
            return std::move(z);
    ADD_FAILURE() << "no zone at " << root;
    return {};
}

// The mean power spectrum of a zone's loop (both channels summed): Hann-windowed 65536-point
// segments, half overlapping, 0.73 Hz apart.
class LoopSpectrum {
public:
    explicit LoopSpectrum(const SampleZone& z)
    {
        const kit::FFT* fft = kit::FFT::get(kN);
        power.assign(kN / 2, 0.0);
        std::vector<std::complex<double>> bins(kN);
        for (std::int64_t from = z.loopStart; from + kN <= z.loopEnd; from += kN / 2) {
            for (int i = 0; i < kN; ++i) {
                const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kN);
                const auto k = static_cast<std::size_t>(from + i);
                bins[static_cast<std::size_t>(i)] = w * (double(z.left[k]) + z.right[k]);
            }
            fft->transform(bins.data(), false);
            for (std::size_t k = 0; k < power.size(); ++k)
                power[k] += std::norm(bins[k]);
        }
    }

    // The power-weighted centre of the spectrum within 30 cents of hz, in cents off hz.
    double centreCents(double hz) const
    {
        double sum = 0.0, weighted = 0.0;
        for (std::size_t k = binOf(hz, -30.0); k <= binOf(hz, 30.0); ++k) {
            sum += power[k];
            weighted += power[k] * static_cast<double>(k) * kBinHz;
        }
        return 1200.0 * std::log2(weighted / sum / hz);
    }

    // The largest bin within 30 cents of hz, and the mean of the five bins around a frequency,
    // in dB.
    double peakDb(double hz) const
    {
        double best = 0.0;
        for (std::size_t k = binOf(hz, -30.0); k <= binOf(hz, 30.0); ++k)
            best = std::max(best, power[k]);
        return 10.0 * std::log10(best + 1e-300);
    }
    double levelDb(double hz) const
    {
        const std::size_t k = binOf(hz, 0.0);
        double sum = 0.0;
        for (std::size_t j = k - 2; j <= k + 2; ++j)
            sum += power[j];
        return 10.0 * std::log10(sum / 5.0 + 1e-300);
    }

    // The frequencies of the n largest local maxima between loHz and hiHz.
    std::vector<double> strongestPeaks(double loHz, double hiHz, std::size_t n) const
    {
        std::vector<std::pair<double, double>> peaks;
        for (std::size_t k = binOf(loHz, 0.0); k <= binOf(hiHz, 0.0); ++k)
            if (power[k] > power[k - 1] && power[k] >= power[k + 1])
                peaks.emplace_back(power[k], static_cast<double>(k) * kBinHz);
        std::sort(peaks.rbegin(), peaks.rend());
        std::vector<double> hz;
        for (std::size_t i = 0; i < n && i < peaks.size(); ++i)
            hz.push_back(peaks[i].second);
        return hz;
    }

private:
    static constexpr int kN = 65536;
    static constexpr double kBinHz = 48000.0 / kN;
    static std::size_t binOf(double hz, double cents)
    {
        return static_cast<std::size_t>(std::lround(hz * std::exp2(cents / 1200.0) / kBinHz));
    }
    std::vector<double> power;
};

TEST(TextureSources, ResonancesSitAtTheirRatios)
{
    // Each listed partial stands at least 12 dB above the spectrum a semitone to either side, and
    // the spectrum within 30 cents of it centres on its ratio to the zone's pitch. Tolerances:
    // the sand's band-passes are 1/90 of their frequency wide and rung by random grains; the
    // rain's right pass is tuned 5.2 cents sharp of its left; the drone's passes 1.7 cents flat
    // and sharp, the wires' right pass 1.4 cents sharp; the glass partials are exact lines.
    struct Case {
        const char* id;
        std::vector<int> roots;
        std::vector<double> ratios;
        double toleranceCents;
    };
    const Case kCases[] = {
        { "factory:textures/tonal_sand", { 48, 72 }, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }, 8.0 },
        { "factory:textures/rain_on_metal", { 48, 72 }, { 1.0, 1.47, 2.09, 2.56, 3.37, 4.2, 5.1 }, 8.0 },
        { "factory:textures/metallic_drone", { 36, 60 }, { 1.0, 1.58, 2.31, 2.98, 3.62, 4.47, 5.9, 7.2 }, 5.0 },
        { "factory:textures/singing_wires", { 48, 72 }, { 1.0, 1.5, 2.0, 3.0 }, 5.0 },
        { "factory:textures/glass_shimmer", { 48, 84 }, { 2, 3, 4, 5, 6, 8, 10, 12, 2.76, 5.4 }, 1.0 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        const SoundSource s = renderFactorySource(c.id, 5);
        for (const SampleZone& z : s.zones) {
            if (std::find(c.roots.begin(), c.roots.end(), z.rootNote) == c.roots.end())
                continue;
            SCOPED_TRACE(z.rootNote);
            const LoopSpectrum spectrum(z);
            const double hz = kit::noteHz(z.rootNote + z.fineCents / 100.0);
            for (double r : c.ratios) {
                SCOPED_TRACE(r);
                const double f = hz * r;
                const double peak = spectrum.peakDb(f);
                EXPECT_GT(peak, spectrum.levelDb(f * std::exp2(-1.0 / 12.0)) + 12.0);
                EXPECT_GT(peak, spectrum.levelDb(f * std::exp2(1.0 / 12.0)) + 12.0);
                EXPECT_NEAR(spectrum.centreCents(f), 0.0, c.toleranceCents);
            }
        }
    }
}

TEST(TextureSources, WindChimesRingOnThePentatonicScale)
{
    // Between the root and its octave only the chimes' fundamentals sound (their other partials
    // lie at 2.76 and 5.4 times): every strong line there is a degree of the major pentatonic.
    const SoundSource s = renderFactorySource("factory:textures/wind_chimes", 5);
    ASSERT_EQ(s.zones.size(), 4u);
    for (const SampleZone& z : s.zones) {
        SCOPED_TRACE(z.rootNote);
        const LoopSpectrum spectrum(z);
        const double hz = kit::noteHz(z.rootNote + z.fineCents / 100.0);
        const std::vector<double> peaks = spectrum.strongestPeaks(0.95 * hz, 2.05 * hz, 4);
        ASSERT_EQ(peaks.size(), 4u);
        for (double p : peaks) {
            const double semitones = 12.0 * std::log2(p / hz);
            const double degree = std::round(semitones);
            EXPECT_NEAR(semitones, degree, 0.1) << p << " Hz";
            const int d = static_cast<int>(degree);
            EXPECT_TRUE(d == 0 || d == 2 || d == 4 || d == 7 || d == 9 || d == 12) << d << " semitones";
        }
    }
}

TEST(TextureSources, SpectralChoirMorphsFromAToE)
{
    // At root 48 the 6th harmonic (785 Hz) sits on the first formant of "a" and the 3rd (392 Hz)
    // on that of "e". The morph stands at "a" where the sample index is a multiple of the loop
    // (288000) and at "e" half-way between (144000).
    const SampleZone z = zoneAt("factory:textures/spectral_choir", 48);
    std::vector<double> mono(z.left.size());
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = double(z.left[i]) + z.right[i];
    const double f0 = kit::noteHz(48 + z.fineCents / 100.0);
    auto harmonicLevel = [&](std::size_t centre, int h) {
        return std::abs(kit::kittest::toneAt(mono, centre - 4800, centre + 4800, f0 * h));
    };
    const double a3 = harmonicLevel(288000, 3), a6 = harmonicLevel(288000, 6);
    const double e3 = harmonicLevel(144000, 3), e6 = harmonicLevel(144000, 6);
    EXPECT_GT(a6, 2.0 * a3) << "vowel a: the first formant near 800 Hz";
    EXPECT_GT(e3, 2.0 * e6) << "vowel e: the first formant near 400 Hz";
}

// The spectral choir places each harmonic by time, not by level: every zone's channels within
// 1 dB of each other, correlated but still two channels, and their mono sum losing at most
// 1.5 dB. (Placed by level at random, a zone leans toward wherever its two or three loudest
// harmonics sit.)
TEST(TextureSources, SpectralChoirNeitherLeansNorCancels)
{
    expectStereoWithin("factory:textures/spectral_choir",
                       { .maxBalanceDb = 1.0, .minCorrelation = 0.3, .maxCorrelation = 0.98, .maxMonoLossDb = 1.5 });
}

// One wind blows through both channels of the singing wires, one rumble of air through both of
// the metallic drone: every zone's channels within 2 dB of each other and correlated, yet still
// two channels. (Gusts and swells of each channel's own leave a zone louder on one side by however
// far they happen to part; turbulence of each channel's own alone leaves the channels as likely
// to turn against each other as not.)
TEST(TextureSources, ResonatorTexturesShareTheirAirAndStayCentred)
{
    for (const char* id : { "factory:textures/singing_wires", "factory:textures/metallic_drone" })
        expectStereoWithin(id, { .maxBalanceDb = 2.0, .minCorrelation = 0.05, .maxCorrelation = 0.8 });
}

TEST(TextureSources, DeepSpaceBeatsTwiceAPerLoop)
{
    // Voice 1 at the zone's pitch and voice 2 exactly 1/3 Hz above it, at 0.8 of its level and
    // mirrored in the stereo field: over the 6 s loop both are whole-cycle lines.
    const SampleZone z = zoneAt("factory:textures/deep_space", 48);
    std::vector<double> mono(z.left.size());
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = double(z.left[i]) + z.right[i];
    const double f0 = kit::noteHz(48 + z.fineCents / 100.0);
    const auto from = static_cast<std::size_t>(z.loopStart), to = static_cast<std::size_t>(z.loopEnd);
    const double one = std::abs(kit::kittest::toneAt(mono, from, to, f0));
    const double two = std::abs(kit::kittest::toneAt(mono, from, to, f0 + 1.0 / 3.0));
    const double between = std::abs(kit::kittest::toneAt(mono, from, to, f0 + 1.0 / 6.0));
    EXPECT_NEAR(two / one, 0.8, 0.05);
    EXPECT_LT(between, 0.05 * one);
}

TEST(TextureSources, CrystalDustSparklesOnItsHarmonics)
{
    // Every ping sounds one of harmonics 8, 10, 12, 15, 16, 18, 20 and 24 (the last two only
    // where they stay below 20160 Hz): the strongest lines above the 7th harmonic are those.
    const SoundSource& s = measure::renderedSource("factory:textures/crystal_dust");
    ASSERT_EQ(s.zones.size(), 4u);
    for (const SampleZone& z : s.zones) {
        SCOPED_TRACE(z.rootNote);
        const LoopSpectrum spectrum(z);
        const double hz = kit::noteHz(z.rootNote + z.fineCents / 100.0);
        const std::vector<double> peaks = spectrum.strongestPeaks(7.5 * hz, std::min(24.5 * hz, 20160.0), 6);
        ASSERT_EQ(peaks.size(), 6u);
        for (double p : peaks) {
            const double h = p / hz;
            EXPECT_NEAR(h, std::round(h), 0.01 * h) << p << " Hz";
            const int n = static_cast<int>(std::round(h));
            EXPECT_TRUE(n == 8 || n == 10 || n == 12 || n == 15 || n == 16 || n == 18 || n == 20 || n == 24)
                << "harmonic " << n;
        }
    }
}

// The bubbles, replayed from the zone's generator: each draws its pitch f (350 to 2450 Hz), its
// decay D (30 to 80 ms to -60 dB), its level, its glide g (8 to 18), its position and its
// angle, and rings as a sine ping whose pitch rises as f (1 + g t). The 12 loudest, each in its
// louder channel, match that ping where they were drawn, better than with a glide 20 % less or
// more, or a pitch 3 % off.
TEST(TextureSources, BubblesRiseWhereAndAsTheirDrawsSay)
{
    const char* id = "factory:textures/bubbles";
    const SampleZone& z = measure::renderedSource(id).zones.front();
    const std::int64_t loop = z.loopEnd - z.loopStart;
    struct Bubble {
        double hz, decay, level, glide;
        std::int64_t at;
        double angle;
    };
    kit::Rng rng = kit::zoneRng(kit::baseSeed(id), 0, 0);
    std::vector<Bubble> bubbles(60);
    for (Bubble& b : bubbles) {
        b.hz = 350.0 * std::pow(7.0, rng.uniform());
        b.decay = (0.03 + 0.05 * rng.uniform()) * 48000.0;
        b.level = 0.3 + 0.7 * rng.uniform();
        b.glide = 8.0 + 10.0 * rng.uniform();
        b.at = static_cast<std::int64_t>(rng.uniform() * static_cast<double>(loop));
        b.angle = rng.uniform() * std::numbers::pi / 2.0;
    }
    std::partial_sort(bubbles.begin(), bubbles.begin() + 12, bubbles.end(),
                      [](const Bubble& a, const Bubble& b) { return a.level > b.level; });
    auto match = [&](double glideScale, double pitchScale) {
        double sum = 0.0;
        for (int k = 0; k < 12; ++k) {
            const Bubble& b = bubbles[static_cast<std::size_t>(k)];
            const double fall = std::exp(-6.907755 / b.decay);
            std::vector<double> ping(static_cast<std::size_t>(1.2 * b.decay) + 1);
            double envelope = 1.0, rise = 1.0, cycles = 0.0;
            for (std::size_t j = 0; j < ping.size(); ++j) {
                ping[j] = envelope * (1.0 - rise) * std::sin(2.0 * std::numbers::pi * cycles);
                envelope *= fall;
                rise *= 0.9793821813312401;   // a 48-sample attack
                cycles += pitchScale * b.hz * (1.0 + glideScale * b.glide * static_cast<double>(j) / 48000.0) / 48000.0;
            }
            sum += measure::loopMatch(b.angle < std::numbers::pi / 4.0 ? z.left : z.right, z, b.at, ping);
        }
        return sum / 12.0;
    };
    const double drawn = match(1.0, 1.0);
    EXPECT_GT(drawn, 0.7);
    for (const auto& [glide, pitch] : { std::pair { 0.8, 1.0 }, std::pair { 1.2, 1.0 }, std::pair { 1.0, 0.97 }, std::pair { 1.0, 1.03 } })
        EXPECT_GT(drawn, match(glide, pitch)) << glide << " times the glide, " << pitch << " times the pitch";
}

// The granular breath's 120 grains, replayed: each draws its length (60 to 260 ms), its vowel,
// its formant scale, one noise value per sample, its position, its angle and its level. Through
// its vowel's five band-passes each grain passes its own noise straight through at every
// sample, under a sin^2 window, so the ten loudest show their noise in both channels where
// drawn, left against right as the cosine against the sine of their angle.
TEST(TextureSources, GranularBreathGrainsSitWhereTheirDrawsPlaceThem)
{
    const char* id = "factory:textures/granular_breath";
    const SampleZone& z = measure::renderedSource(id).zones.front();
    const std::int64_t loop = z.loopEnd - z.loopStart;
    struct Grain {
        std::vector<float> noise;
        std::int64_t at = 0;
        double angle = 0.0, level = 0.0;
    };
    kit::Rng rng = kit::zoneRng(kit::baseSeed(id), 0, 0);
    std::vector<Grain> grains(120);
    for (Grain& g : grains) {
        const std::int64_t length = kit::nearest((0.06 + 0.2 * rng.uniform()) * 48000.0);
        rng = measure::advanced(rng, 2);   // the vowel and its scale
        g.noise = measure::drawnNoise(rng, 0, length);
        rng = measure::advanced(rng, length);
        g.at = static_cast<std::int64_t>(rng.uniform() * static_cast<double>(loop));
        g.angle = rng.uniform() * std::numbers::pi / 2.0;
        g.level = 0.4 + 0.6 * rng.uniform();
    }
    std::partial_sort(grains.begin(), grains.begin() + 10, grains.end(),
                      [](const Grain& a, const Grain& b) { return a.level > b.level; });
    for (int k = 0; k < 10; ++k) {
        const Grain& g = grains[static_cast<std::size_t>(k)];
        SCOPED_TRACE(g.at);
        const auto length = static_cast<std::int64_t>(g.noise.size());
        auto follow = [&](const std::vector<float>& ch, std::int64_t lag) {
            double sum = 0.0;
            for (std::int64_t j = 0; j < length; ++j) {
                const std::size_t i = measure::loopIndex(z, g.at + j + lag);
                const double window = std::sin(std::numbers::pi * static_cast<double>(j) / static_cast<double>(length));
                sum += (double(ch[i]) - 2.0 * ch[i - 1] + ch[i - 2]) * g.noise[static_cast<std::size_t>(j)] * window * window;
            }
            return sum;
        };
        auto both = [&](std::int64_t lag) { return std::hypot(follow(z.left, lag), follow(z.right, lag)); };
        const double left = follow(z.left, 0), right = follow(z.right, 0);
        const double unrelated = std::sqrt((std::pow(both(500), 2) + std::pow(both(-500), 2) + std::pow(both(1000), 2)) / 3.0);
        EXPECT_GT(std::hypot(left, right), 5.0 * unrelated) << "no grain here";
        EXPECT_LT(both(-1), 0.2 * std::hypot(left, right)) << "the grain starts a sample earlier";
        EXPECT_NEAR(std::atan2(right, left), g.angle, 0.04);
    }
}

// The ice field's two groans, replayed after its 30 cracks (six draws each): each draws its
// centre (90 to 150 Hz), 1.2 s of noise through a band-pass of Q 3 there under a half-sine, and
// its position, and sounds in both channels alike. Below 250 Hz, where the cracks have all but
// fallen silent, each channel matches the groan where drawn (through the zone's own 30 Hz
// high-pass), better than a groan 10 % higher or lower.
TEST(TextureSources, IceFieldGroansRumbleInBothChannelsWhereDrawn)
{
    const char* id = "factory:textures/ice_field";
    const SampleZone& z = measure::renderedSource(id).zones.front();
    const std::int64_t loop = z.loopEnd - z.loopStart;
    constexpr int kGroan = 57600;
    const std::vector<double> left = measure::lowPassed(measure::samplesOf(z.left), 250.0);
    const std::vector<double> right = measure::lowPassed(measure::samplesOf(z.right), 250.0);
    kit::Rng rng = measure::advanced(kit::zoneRng(kit::baseSeed(id), 0, 0), 30 * 6);
    for (int g = 0; g < 2; ++g) {
        SCOPED_TRACE(g);
        const double centre = 90.0 + 60.0 * rng.uniform();
        const std::vector<float> noise = measure::drawnNoise(rng, 0, kGroan);
        rng = measure::advanced(rng, kGroan);
        const auto at = static_cast<std::int64_t>(rng.uniform() * static_cast<double>(loop));
        auto match = [&](const std::vector<double>& ch, double scale) {
            kit::Biquad band = kit::Biquad::bandPass(centre * scale, 3.0);
            kit::Biquad zoneHighPass = kit::Biquad::highPass(30.0, 0.7);
            std::vector<double> groan(kGroan);
            for (int j = 0; j < kGroan; ++j)
                groan[static_cast<std::size_t>(j)] =
                    zoneHighPass.process(std::sin(std::numbers::pi * j / kGroan) * band.process(noise[static_cast<std::size_t>(j)]));
            groan = measure::lowPassed(groan, 250.0);
            return measure::loopMatch(ch, z, at, groan);
        };
        for (const std::vector<double>* ch : { &left, &right }) {
            const double drawn = match(*ch, 1.0);
            EXPECT_GT(drawn, 0.9);
            EXPECT_GT(drawn, match(*ch, 1.1));
            EXPECT_GT(drawn, match(*ch, 0.9));
        }
    }
}

// ---- the draws ------------------------------------------------------------------------------------

using kit::Rng;

// The draws each renderer makes for one zone, from the rules of its design. Where a draw decides
// whether more follow (a grain of sand, a ping too high to sound, a grain's length, a partial's
// number of drift points), the same draws are made here to count them.
std::int64_t sandDraws(Rng rng, int)
{
    std::int64_t draws = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 192000; ++i, ++draws)
            if (rng.uniform() < 0.06) {   // a grain: its sign and its level
                rng = measure::advanced(rng, 2);
                draws += 2;
            }
    return draws;
}

std::int64_t crystalDraws(Rng rng, int root)
{
    const double loopHz = kit::snapToLoop(kit::noteHz(root), 240000);
    const int kHarmonics[] = { 8, 10, 12, 15, 16, 20, 24, 18 };
    std::int64_t draws = 0;
    for (int e = 0; e < 60; ++e) {
        const int h = kHarmonics[static_cast<int>(8.0 * rng.uniform()) % 8];
        const int more = loopHz * h > 20160.0 ? 0 : 4;   // decay, level, position, pan
        rng = measure::advanced(rng, more);
        draws += 1 + more;
    }
    return draws;
}

std::int64_t breathDraws(Rng rng, int)
{
    std::int64_t draws = 0;
    for (int e = 0; e < 120; ++e) {
        const std::int64_t length = kit::nearest((0.06 + 0.2 * rng.uniform()) * 48000.0);
        rng = measure::advanced(rng, length + 5);   // vowel, scale, the grain's noise, position, pan, level
        draws += length + 6;
    }
    return draws;
}

std::int64_t shimmerDraws(Rng rng, int root)
{
    const double loopHz = kit::snapToLoop(kit::noteHz(root), 240000);
    std::int64_t draws = 0;
    for (double r : { 2.0, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0, 12.0, 2.76, 5.4 }) {
        if (kit::snapToLoop(loopHz * r, 240000) > 20160.0)
            continue;
        const int points = static_cast<int>(8.0 * rng.uniform()) + 6;
        rng = measure::advanced(rng, points + 2);   // the drift, the pan, the phase
        draws += points + 3;
    }
    return draws;
}

std::int64_t choirDraws(Rng, int)
{
    std::int64_t draws = 0;
    for (int slot = 0; slot < 25; ++slot)
        draws += 2 + (slot % 4) + 5;   // phase, pan, drift points
    return draws;
}

TEST(TextureRenderers, EachDrawsItsNumberOfValues)
{
    struct Case {
        const char* name;
        void (*render)(SampleZone&, int, Rng&);
        int root;
        std::int64_t (*draws)(Rng, int);
    };
    namespace tx = kit::textures;
    const Case kCases[] = {
        { "tonalSand", tx::tonalSand, 48, sandDraws },
        // 200 drops per pass: a position, a level and 24 noise values each.
        { "rainOnMetal", tx::rainOnMetal, 48, [](Rng, int) -> std::int64_t { return 2 * 200 * 26; } },
        // One body of air drives both channels: the left pass draws its loop of noise and then the
        // shared swell (5 points; the wires' gusts 7), the right pass only its own loop of noise,
        // so the swell is drawn once. A swell drawn by each pass again takes 5 (or 7) more.
        { "metallicDrone", tx::metallicDrone, 48, [](Rng, int) -> std::int64_t { return 288000 + 5 + 288000; } },
        { "singingWires", tx::singingWires, 48, [](Rng, int) -> std::int64_t { return 288000 + 7 + 288000; } },
        // At root 84 harmonics 20 and 24 are too high: those pings take their first draw only.
        { "crystalDust", tx::crystalDust, 84, crystalDraws },
        { "crystalDust", tx::crystalDust, 48, crystalDraws },
        // 60 bubbles of six draws, 20 chimes of three.
        { "bubbles", tx::bubbles, 60, [](Rng, int) -> std::int64_t { return 60 * 6; } },
        { "windChimes", tx::windChimes, 48, [](Rng, int) -> std::int64_t { return 20 * 3; } },
        { "granularBreath", tx::granularBreath, 60, breathDraws },
        // 30 cracks of six draws, two groans of a centre, 57600 noise values and a position.
        { "iceField", tx::iceField, 60, [](Rng, int) -> std::int64_t { return 30 * 6 + 2 * (57600 + 2); } },
        { "glassShimmer", tx::glassShimmer, 84, shimmerDraws },
        { "spectralChoir", tx::spectralChoir, 48, choirDraws },
        // Two loops of noise and a drift of 4 points.
        { "deepSpace", tx::deepSpace, 48, [](Rng, int) -> std::int64_t { return 2 * 288000 + 4; } },
    };
    const std::uint32_t seed = 0x6a09e667u;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.name << " at " << c.root);
        SampleZone z;
        z.rootNote = c.root;
        Rng rng(seed);
        c.render(z, c.root, rng);
        EXPECT_EQ(rng.state, measure::advanced(Rng(seed), c.draws(Rng(seed), c.root)).state);
    }
}

} // namespace
} // namespace orrery::test::factory
