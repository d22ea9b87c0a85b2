// The Mallets & Bells sources: the source contract over all fifteen, and measurements of what
// each should sound like (partial ratios, decay times, the gamelan's beating pair, the marimba's
// layers, the music box's detune, the Sparkle Metallophone's cascade); the vibraphone played in the
// instrument.
#include "dsp/factory/mallets/Mallets.h"
#include "dsp/factory/kit/KitMath.h"
#include "tests/dsp/factory/StruckMeasures.h"
#include "tests/dsp/factory/harness/ProcessorPlayback.h"
#include "tests/dsp/factory/harness/SourceContract.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace orrery::test::factory {
namespace {

using dsp::SampleZone;
using namespace dsp::detail;
using namespace struck;

// Struck sources whose fundamental is a beating pair are measured at the pair's stronger, lower
// line: beat / 2 Hz below the note, many cents at the bottom of the range.
const SourceCase kMalletsSources[] = {
    { .id = "factory:mallet/marimba", .hash = 0x21eced630cadd7fcull },
    { .id = "factory:mallet/vibraphone", .hash = 0xc2ca71ecf4d1ea28ull },
    { .id = "factory:mallet/glass_marimba", .hash = 0x4a4832cb4f74145eull },
    { .id = "factory:mallet/celesta", .hash = 0x719095efc1771986ull },
    { .id = "factory:mallet/gamelan", .toleranceCents = 31.0,
      .why = "ombak: the fundamental is a pair 4.5 Hz apart around the note, 30 cents either side at root 48 "
             "(MalletsSound.GamelanFundamentalIsABeatingPair checks both lines)",
      .hash = 0x2acef0380ef6da79ull },
    { .id = "factory:mallet/tubular_bell", .pitch = PitchCheck::strongestPartial, .partialRatio = 2.99,
      .why = "a chime has no partial at its note: the strongest line is the mode at 2.99 times it (the mode at 2 "
             "beats as two weaker lines)",
      .hash = 0x0029807feb1bc3caull },
    { .id = "factory:mallet/magic_wand", .toleranceCents = 6.0,
      .why = "the fundamental beats at 0.45 Hz: at root 48 its stronger line lies 3 cents below the note",
      .hash = 0xb747660af28ea35dull },
    { .id = "factory:mallet/kalimba", .hash = 0x4ce50470c1942b10ull },
    { .id = "factory:mallet/singing_bowl", .toleranceCents = 12.0,
      .why = "the fundamental beats at 0.9 Hz: at root 36 its stronger line lies 12 cents below the note",
      .hash = 0xdb1a0cb6a774cb5bull },
    { .id = "factory:mallet/xylophone", .hash = 0x58a0fc2615c3397cull },
    { .id = "factory:mallet/glockenspiel", .hash = 0x3eddb3d4c031c6b4ull },
    { .id = "factory:mallet/crotales", .hash = 0x04905a0939338225ull },
    { .id = "factory:mallet/steel_pan", .hash = 0xf9c8b18cdca49e5bull },
    { .id = "factory:mallet/handbell", .hash = 0xd2e3e62e9291f4b2ull },
    { .id = "factory:mallet/music_box", .why = "each zone is detuned at random by up to 4 cents",
      .hash = 0x454a73108917c630ull },
};

INSTANTIATE_TEST_SUITE_P(Mallets, FactorySource, testing::ValuesIn(kMalletsSources), sourceCaseName);

TEST(MalletsInTheInstrument, VibraphonePlaysThroughAProcessor)
{
    // A long ringer: the check listens from one second after the strike on.
    expectPlaysInProcessor("factory:mallet/vibraphone");
}

const SampleZone& zoneOf(const dsp::SoundSource& s, std::size_t index)
{
    static const SampleZone none;
    return index < s.zones.size() ? s.zones[index] : none;
}

TEST(MalletsSound, PartialsSitAtTheirRatios)
{
    struct Case {
        const char* id;
        double ratio;   // to the zone's note (the lowest zone)
        double toleranceCents;
    };
    const Case kCases[] = {
        { "factory:mallet/marimba", 3.99, 2.0 },         // tuned rosewood bar
        { "factory:mallet/marimba", 9.9, 2.0 },
        { "factory:mallet/glass_marimba", 5.404, 2.0 },
        { "factory:mallet/glass_marimba", 8.933, 2.0 },
        { "factory:mallet/celesta", 2.76, 2.0 },
        { "factory:mallet/gamelan", 4.8, 2.0 },
        { "factory:mallet/tubular_bell", 2.99, 2.0 },    // no partial at the note itself
        { "factory:mallet/tubular_bell", 4.17, 2.0 },
        { "factory:mallet/kalimba", 5.9, 2.0 },
        { "factory:mallet/singing_bowl", 8.27, 2.0 },
        { "factory:mallet/glockenspiel", 2.71, 2.0 },
        { "factory:mallet/glockenspiel", 5.15, 2.0 },
        { "factory:mallet/crotales", 2.32, 2.0 },
        { "factory:mallet/crotales", 4.25, 2.0 },
        { "factory:mallet/steel_pan", 1.51, 2.0 },       // between the tuned note areas
        { "factory:mallet/handbell", 3.0, 2.0 },         // the warm twelfth
        { "factory:mallet/handbell", 4.2, 2.0 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.id) + " ratio " + std::to_string(c.ratio));
        const dsp::SoundSource s = renderFactorySource(c.id, 5);
        const SampleZone& z = zoneOf(s, 0);
        ASSERT_FALSE(z.left.empty());
        const double expected = c.ratio * noteHz(z.rootNote);
        EXPECT_NEAR(cents(partialHz(monoOf(z), expected, 0.02, 0.3), expected), 0.0, c.toleranceCents);
    }
}

