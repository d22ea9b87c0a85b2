// The Bowed sources: the source contract over all eight, the bowed string's own pitch and
// scoop, its bowing again until it rings its fundamental, the loop it finds, a section's fine tune
// where its players centre, every string zone's fundamental against its octave, the section's
// larger bodies below its range, the plate modes of the bowed metal and the beating of the glass,
// and one string played in the instrument.
#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/bowed/BowedMetalGlass.h"
#include "dsp/factory/bowed/BowedStringPlayer.h"
#include "dsp/factory/bowed/BowedStringSource.h"
#include "dsp/factory/kit/KitMath.h"
#include "tests/dsp/factory/SourceMeasures.h"
#include "tests/dsp/factory/StereoChecks.h"
#include "tests/dsp/factory/ToneMeasures.h"
#include "tests/dsp/factory/harness/ProcessorPlayback.h"
#include "tests/dsp/factory/harness/SourceContract.h"
#include "tests/dsp/factory/kit/KitTestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>

namespace orrery::test::factory {
namespace {

using dsp::SampleZone;
using namespace dsp::detail;
using dsp::detail::kittest::cents;
using dsp::detail::kittest::toneAt;
using dsp::detail::kittest::toneHz;

const SourceCase kBowedSources[] = {
    { .id = "factory:bowed/cello_sul_tasto", .hash = 0xc9f0566c61629e09ull },
    { .id = "factory:bowed/viola_ensemble", .hash = 0x89452be833645036ull },
    { .id = "factory:bowed/bowed_metal", .hash = 0x0c8f033c6f82688dull },
    { .id = "factory:bowed/bowed_glass", .pitch = PitchCheck::strongestPartial,
      .why = "each partial beats against a line 4/3 Hz above (9 cents at root 48), so the pair's centre sits high; the fundamental line itself is the strongest",
      .hash = 0x98c494e3388c1832ull },
    { .id = "factory:bowed/violin_solo", .hash = 0xe157fa1a58388832ull },
    { .id = "factory:bowed/contrabass", .toleranceCents = 8.0,
      .why = "the bow's slow wobble leaves sidebands 0.6 Hz either side of each partial, 25 cents at the 41 Hz fundamental of root 28, which pull the band's centre",
      .hash = 0x68cf82f6747f3e0full },
    { .id = "factory:bowed/string_ensemble", .hash = 0x1489aa25b799e764ull },
    { .id = "factory:bowed/erhu", .hash = 0xe00ec496bd3fd75eull },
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

// Bowed once with their sources' settings, these strings slip twice per period (violin settings
// at G3 and E4), lock into their octave (the ensemble's bowing at C2) or never settle into one
// slip per period (the double bass's at E1); the player bows them again until the string itself,
// heard without body or vibrato, rings its fundamental at least 4 dB above its octave from 0.6 s
// to the end.
TEST(BowedStringPlayer, BowsAgainUntilTheStringRingsItsFundamental)
{
    struct Case {
        double position, force, hz;
    };
    const Case kCases[] = { { 0.11, 0.55, 196.0 }, { 0.11, 0.55, 329.6 }, { 0.12, 0.5, 65.41 }, { 0.15, 0.5, 41.2 } };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.hz);
        BowDef def = steadyString();
        def.bowPosition = c.position;
        def.bowForce = c.force;
        def.body.clear();
        def.bodyMix = 1.0;
        for (std::uint32_t seed : { 3u, 4u }) {
            Rng rng(seed);
            double measured = 0.0;
            const std::vector<double> out = renderPlayer(def, c.hz, 163200, rng, measured, true);
            const measure::Spectrum spectrum = measure::spectrumOf(out, 28800, out.size(), 65536);
            const double f0 = c.hz * std::exp2(measured / 1200.0);
            auto partialDb = [&spectrum](double hz) {
                return spectrum.bandDb(hz * std::exp2(-30.0 / 1200.0), hz * std::exp2(30.0 / 1200.0));
            };
            EXPECT_GE(partialDb(f0) - partialDb(2.0 * f0), 4.0) << "seed " << seed;
        }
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

// A section sounds where its players centre, and its zone's fine tune says so: each player's
// string speaks a little off the pitch it is bowed at, by an amount of its own, on top of its
// detune. Four players over +-10 cents at E5, without vibrato or room, each read off the spectrum
// of the zone from 1 s on (a Hann window of 2.4 s parts lines 0.8 Hz apart; these stand 2.5 Hz).
TEST(BowedStrings, SectionFineTuneIsWhereThePlayersCentre)
{
    for (std::uint32_t seed : { 0x100cu, 0x1013u, 0x1015u }) {
        SCOPED_TRACE(seed);
        BowDef def = steadyString();
        def.players = 4;
        def.detuneSpread = 10.0;
        SampleZone z;
        Rng rng(seed);
        renderBowedString(z, 76, def, rng);
        std::vector<float> mono(z.left.size());
        for (std::size_t i = 0; i < mono.size(); ++i)
            mono[i] = z.left[i] + z.right[i];
        const double f0 = noteHz(76);
        const auto count = static_cast<std::int64_t>(mono.size()) - 48000;
        struct Peak {
            double cents, level;
        };
        std::vector<Peak> scan, peaks;
        auto levelAt = [&](double c) { return toneLevel(mono, 48000, count, f0 * std::exp2(c / 1200.0)); };
        constexpr double kStep = 0.25;
        for (double c = -16.0; c <= 16.0; c += kStep)
            scan.push_back({ c, levelAt(c) });
        // Each peak of the scan, placed by the parabola through its decibels and its neighbours'.
        for (std::size_t k = 1; k + 1 < scan.size(); ++k) {
            if (scan[k].level > scan[k - 1].level && scan[k].level >= scan[k + 1].level) {
                const double a = std::log(scan[k - 1].level), b = std::log(scan[k].level), c = std::log(scan[k + 1].level);
                peaks.push_back({ scan[k].cents + 0.5 * kStep * (a - c) / (a - 2.0 * b + c), scan[k].level });
            }
        }
        std::sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.level > b.level; });
        ASSERT_GE(peaks.size(), 4u);
        EXPECT_GT(peaks[3].level, 0.5 * peaks[0].level) << "a player missing from the reading";
        double centre = 0.0;
        for (std::size_t j = 0; j < 4; ++j)
            centre += peaks[j].cents / 4.0;
        EXPECT_NEAR(z.fineCents, centre, 0.2);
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
// note the string rings its fundamental above its second harmonic, in every zone. (Bowed once
// with their sources' settings, the ensemble's C2 locks into its octave, the contrabass's low
// notes sound weak fundamentals, and the violin, viola and erhu each slip twice per period in a
// zone.)
TEST(BowedStrings, EveryZoneSoundsItsFundamentalAboveItsOctave)
{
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
            EXPECT_GT(partialDb(f0) - partialDb(2.0 * f0), 0.0) << "the octave stands over the fundamental";
        }
    }
}

// Below its instrument's range a section plays on the larger bodies its def lists, the lowest
// that reaches: the string ensemble's C3 through a violin body rang its octave on the body's
// 275 Hz resonance, 5 dB over the fundamental (2.7 dB left of the string's 6; 6.4 on a viola).
TEST(BowedStrings, NotesBelowTheRangeSoundThroughLargerBodies)
{
    BowDef lowered = steadyString();
    lowered.lowerBodies = { { 55, { std::begin(kViolaBody), std::end(kViolaBody) } },
                            { 48, { std::begin(kCelloBody), std::end(kCelloBody) } } };
    struct Case {
        int root;
        const BodyResonator::Res* from;
        const BodyResonator::Res* to;
    };
    const Case kCases[] = { { 60, std::begin(kViolinBody), std::end(kViolinBody) },
                            { 48, std::begin(kViolaBody), std::end(kViolaBody) },
                            { 40, std::begin(kCelloBody), std::end(kCelloBody) } };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.root);
        BowDef plain = steadyString();
        plain.body.assign(c.from, c.to);
        SampleZone a, b;
        Rng ra(21u), rb(21u);
        renderBowedString(a, c.root, lowered, ra);
        renderBowedString(b, c.root, plain, rb);
        EXPECT_EQ(a.left, b.left);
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
    EXPECT_EQ(sectionPlaces(4), (std::vector<int> { 0, 3, 2, 1 }));      // the violas: outer places, then inner
    EXPECT_EQ(sectionPlaces(6), (std::vector<int> { 0, 3, 1, 4, 2, 5 }));   // left, right, left, ...
}

// Neither section leans: every zone's channels within 3 dB of each other, and the section over
// its whole keyboard within 1 dB of the centre (a six-piece ensemble whose players share two
// places stands to the left in every zone). A zone's room answers its steady
// partials unevenly between the channels (the reverb's wet channels differ by up to 6 dB on a
// held tone, a different way with each seed), which leans a zone by up to about 3 dB.
TEST(BowedStrings, SectionsAreCentredInEveryZone)
{
    for (const char* id : { "factory:bowed/string_ensemble", "factory:bowed/viola_ensemble" }) {
        const SourceReading r = expectStereoWithin(id, { .maxBalanceDb = 3.0, .minCorrelation = 0.3 });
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
// so a mono bus keeps the note: where a mode's left and right tunings stand in opposite phase, the
// channels correlate below zero and their mono sum loses the upper notes.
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
