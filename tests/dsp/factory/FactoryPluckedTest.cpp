// The Plucked sources: the source contract over all sixteen, what the string model is asked to
// sound like (decay times, velocity layers, the pizzicato ensemble, sympathetic strings, the
// koto's pitch flare), its draw order, and one source played in the instrument.
#include "dsp/Fft.h"
#include "dsp/factory/plucked/PluckedString.h"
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
#include <string>

namespace orrery::test::factory {
namespace {

using dsp::SampleZone;
using dsp::SoundSource;
using namespace dsp::detail;
namespace kt = dsp::detail::kittest;

const SourceCase kPluckedSources[] = {
    { .id = "factory:plucked/nylon", .hash = 0x281e0c244ffca5a4ull },
    { .id = "factory:plucked/steel", .hash = 0x3c9b13976feb9344ull },
    { .id = "factory:plucked/harp", .hash = 0x2f016a8e1669a4c0ull },
    { .id = "factory:plucked/koto", .hash = 0xd85c46fcf48e865aull },
    { .id = "factory:plucked/sitar", .hash = 0xdd9c74194bdc67daull },
    { .id = "factory:plucked/lyre_harp", .hash = 0x1764dc3cc2b405c8ull },
    { .id = "factory:plucked/pizzicato", .toleranceCents = 9.0,
      .why = "three players, each up to 6 cents off the note by design: the spectral peak of their unresolved "
             "lines follows the louder ones and can fall a little outside them (-8.0 cents at root 56)",
      .hash = 0x7b6a34c57fad2e32ull },
    { .id = "factory:plucked/nyckelharpa", .hash = 0xfed959dd52096aeeull },
    { .id = "factory:plucked/banjo", .hash = 0x7148d26a1934adf8ull },
    { .id = "factory:plucked/dulcimer", .hash = 0x8c63e2982b07197dull },
    { .id = "factory:plucked/oud", .hash = 0x2b0d140d6c738ff2ull },
    { .id = "factory:plucked/muted_guitar", .pitch = PitchCheck::skip,
      .why = "a 0.35 s decay smears the low fundamentals wider than the check's 50-cent band; MutedGuitarSoundsAtItsRoot measures it by phase instead",
      .hash = 0xa6d5aea5893d7cc3ull },
    { .id = "factory:plucked/mandolin", .toleranceCents = 8.0,
      .why = "two courses 6 cents apart merge into one spectral peak, which lands on either",
      .hash = 0x7c3f8ff6692a8c43ull },
    { .id = "factory:plucked/clean_electric", .hash = 0x0a5811edb6c3f2e0ull },
    { .id = "factory:plucked/finger_bass", .hash = 0x7e6456410392ec3cull },
    { .id = "factory:plucked/zither", .hash = 0xd4eb867bcdad400cull },
};

INSTANTIATE_TEST_SUITE_P(Plucked, FactorySource, testing::ValuesIn(kPluckedSources), sourceCaseName);

TEST(PluckedInTheInstrument, NylonGuitarPlaysThroughAProcessor)
{
    expectPlaysInProcessor("factory:plucked/nylon");
}

// ---- measurements -------------------------------------------------------------------------------

std::vector<double> channelOf(const SampleZone& z, bool right = false)
{
    const std::vector<float>& c = right ? z.right : z.left;
    return { c.begin(), c.end() };
}

const SampleZone& zoneAt(const SoundSource& s, int root, int loVel = 0)
{
    for (const SampleZone& z : s.zones)
        if (z.rootNote == root && z.loVel == loVel)
            return z;
    ADD_FAILURE() << "no zone at root " << root;
    return s.zones.front();
}

// The amplitude of the tone at hz in a Hann window of `window` samples from `from`.
double windowedLevel(const std::vector<double>& x, std::size_t from, std::size_t window, double hz)
{
    std::complex<double> bin;
    for (std::size_t i = 0; i < window; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(window));
        const std::size_t n = from + i;
        bin += w * x[n] * std::polar(1.0, -2.0 * std::numbers::pi * hz * static_cast<double>(n) / kt::kRate);
    }
    return std::abs(bin);
}

// The share of the energy of the zone's first 16384 samples (Hann window) above `harmonic`
// times its root, in dB.
double upperShareDb(const SampleZone& z, double harmonic)
{
    constexpr int kSize = 16384;
    std::vector<std::complex<double>> bins(kSize);
    for (int i = 0; i < kSize; ++i) {
        const auto n = static_cast<std::size_t>(i);
        const double x = n < z.left.size() ? z.left[n] : 0.0;
        bins[n] = x * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kSize));
    }
    FFT::get(kSize)->transform(bins.data(), false);
    const double edge = harmonic * noteHz(z.rootNote);
    double upper = 0.0, all = 0.0;
    for (int k = 1; k < kSize / 2; ++k) {
        const double p = std::norm(bins[static_cast<std::size_t>(k)]);
        all += p;
        if (k * kt::kRate / kSize > edge)
            upper += p;
    }
    return 10.0 * std::log10(upper / all);
}

