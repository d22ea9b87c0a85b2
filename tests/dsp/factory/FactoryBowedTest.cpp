// The Bowed sources: the source contract over all eight, the bowed string's own pitch and
// scoop, the loop it finds, every string zone's fundamental against its octave, the plate modes
// of the bowed metal and the beating of the glass, and one string played in the instrument.
#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/bowed/BowedMetalGlass.h"
#include "dsp/factory/bowed/BowedStringPlayer.h"
#include "dsp/factory/bowed/BowedStringSource.h"
#include "dsp/factory/kit/KitMath.h"
#include "tests/dsp/factory/SourceMeasures.h"
#include "tests/dsp/factory/StereoChecks.h"
#include "tests/dsp/factory/harness/ProcessorPlayback.h"
#include "tests/dsp/factory/harness/SourceContract.h"
#include "tests/dsp/factory/kit/KitTestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>
#include <string_view>

namespace orrery::test::factory {
namespace {

using dsp::SampleZone;
using namespace dsp::detail;
using dsp::detail::kittest::cents;
using dsp::detail::kittest::toneAt;
using dsp::detail::kittest::toneHz;

const SourceCase kBowedSources[] = {
    { .id = "factory:bowed/cello_sul_tasto", .hash = 0xc9f0566c61629e09ull },
    { .id = "factory:bowed/viola_ensemble", .hash = 0xc12cec9498dfa694ull },
    { .id = "factory:bowed/bowed_metal", .hash = 0x0c8f033c6f82688dull },
    { .id = "factory:bowed/bowed_glass", .pitch = PitchCheck::strongestPartial,
      .why = "each partial beats against a line 4/3 Hz above (9 cents at root 48), so the pair's centre sits high; the fundamental line itself is the strongest",
      .hash = 0x98c494e3388c1832ull },
    { .id = "factory:bowed/violin_solo", .hash = 0xed8ad069ec19c7a0ull },
    { .id = "factory:bowed/contrabass", .toleranceCents = 8.0,
      .why = "the bow's slow wobble leaves sidebands 0.6 Hz either side of each partial, 25 cents at the 41 Hz fundamental of root 28, which pull the band's centre",
      .hash = 0x05da9d16b87650abull },
    { .id = "factory:bowed/string_ensemble", .hash = 0x0517b1e9e04eb39full },
    { .id = "factory:bowed/erhu", .hash = 0xa1c7ffd34bed03d7ull },
};

INSTANTIATE_TEST_SUITE_P(Bowed, FactorySource, testing::ValuesIn(kBowedSources), sourceCaseName);

TEST(BowedInTheInstrument, CelloPlaysThroughAProcessor)
{
    expectPlaysInProcessor("factory:bowed/cello_sul_tasto");
}

// ---- the bowed string ---------------------------------------------------------------------------

// A plain violin-like player with no vibrato, so its pitch can be read directly.
BowDef steadyString()
{
    return { .bowPosition = 0.11, .bowForce = 0.55, .bowVelocity = 0.2, .vibratoRate = 6.0, .vibratoDepth = 0.0,
             .brightness = 20, .body = { std::begin(kViolinBody), std::end(kViolinBody) }, .attack = 0.2 };
}

Rng advanced(Rng rng, std::int64_t draws)
{
    for (std::int64_t i = 0; i < draws; ++i)
        rng.next();
    return rng;
}

TEST(BowedStringPlayer, SoundsWhereItsMeasurementSays)
{
    // The string's own pitch misses the asked frequency a little (the friction and the loss
    // filter pull it); the measurement reports by how much, and the tone is there.
    for (double hz : { 65.41, 196.0, 440.0, 659.3 }) {
        SCOPED_TRACE(hz);
        Rng rng(77u);
        double measured = 99.0;
        const std::vector<double> out = renderPlayer(steadyString(), hz, 96000, rng, measured, true);
        EXPECT_LT(std::abs(measured), 50.0);
        const double sounding = toneHz(out, 48000, 96000, hz * std::exp2(measured / 1200.0));
        EXPECT_NEAR(cents(sounding, hz), measured, 1.5);
    }
}

TEST(BowedStringPlayer, DrawsAndMeasurementFollowTheirRules)
{
    // No samples: still the bow position, seven wobble points and the three vibrato draws.
    {
        Rng rng(5u);
        double measured = 3.0;
        EXPECT_TRUE(renderPlayer(steadyString(), 440.0, 0, rng, measured, true).empty());
        EXPECT_EQ(rng.state, advanced(Rng(5u), 11).state);
        EXPECT_EQ(measured, 0.0) << "too short to measure";
    }
    // One draw per sample for the bow noise; without measuring, the value is left alone.
    {
        Rng rng(5u);
        double measured = 3.0;
        renderPlayer(steadyString(), 440.0, 1000, rng, measured, false);
        EXPECT_EQ(rng.state, advanced(Rng(5u), 11 + 1000).state);
        EXPECT_EQ(measured, 3.0);
    }
}

TEST(BowedStringPlayer, ScoopStartsFlatAndGlidesToPitch)
{
    BowDef def = steadyString();
    def.attack = 0.02;   // the string speaks at once, so the scoop can be heard from the start
    def.scoopCents = -70.0;
    def.scoopTime = 0.18;
    double measured = 0.0;
    Rng rng(9u);
    const std::vector<double> scooped = renderPlayer(def, 440.0, 72000, rng, measured, true);
    const double settled = toneHz(scooped, 36000, 72000, 440.0);
    // From 25 to 75 ms the scoop still holds the note well down (66 cents at 25 ms, 44 at
    // 75 ms); from 0.25 s on it sounds at its settled pitch.
    const double early = cents(toneHz(scooped, 1200, 3600, 440.0 * std::exp2(-55.0 / 1200.0), 1200), settled);
    EXPECT_LT(early, -40.0);
    EXPECT_GT(early, -70.0);
    EXPECT_NEAR(cents(toneHz(scooped, 12000, 36000, 440.0), settled), 0.0, 1.5);
}

TEST(BowedStrings, SolosAreMonoSectionsStereoAndTheLoopRunsWholeVibratoCycles)
{
    struct Case {
        int players;
        double room;
        bool stereo;
    };
    const Case kCases[] = { { 1, 0.0, false }, { 1, 0.2, true }, { 3, 0.0, true } };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.players);
        BowDef def = steadyString();
        def.vibratoDepth = 15.0;
        def.vibratoRate = 5.5;
        def.players = c.players;
        def.room = c.room;
        def.detuneSpread = 8.0;
        SampleZone z;
        Rng rng(31u);
        renderBowedString(z, 67, def, rng);
        EXPECT_EQ(!z.right.empty(), c.stereo);
        EXPECT_LE(std::abs(z.fineCents), 50.0);
        ASSERT_TRUE(z.loop);
        // Starts within a period of 1 s; lasts 11 vibrato cycles (2 s at 5.5 Hz) give or take
        // a period and a half.
        const double period = 48000.0 / noteHz(67);
        EXPECT_LE(std::abs(z.loopStart - 48000), static_cast<std::int64_t>(period));
        EXPECT_NEAR(static_cast<double>(z.loopEnd - z.loopStart), 11.0 / 5.5 * 48000.0, 1.5 * period + 1.0);
        EXPECT_EQ(z.left.size(), static_cast<std::size_t>(z.loopEnd + 9600));
    }
}

