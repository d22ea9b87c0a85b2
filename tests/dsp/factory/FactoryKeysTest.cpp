// The Keys sources: the source contract over all twelve, the renderers' fixed draw orders, and
// measurements of what each should sound like (decay times, partial ratios, brightness by
// layer); one electric piano played in the instrument.
#include "dsp/factory/keys/ElectricPianos.h"
#include "dsp/factory/keys/ModalKeys.h"
#include "dsp/factory/keys/StringKeys.h"
#include "dsp/factory/kit/KitMath.h"
#include "tests/dsp/factory/StruckMeasures.h"
#include "tests/dsp/factory/harness/ProcessorPlayback.h"
#include "tests/dsp/factory/harness/SourceContract.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace orrery::test::factory {
namespace {

using dsp::SampleZone;
using namespace dsp::detail;
using namespace struck;

// Struck sources whose fundamental is a beating pair are measured at the pair's stronger, lower
// line: beat / 2 Hz below the note, many cents at the bottom of the range.
const SourceCase kKeysSources[] = {
    { .id = "factory:keys/tine_ep", .hash = 0x7ea3616a297581b0ull },
    { .id = "factory:keys/dyno_ep", .hash = 0x60ac8a9ad93faeabull },
    { .id = "factory:keys/mellow_ep", .hash = 0x1acb8020d2ed1800ull },
    { .id = "factory:keys/wurly", .hash = 0x336a02ed4c4a4555ull },
    { .id = "factory:keys/clav", .hash = 0x310d7f972d87407full },
    { .id = "factory:keys/toy_piano", .toleranceCents = 9.0,
      .why = "out of tune by design: each zone is detuned at random by up to 9 cents",
      .hash = 0x2956b1e3341f6fb0ull },
    { .id = "factory:keys/piano_harmonics", .toleranceCents = 8.0,
      .why = "the fundamental beats at 0.55 Hz: at root 36 its stronger line lies 7 cents below the note",
      .hash = 0xfd5fe0474744154eull },
    { .id = "factory:keys/celestaphone", .toleranceCents = 6.0,
      .why = "the fundamental beats at 0.7 Hz: at root 48 its stronger line lies 4.6 cents below the note",
      .hash = 0x472dbcc98d8baf6eull },
    { .id = "factory:keys/harpsichord", .hash = 0x5d0d9f73b792c6c0ull },
    { .id = "factory:keys/dulcitone", .hash = 0x393d18dd3ad06abcull },
    { .id = "factory:keys/glass_ep", .hash = 0xc5055e6a25dfb970ull },
    { .id = "factory:keys/felt_piano", .hash = 0xf6f1a7c6c094f5b9ull },
};

INSTANTIATE_TEST_SUITE_P(Keys, FactorySource, testing::ValuesIn(kKeysSources), sourceCaseName);

TEST(KeysInTheInstrument, TineEpPlaysThroughAProcessor)
{
    expectPlaysInProcessor("factory:keys/tine_ep");
}

// ---- draw orders --------------------------------------------------------------------------------

Rng advanced(Rng rng, long long draws)
{
    for (long long i = 0; i < draws; ++i)
        rng.next();
    return rng;
}

// Burst length of a pluck: trunc(periods of the note), at least 8 samples.
long long burstLength(double hz, double periods)
{
    return std::max(static_cast<long long>(48000.0 / hz * periods), 8LL);
}

TEST(KeysRenderers, EachTakesItsFixedNumberOfDraws)
{
    // Every random value is a draw of the zone's generator in an order fixed per renderer, so
    // the number of draws a note takes is part of its definition.
    const EpVoice voice {};
    struct Case {
        const char* what;
        std::function<void(SampleZone&, Rng&)> render;
        long long draws;
    };
    const Case kCases[] = {
        { "tine piano: one per sample of the 30 ms click",
          [&](SampleZone& z, Rng& r) { renderFmEp(z, 64, 0, 2, r, voice); }, 2880 },
        { "reed piano: one unused draw", [](SampleZone& z, Rng& r) { renderReedPiano(z, 60, 1, r); }, 1 },
        { "clav: the pluck burst", [](SampleZone& z, Rng& r) { renderClav(z, 60, r); },
          burstLength(noteHz(60), 0.6) },
        { "harpsichord: 8' and 4' bursts, 1440 click samples",
          [](SampleZone& z, Rng& r) { renderHarpsichord(z, 61, r); },
          burstLength(noteHz(61), 0.35) + burstLength(2.0 * noteHz(61), 0.35) + 1440 },
        { "felt piano: 74 hammer-contact samples (1.55 ms), 5760 thock samples",
          [](SampleZone& z, Rng& r) { renderFeltPiano(z, 60, 1, r); }, 74 + 5760 },
        { "toy piano: the detune, then 8 x 6 ms of strike noise",
          [](SampleZone& z, Rng& r) { renderModalKey(z, 48, r, toyPianoNote()); }, 1 + 2305 },
        { "piano harmonics: detune draw taken at 0 cents, 8 x 4 ms of strike noise",
          [](SampleZone& z, Rng& r) { renderModalKey(z, 60, r, pianoHarmonicsNote()); }, 1 + 1537 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Rng rng(0xbeefu);
        SampleZone z;
        c.render(z, rng);
        EXPECT_EQ(rng.state, advanced(Rng(0xbeefu), c.draws).state);
        EXPECT_FALSE(z.left.empty());
        EXPECT_TRUE(z.right.empty());
    }
}

TEST(KeysRenderers, ReedPianoSoundsTheSameWhateverItsSeed)
{
    SampleZone a, b;
    Rng ra(1u), rb(0x9e3779b9u);
    renderReedPiano(a, 60, 0, ra);
    renderReedPiano(b, 60, 0, rb);
    EXPECT_EQ(a.left, b.left);
}

// ---- what they sound like ----------------------------------------------------------------------

const SampleZone& zoneOf(const dsp::SoundSource& s, std::size_t index)
{
    static const SampleZone none;
    return index < s.zones.size() ? s.zones[index] : none;
}

TEST(KeysSound, FundamentalsDieAwayInTheirDecayTimes)
{
    struct Case {
        const char* id;
        std::size_t zone;
        double t1, t2;
        double seconds;   // to -60 dB
    };
    const Case kCases[] = {
        { "factory:keys/dulcitone", 0, 0.5, 2.5, 5.5 },     // fork mode 1 s x 5.5 at root 40
        { "factory:keys/clav", 0, 0.3, 1.5, 2.2 },          // string decay 2.2 s at root 36
        { "factory:keys/harpsichord", 0, 0.5, 2.5, 6.0 },   // 8' string, 6 s at root 29
        { "factory:keys/toy_piano", 0, 0.2, 0.8, 1.4 },     // rod mode 1 s x 1.4 at root 48
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        const dsp::SoundSource s = renderFactorySource(c.id, 5);
        const SampleZone& z = zoneOf(s, c.zone);
        ASSERT_FALSE(z.left.empty());
        const std::vector<double> x = monoOf(z);
        EXPECT_NEAR(decaySeconds(x, noteHz(z.rootNote), c.t1, c.t2) / c.seconds, 1.0, 0.05);
    }
}

TEST(KeysSound, PartialsSitAtTheirRatios)
{
    struct Case {
        const char* id;
        std::size_t zone;
        double ratio;        // to the measured fundamental
        double toleranceCents;
    };
    const Case kCases[] = {
        { "factory:keys/toy_piano", 0, 4.07, 2.0 },                      // the rod's first overtone
        { "factory:keys/toy_piano", 0, 6.27, 2.0 },
        { "factory:keys/piano_harmonics", 6, 5.021827356650167, 1.5 },   // stiff string: 5th partial 7.5 cents sharp
        { "factory:keys/dulcitone", 0, 6.25, 2.0 },                      // the fork's clang
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.id) + " ratio " + std::to_string(c.ratio));
        const dsp::SoundSource s = renderFactorySource(c.id, 5);
        const SampleZone& z = zoneOf(s, c.zone);
        ASSERT_FALSE(z.left.empty());
        const std::vector<double> x = monoOf(z);
        const double f = partialHz(x, noteHz(z.rootNote), 0.02, 0.3);
        const double p = partialHz(x, c.ratio * f, 0.02, 0.3);
        EXPECT_NEAR(cents(p, c.ratio * f), 0.0, c.toleranceCents);
    }
}

