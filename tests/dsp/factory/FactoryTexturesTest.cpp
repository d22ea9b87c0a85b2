// The Textures sources: the source contract over all twelve, their loop layouts and loop-locked
// tuning, and measurements of what they are meant to sound like (resonator and partial ratios,
// the choir's vowel morph, the deep drone's beating). The spectral choir plays in the instrument.
#include "dsp/Fft.h"
#include "dsp/factory/kit/KitMath.h"
#include "tests/dsp/factory/StereoChecks.h"
#include "tests/dsp/factory/harness/ProcessorPlayback.h"
#include "tests/dsp/factory/harness/SourceContract.h"
#include "tests/dsp/factory/kit/KitTestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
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
    { .id = "factory:textures/spectral_choir", .hash = 0x0105452bedf9e2b1ull },
    { .id = "factory:textures/singing_wires", .partialRatio = 2.0,
      .why = "the gusts swell and fade the wires, spreading the fundamental by about a hertz (tens of cents at the "
             "lowest root); the octave, where the first and third wires meet, stands clear",
      .hash = 0xe18079c2290fe36bull },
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
// 1.5 dB. (Placed by level at random, its zones leaned by up to 6.5 dB toward wherever their two
// or three loudest harmonics sat.)
TEST(TextureSources, SpectralChoirNeitherLeansNorCancels)
{
    expectStereoWithin("factory:textures/spectral_choir",
                       { .maxBalanceDb = 1.0, .minCorrelation = 0.3, .maxCorrelation = 0.98, .maxMonoLossDb = 1.5 });
}

// One wind blows through both channels of the singing wires, one rumble of air through both of
// the metallic drone: every zone's channels within 2 dB of each other and correlated, yet still
// two channels. (Each channel's own gusts left a zone of the wires 12.8 dB to the left, the
// drone's own swells one of its zones 4.1 dB; their own turbulence alone left correlations
// scattered either side of zero.)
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

} // namespace
} // namespace orrery::test::factory