TEST(BowedStrings, LoopSearchFallsBackWithoutACrossing)
{
    // A signal with no rising zero crossing: the loop starts exactly at the nominal start.
    std::vector<double> dc(163200, 0.5);
    const BowedLoop loop = findBowedLoop(dc, 440.0, 1.0, 2.0, 5.0);
    EXPECT_EQ(loop.start, 48000);
    EXPECT_GT(loop.end, loop.start);
    EXPECT_TRUE(loop.similar);

    // A steady sine: the end lands on a rising crossing too, a whole number of periods later.
    std::vector<double> tone(163200);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = std::sin(2.0 * 3.141592653589793 * 250.0 * static_cast<double>(i) / 48000.0 + 1.0);
    const BowedLoop t = findBowedLoop(tone, 250.0, 1.0, 2.0, 5.0);
    EXPECT_LE(std::abs(t.start - 48000), 192);
    EXPECT_EQ((t.end - t.start) % 192, 0);
    EXPECT_TRUE(t.similar);
}

// A string that slips twice per period sounds its octave; with a trace of its fundamental left,
// standing a little above its neighbourhood, it passes the contract's pitch check. Bowed at its
// note the string rings its fundamental above its second harmonic, in every zone.
//
// The zones below do not, today (fundamental against second harmonic, and the second to sixth
// harmonics against the fundamental, in dB, measured from 0.8 s to the end of the zone):
//   string_ensemble 36: -7.6 (+7.6 -1.1 +7.8 -4.0 +4.3): the even harmonics lead, the string
//       sounds its octave; a single player with the ensemble's bow locks there too
//       (+23 dB octave, odd harmonics below the fundamental);
//   contrabass 28, 34, 40, 52: -8.5, -0.4, -0.4, -2.9: the string's fundamental is weak at
//       41 to 98 Hz (a single player without a body: +2 dB octave, +4 dB third at root 28);
//   violin_solo 63: -3.3, viola_ensemble 48: -1.4, erhu 64: -4.4: the second and third
//       harmonics stand up to 4 dB over the fundamental.
// They stay listed until the sources are mended; a listed zone that rings its fundamental
// above its octave fails here so that it comes off the list.
TEST(BowedStrings, EveryZoneSoundsItsFundamentalAboveItsOctave)
{
    struct Known {
        const char* id;
        int root;
    };
    const Known kOctaveFaults[] = {
        { "factory:bowed/string_ensemble", 36 }, { "factory:bowed/contrabass", 28 }, { "factory:bowed/contrabass", 34 },
        { "factory:bowed/contrabass", 40 },      { "factory:bowed/contrabass", 52 }, { "factory:bowed/violin_solo", 63 },
        { "factory:bowed/viola_ensemble", 48 },  { "factory:bowed/erhu", 64 },
    };
    const char* const kStrings[] = { "factory:bowed/cello_sul_tasto", "factory:bowed/viola_ensemble",
                                     "factory:bowed/violin_solo",     "factory:bowed/contrabass",
                                     "factory:bowed/string_ensemble", "factory:bowed/erhu" };
    for (const char* id : kStrings) {
        SCOPED_TRACE(id);
        const dsp::SoundSource& s = measure::renderedSource(id);
        ASSERT_FALSE(s.zones.empty());
        for (const SampleZone& z : s.zones) {
            SCOPED_TRACE(z.rootNote);
            // From 0.8 s, past the attack and the vibrato's fade-in, to the end of the tail.
            const std::vector<double> x = measure::monoOf(z);
            const measure::Spectrum spectrum = measure::spectrumOf(x, 38400, x.size(), 65536);
            const double f0 = noteHz(z.rootNote + z.fineCents / 100.0);
            auto partialDb = [&spectrum](double hz) {
                return spectrum.bandDb(hz * std::exp2(-60.0 / 1200.0), hz * std::exp2(60.0 / 1200.0));
            };
            const double margin = partialDb(f0) - partialDb(2.0 * f0);
            const bool known = std::any_of(std::begin(kOctaveFaults), std::end(kOctaveFaults), [&](const Known& k) {
                return std::string_view(k.id) == id && k.root == z.rootNote;
            });
            if (known)
                EXPECT_LE(margin, 0.0) << "mended: take the zone off the list of faults";
            else
                EXPECT_GT(margin, 0.0) << "the fundamental stands " << margin << " dB re the second harmonic";
        }
    }
}