TEST(KeysSound, GlassPianoSidebandsFallBetweenTheHarmonics)
{
    // A 1 : 3.5 FM pair: sidebands at 2.5 and 4.5 times the note, nothing at 2 or 3 times.
    const dsp::SoundSource s = renderFactorySource("factory:keys/glass_ep", 5);
    const SampleZone& z = zoneOf(s, 0);
    ASSERT_FALSE(z.left.empty());
    const std::vector<double> x = monoOf(z);
    const double f = noteHz(z.rootNote);
    const double fundamental = amplitudeAt(x, f, 0.15);
    for (double ratio : { 2.5, 4.5 })
        EXPECT_GT(amplitudeAt(x, ratio * f, 0.15) / fundamental, 0.05) << ratio;
    for (double ratio : { 2.0, 3.0 })
        EXPECT_LT(amplitudeAt(x, ratio * f, 0.15) / fundamental, 0.005) << ratio;
}

TEST(KeysSound, HarderAndBellierVariantsAreBrighter)
{
    struct Case {
        const char* what;
        const char* brightId;
        std::size_t brightZone;
        const char* dullId;
        std::size_t dullZone;
        double minRatio;   // of their power shares above the 4th harmonic just after the strike
    };
    const Case kCases[] = {
        { "tine piano hard layer barks", "factory:keys/tine_ep", 13, "factory:keys/tine_ep", 4, 4.0 },
        { "reed piano hard layer growls", "factory:keys/wurly", 11, "factory:keys/wurly", 3, 10.0 },
        { "felt piano hard hammer", "factory:keys/felt_piano", 13, "factory:keys/felt_piano", 4, 2.0 },
        { "bell tine over mellow tine", "factory:keys/dyno_ep", 4, "factory:keys/mellow_ep", 4, 4.0 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const dsp::SoundSource bright = renderFactorySource(c.brightId, 5);
        const dsp::SoundSource dull = renderFactorySource(c.dullId, 5);
        const SampleZone& b = zoneOf(bright, c.brightZone);
        const SampleZone& d = zoneOf(dull, c.dullZone);
        ASSERT_EQ(b.rootNote, d.rootNote);
        const double above = 3.5 * noteHz(b.rootNote);
        const double ratio = powerShareAbove(monoOf(b), 0.01, above) / powerShareAbove(monoOf(d), 0.01, above);
        EXPECT_GT(ratio, c.minRatio);
    }
}

TEST(FeltPiano, EveryZoneSoundsAtItsRoot)
{
    // Three strings tuned -0.9, 0 and +1.1 cents (two below root 34, -1.35 and 0): the note
    // within a cent and a half (the flat string rings longest, and on the top notes the
    // measurement's peak leans to it). The top notes are notes too: their hammer stays on the
    // string no longer than a period, and their strings ring as long as asked, so the
    // fundamental stands far out of its neighbourhood in every zone.
    const dsp::SoundSource s = renderFactorySource("factory:keys/felt_piano", 5);
    ASSERT_EQ(s.zones.size(), 18u);
    for (const SampleZone& z : s.zones) {
        SCOPED_TRACE("root " + std::to_string(z.rootNote) + ", layer from velocity " + std::to_string(z.loVel));
        const PartialMeasure m = measurePartialNear(z, noteHz(z.rootNote));
        EXPECT_NEAR(m.cents, 0.0, 1.5);
        EXPECT_GE(m.contrastDb, 20.0);
    }
}

} // namespace
} // namespace orrery::test::factory