// ---- what the sources sound like ----------------------------------------------------------------

TEST(PluckedSources, FundamentalDecaysInTheDefinitionsTime)
{
    // The main string's loop gain sets the fundamental's 60 dB decay: the low value at the
    // lowest root, the high value at the highest, in between by key position.
    struct Case {
        const char* id;
        int root;
        double t60;      // seconds
        double from, to; // measured between these times (s)
    };
    const Case kCases[] = {
        { "factory:plucked/harp", 31, 7.0, 0.5, 4.0 },
        { "factory:plucked/nylon", 40, 4.5, 0.3, 2.5 },
        { "factory:plucked/muted_guitar", 40, 0.35, 0.06, 0.22 },
        { "factory:plucked/muted_guitar", 64, 0.35 + (0.2 - 0.35) * 24.0 / 36.0, 0.04, 0.15 },
        { "factory:plucked/finger_bass", 28, 3.0, 0.3, 2.0 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.id) + " root " + std::to_string(c.root));
        const SoundSource s = renderFactorySource(c.id, 5);
        const SampleZone& z = zoneAt(s, c.root);
        const std::vector<double> x = channelOf(z);
        const double hz = noteHz(z.rootNote + z.fineCents / 100.0);
        const auto window = static_cast<std::size_t>(std::max(4096.0, 8.0 * kt::kRate / hz));
        const auto a = static_cast<std::size_t>(c.from * kt::kRate), b = static_cast<std::size_t>(c.to * kt::kRate);
        ASSERT_LE(b + window, x.size());
        const double dropDb = 20.0 * std::log10(windowedLevel(x, a, window, hz) / windowedLevel(x, b, window, hz));
        const double t60 = 60.0 * (c.to - c.from) / dropDb;
        EXPECT_NEAR(t60, c.t60, 0.1 * c.t60);
    }
}

TEST(PluckedSources, NylonLoudLayerIsBrighterThanItsSoftLayer)
{
    // The loud layer's string and pluck are brighter (+0.15 and +0.3, against -0.08 and -0.12):
    // over the first third of a second, its share of energy above the 4.5th harmonic is higher.
    const SoundSource s = renderFactorySource("factory:plucked/nylon", 5);
    for (int root : { 56, 64, 72, 80 }) {
        SCOPED_TRACE(root);
        const double soft = upperShareDb(zoneAt(s, root, 0), 4.5);
        const double loud = upperShareDb(zoneAt(s, root, 90), 4.5);
        EXPECT_GT(loud - soft, 6.0);
    }
}

TEST(PluckedSources, PizzicatoPlayersEnterStaggeredFromLeftToRight)
{
    // Player 0 plays at once, 0.15 of the way across from the left; the middle player enters 6
    // to 18 ms later and the right-hand one 6 to 30 ms later. So for the first 6 ms of sound
    // player 0 is heard alone, its right channel its left times tan(0.15 pi / 2) (12.4 dB below).
    const SoundSource s = renderFactorySource("factory:plucked/pizzicato", 5);
    const double alone = 20.0 * std::log10(1.0 / std::tan(0.15 * std::numbers::pi / 2.0));
    for (const SampleZone& z : s.zones) {
        SCOPED_TRACE(z.rootNote);
        ASSERT_EQ(z.right.size(), z.left.size());
        std::size_t onset = 0;
        while (onset < z.left.size() && z.left[onset] == 0.0f)
            ++onset;
        double l = 0.0, r = 0.0;
        for (std::size_t i = onset; i < onset + 6 * 48; ++i) {
            l += double(z.left[i]) * z.left[i];
            r += double(z.right[i]) * z.right[i];
        }
        EXPECT_NEAR(10.0 * std::log10(l / r), alone, 0.05);
    }
}

// The three players sit across the section like a bowed section's, 0.15, 0.5 and 0.85 of the way
// from left to right, so each reaches both channels: every zone centred within 3 dB, its channels
// alike enough never to cancel (correlation at least 0.15, the mono sum losing at most 2.5 dB) yet
// still two. (Panned hard left, centre and hard right, the outer players' beating outweighed what
// the channels shared: roots 46 and 96 read correlations of -0.08 and -0.20.)
TEST(PluckedSources, PizzicatoSectionSitsCentredAndSumsToMono)
{
    expectStereoWithin("factory:plucked/pizzicato",
                       { .maxBalanceDb = 3.0, .minCorrelation = 0.15, .maxCorrelation = 0.9, .maxMonoLossDb = 2.5 });
}