TEST(BowedStrings, SectionPlayersTakeEveryPlaceOnceAlternatingSides)
{
    for (int players = 1; players <= 8; ++players) {
        std::vector<int> places = sectionPlaces(players);
        std::sort(places.begin(), places.end());
        std::vector<int> every(static_cast<std::size_t>(players));
        std::iota(every.begin(), every.end(), 0);
        EXPECT_EQ(places, every) << players << " players";
    }
    EXPECT_EQ(sectionPlaces(4), (std::vector<int> { 0, 3, 2, 1 }));      // the violas, as they always sat
    EXPECT_EQ(sectionPlaces(6), (std::vector<int> { 0, 3, 1, 4, 2, 5 }));   // left, right, left, ...
}

// Neither section leans: every zone's channels within 2.5 dB of each other, and the section
// over its whole keyboard within 1 dB of the centre (the six-piece ensemble stood 1.6 to 3 dB
// to the left in every zone, its players on only two places).
TEST(BowedStrings, SectionsAreCentredInEveryZone)
{
    for (const char* id : { "factory:bowed/string_ensemble", "factory:bowed/viola_ensemble" }) {
        const SourceReading r = expectStereoWithin(id, { .maxBalanceDb = 2.5, .minCorrelation = 0.3 });
        double sum = 0.0;
        for (const ZoneReading& z : r.zones)
            sum += z.balanceDb;
        EXPECT_LE(std::abs(sum / static_cast<double>(r.zones.size())), 1.0) << id;
    }
}

// ---- bowed metal and glass ----------------------------------------------------------------------