TEST(MalletsSound, PartialsDieAwayInTheirDecayTimes)
{
    struct Case {
        const char* id;
        double ratio;
        double t1, t2;
        double seconds;   // the mode's decay times the lowest zone's decay scale
    };
    const Case kCases[] = {
        { "factory:mallet/marimba", 1.0, 0.3, 1.5, 2.2 },
        { "factory:mallet/vibraphone", 1.0, 0.5, 2.5, 6.0 },
        { "factory:mallet/xylophone", 1.0, 0.2, 0.7, 1.0 },
        { "factory:mallet/kalimba", 1.0, 0.2, 1.2, 2.2 },
        { "factory:mallet/tubular_bell", 2.99, 0.5, 2.5, 5.6 },
        { "factory:mallet/crotales", 2.32, 0.3, 1.5, 4.2 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        const dsp::SoundSource s = renderFactorySource(c.id, 5);
        const SampleZone& z = zoneOf(s, 0);
        ASSERT_FALSE(z.left.empty());
        EXPECT_NEAR(decaySeconds(monoOf(z), c.ratio * noteHz(z.rootNote), c.t1, c.t2) / c.seconds, 1.0, 0.05);
    }
}

TEST(MalletsSound, GamelanFundamentalIsABeatingPair)
{
    // Ombak: two lines 4.5 Hz apart around the note, nothing at the note itself.
    const dsp::SoundSource s = renderFactorySource("factory:mallet/gamelan", 5);
    const SampleZone& z = zoneOf(s, 0);
    ASSERT_FALSE(z.left.empty());
    const std::vector<double> x = monoOf(z);
    const double f = noteHz(z.rootNote);
    const double centre = amplitudeAt(x, f, 1.0, 1.0);
    EXPECT_GT(amplitudeAt(x, f - 2.25, 1.0, 1.0) / centre, 5.0);
    EXPECT_GT(amplitudeAt(x, f + 2.25, 1.0, 1.0) / centre, 5.0);
}

TEST(MalletsSound, MarimbaHardLayerIsBrighter)
{
    // The hard mallet's brightness (2.2 x, against 0.6 x for the soft one) shows where the bar's
    // upper modes reach it: a little at the bottom, clearly from middle C up.
    const dsp::SoundSource s = renderFactorySource("factory:mallet/marimba", 5);
    ASSERT_EQ(s.zones.size(), 16u);
    for (std::size_t root = 0; root < 8; ++root) {
        SCOPED_TRACE(root);
        const SampleZone& soft = s.zones[root];
        const SampleZone& hard = s.zones[root + 8];
        const double above = 3.5 * noteHz(soft.rootNote);
        const double ratio = powerShareAbove(monoOf(hard), 0.0, above) / powerShareAbove(monoOf(soft), 0.0, above);
        EXPECT_GT(ratio, soft.rootNote >= 60 ? 1.5 : 1.0);
    }
}

TEST(MalletsSound, MusicBoxTinesAreSlightlyOutOfTune)
{
    // Each zone lies somewhere within 4 cents of its note; they do not all agree.
    const dsp::SoundSource s = renderFactorySource("factory:mallet/music_box", 5);
    ASSERT_FALSE(s.zones.empty());
    double widest = 0.0;
    for (const SampleZone& z : s.zones) {
        const double off = cents(partialHz(monoOf(z), noteHz(z.rootNote), 0.02, 0.4), noteHz(z.rootNote));
        EXPECT_LE(std::abs(off), 4.1) << z.rootNote;
        widest = std::max(widest, std::abs(off));
    }
    EXPECT_GT(widest, 1.0);
}

// ---- the Sparkle Metallophone -------------------------------------------------------------------

Rng advanced(Rng rng, long long draws)
{
    for (long long i = 0; i < draws; ++i)
        rng.next();
    return rng;
}

TEST(SparkleMetallophone, SparklesAboveTheTopAreLeftOutButKeepTheirDraw)
{
    // 1537 draws of the main strike's noise, then three per sparkle (pitch, decay, pan) and one
    // for a sparkle left out above 20160 Hz: at root 88 the last two, at root 96 the last four.
    struct Case {
        int root;
        long long draws;
    };
    const Case kCases[] = { { 72, 1537 + 7 * 3 }, { 88, 1537 + 5 * 3 + 2 }, { 96, 1537 + 3 * 3 + 4 } };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.root);
        Rng rng(77u);
        SampleZone z;
        renderMagicWand(z, c.root, rng);
        EXPECT_EQ(rng.state, advanced(Rng(77u), c.draws).state);
        EXPECT_EQ(z.right.size(), z.left.size());
    }
}