TEST(PluckedSources, SympatheticStringsRingAtTheirIntervals)
{
    // The sitar's six and the nyckelharpa's ten sympathetic strings include a fifth and a major
    // third above the played note, which no string's harmonic series holds; a guitar has
    // nothing there.
    struct Case {
        const char* id;
        int root;
        bool halo;
    };
    const Case kCases[] = {
        { "factory:plucked/sitar", 56, true },
        { "factory:plucked/sitar", 72, true },
        { "factory:plucked/nyckelharpa", 64, true },
        { "factory:plucked/steel", 56, false },
        { "factory:plucked/steel", 72, false },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        const SoundSource s = renderFactorySource(c.id, 5);
        const SampleZone& z = zoneAt(s, c.root);
        const double hz = noteHz(z.rootNote);
        for (double semitones : { 7.0, 4.0 }) {
            SCOPED_TRACE(semitones);
            const PartialMeasure m = measurePartialNear(z, hz * std::exp2(semitones / 12.0));
            if (c.halo) {
                EXPECT_GE(m.contrastDb, 10.0);
            } else {
                EXPECT_LT(m.contrastDb, 6.0);
            }
        }
    }
}

TEST(PluckedSources, KotoFlaresIntoPitch)
{
    // The koto string starts 22 cents sharp and settles with a 70 ms time constant.
    const SoundSource s = renderFactorySource("factory:plucked/koto", 5);
    const SampleZone& z = zoneAt(s, 75);
    const std::vector<double> x = channelOf(z);
    const double hz = noteHz(75);
    const double early = kt::cents(kt::toneHz(x, 0, 4800, hz, 1536), hz);   // around 10-30 ms
    const double late = kt::cents(kt::toneHz(x, 24000, 48000, hz, 4096), hz);
    EXPECT_GT(early, 8.0);
    EXPECT_LT(early, 24.0);
    EXPECT_NEAR(late, 0.0, 1.5);
}

TEST(PluckedSources, MutedGuitarSoundsAtItsRoot)
{
    // Measured by the phase advance of the fundamental from one short window to the next,
    // which a fast decay does not disturb.
    const SoundSource s = renderFactorySource("factory:plucked/muted_guitar", 5);
    ASSERT_EQ(s.zones.size(), 5u);
    for (const SampleZone& z : s.zones) {
        SCOPED_TRACE(z.rootNote);
        const std::vector<double> x = channelOf(z);
        const double hz = noteHz(z.rootNote + z.fineCents / 100.0);
        const std::size_t to = std::min<std::size_t>(x.size(), 14400);   // 0.3 s
        EXPECT_NEAR(kt::cents(kt::toneHz(x, 2400, to, hz, 4096), hz), 0.0, 2.0);
    }
}

// ---- the renderer -------------------------------------------------------------------------------

Rng advanced(Rng rng, std::int64_t draws)
{
    for (std::int64_t i = 0; i < draws; ++i)
        rng.next();
    return rng;
}

TEST(PluckedRenderer, DrawsFollowTheirOrder)
{
    // Two strings per course, one per excitation sample (a pluck of one period: 100 samples at
    // 480 Hz; a bow stroke: 15360), one per sympathetic string, then the thump's 3840.
    const std::uint32_t seed = 0xabcdef1u;
    PluckDef def { .lowRoot = 60, .highRoot = 72, .courses = 2, .thump = 0.1, .sympathetic = 3,
                   .sympatheticMix = 0.2 };
    {
        Rng rng(seed);
        const std::vector<double> x = renderString(def, 480.0, 0.5, 0, 48000, rng);
        EXPECT_EQ(x.size(), 48000u);
        EXPECT_EQ(rng.state, advanced(Rng(seed), 4 + 100 + 3 + 3840).state);
    }
    {
        def.bowed = true;
        Rng rng(seed);
        renderString(def, 480.0, 0.5, 0, 48000, rng);
        EXPECT_EQ(rng.state, advanced(Rng(seed), 4 + 15360 + 3 + 3840).state);
    }
    {
        // A thump no longer than the performance.
        def.bowed = false;
        Rng rng(seed);
        renderString(def, 480.0, 0.5, 0, 1000, rng);
        EXPECT_EQ(rng.state, advanced(Rng(seed), 4 + 100 + 3 + 1000).state);
    }
}

TEST(PluckedRenderer, EnsembleDrawsPerPlayerAndEndsTogether)
{
    // Per player: a delay draw (not for the first), a detune draw, then its string's draws
    // (2 + 100 for one course and a one-period pluck at 480 Hz).
    const std::uint32_t seed = 77u;
    const PluckDef def { .lowRoot = 60, .highRoot = 72, .lengthLow = 0.5, .lengthHigh = 0.5, .players = 3 };
    SampleZone z;
    Rng rng(seed);
    renderPluckedZone(z, 71, 0, def, rng);   // 493.9 Hz: a 97-sample pluck
    EXPECT_EQ(rng.state, advanced(Rng(seed), (1 + 2 + 97) + 2 * (2 + 2 + 97)).state);
    EXPECT_EQ(z.right.size(), z.left.size());
    EXPECT_FALSE(z.loop);
    EXPECT_EQ(z.left.back(), 0.0f);
    EXPECT_EQ(z.right.back(), 0.0f);
}

} // namespace
} // namespace orrery::test::factory