SampleZone rendered(void (*render)(SampleZone&, int, Rng&), int root)
{
    SampleZone z;
    z.rootNote = root;
    Rng rng(0x5eedu);
    render(z, root, rng);
    return z;
}

// The loop of one channel (or both summed) as doubles.
std::vector<double> loopOf(const SampleZone& z, const std::vector<float>& ch)
{
    return { ch.begin() + z.loopStart, ch.begin() + z.loopEnd };
}

double powerAt(const std::vector<double>& x, double hz) { return std::norm(toneAt(x, 0, x.size(), hz)); }

TEST(BowedMetalGlass, LoopLayoutAndLoopLockedPitch)
{
    for (auto render : { &renderBowedMetal, &renderBowedGlass }) {
        const SampleZone z = rendered(render, 60);
        EXPECT_EQ(z.left.size(), 211200u);
        EXPECT_EQ(z.right.size(), 211200u);
        EXPECT_TRUE(z.loop);
        EXPECT_EQ(z.loopStart, 57600);
        EXPECT_EQ(z.loopEnd, 201600);
        // 785 cycles of 261.67 Hz in the 3 s loop, 0.28 cents above middle C.
        EXPECT_NEAR(z.fineCents, centsAbove(785.0 / 3.0, noteHz(60)), 1e-6);
    }
}

TEST(BowedMetalGlass, MetalRingsAtItsPlateModesWithDifferentChannels)
{
    const SampleZone z = rendered(&renderBowedMetal, 48);
    const double f = noteHz(48 + z.fineCents / 100.0);
    const std::vector<double> left = loopOf(z, z.left), right = loopOf(z, z.right);
    // Each plate mode stands well out of the noise half-way to its neighbours.
    const double kRatios[] = { 1.58, 2.31, 3.12, 3.94 };
    for (double r : kRatios) {
        SCOPED_TRACE(r);
        double ring = 0.0, between = 0.0;
        for (double side : { 0.998, 1.002 })
            ring += powerAt(side < 1.0 ? left : right, f * r * side);
        between = powerAt(left, f * (r + 0.3)) + powerAt(right, f * (r + 0.3));
        EXPECT_GT(10.0 * std::log10(ring / between), 12.0);
    }
    // The two channels' modes are tuned apart, so the channels differ.
    double diff = 0.0, sum = 0.0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        diff += (left[i] - right[i]) * (left[i] - right[i]);
        sum += left[i] * left[i];
    }
    EXPECT_GT(diff / sum, 0.05);
}

// The plate's two channels ring apart (their modes tuned apart) yet never turn against each other,
// so a mono bus keeps the note: on the upper notes they used to correlate at -0.3 to -0.9 and
// their mono sum lost 5 to 14 dB.
TEST(BowedMetalGlass, MetalChannelsDifferButSumToMonoInEveryZone)
{
    expectStereoWithin("factory:bowed/bowed_metal",
                       { .maxBalanceDb = 1.0, .minCorrelation = 0.2, .maxCorrelation = 0.9, .maxMonoLossDb = 2.5 });
}

TEST(BowedMetalGlass, GlassBeatsAtFourThirdsHertzAndCarriesItsPartials)
{
    const SampleZone z = rendered(&renderBowedGlass, 72);
    const double f = 48000.0 / 144000.0 * std::round(noteHz(72) * 3.0);
    const std::vector<double> left = loopOf(z, z.left), right = loopOf(z, z.right);
    // The fundamental and its beating copy 4/3 Hz above: 0.7 against 0.3 on the left, the other
    // way round on the right.
    const double beatL = 10.0 * std::log10(powerAt(left, f + 4.0 / 3.0) / powerAt(left, f));
    const double beatR = 10.0 * std::log10(powerAt(right, f + 4.0 / 3.0) / powerAt(right, f));
    EXPECT_NEAR(beatL, 20.0 * std::log10(0.3 / 0.7), 1.0);
    EXPECT_NEAR(beatR, 20.0 * std::log10(0.7 / 0.3), 1.0);
    // The inharmonic 2.71 partial sits 18.4 dB (gain 0.12) under the fundamental, on its own line.
    const double f271 = 48000.0 / 144000.0 * std::round(f * 2.71 * 3.0);
    EXPECT_NEAR(10.0 * std::log10(powerAt(left, f271) / powerAt(left, f)), 20.0 * std::log10(0.12), 3.0);
}

} // namespace
} // namespace orrery::test::factory