// The strongest amplitude within 10 cents of hz in one channel, and the other channel's there.
std::pair<double, double> sparkleLevels(const std::vector<double>& a, const std::vector<double>& b, double hz)
{
    double best = 0.0, other = 0.0;
    for (double f = hz * std::exp2(-10.0 / 1200.0); f < hz * std::exp2(10.0 / 1200.0); f += 0.5) {
        const double v = amplitudeAt(a, f, 0.3);
        if (v > best) {
            best = v;
            other = amplitudeAt(b, f, 0.3);
        }
    }
    return { best, other };
}

TEST(SparkleMetallophone, SparklesAlternateBetweenLeftAndRight)
{
    const dsp::SoundSource s = renderFactorySource("factory:mallet/magic_wand", 5);
    const SampleZone& z = zoneOf(s, 4);   // root 80: the sparkles stand clear of the note's partials
    ASSERT_EQ(z.rootNote, 80);
    const std::vector<double> left = channelOf(z.left), right = channelOf(z.right);
    const double f = noteHz(80);
    const auto [firstLeft, firstRight] = sparkleLevels(left, right, 4.0 * f);     // the first, to the left
    EXPECT_GT(firstLeft / firstRight, 2.0);
    const auto [secondRight, secondLeft] = sparkleLevels(right, left, 6.0 * f);   // the second, to the right
    EXPECT_GT(secondRight / secondLeft, 2.0);
    // The note itself sits in the middle.
    EXPECT_NEAR(amplitudeAt(left, f, 0.3) / amplitudeAt(right, f, 0.3), 1.0, 1e-3);
}

} // namespace
} // namespace orrery::test::factory
