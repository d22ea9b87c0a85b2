// The Brass sources: the source contract over all six, the renderer's loop-locked sustain, its
// draw order, the stab's shape, the sections' players (each on a pitch of its own, within the
// designed spread, at every root) and the muted trumpet's formant, and one source played in the
// instrument.
#include "dsp/Fft.h"
#include "dsp/factory/ZoneBuilder.h"
#include "dsp/factory/brass/BrassRenderer.h"
#include "dsp/factory/kit/KitMath.h"
#include "tests/dsp/factory/SectionMeasures.h"
#include "tests/dsp/factory/SourceMeasures.h"
#include "tests/dsp/factory/ToneMeasures.h"
#include "tests/dsp/factory/harness/ProcessorPlayback.h"
#include "tests/dsp/factory/harness/SourceContract.h"
#include "tests/dsp/factory/kit/KitTestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace orrery::test::factory {
namespace {

using dsp::SampleZone;
using namespace dsp::detail;
using dsp::detail::kittest::cents;
using dsp::detail::kittest::toneAt;
using dsp::detail::kittest::toneHz;

const SourceCase kBrassSources[] = {
    { .id = "factory:brass/ensemble", .hash = 0x84b7a427a8483d01ull },
    { .id = "factory:brass/muted_trumpet", .hash = 0xabb9112329878d9cull },
    { .id = "factory:brass/french_horn", .hash = 0xc118ad75f6fef7daull },
    { .id = "factory:brass/trombone", .hash = 0x38fc043fc768fb67ull },
    { .id = "factory:brass/tuba", .hash = 0x26625d2547ab6fe9ull },
    { .id = "factory:brass/brass_stab", .toleranceCents = 12.0,
      .why = "a 0.4 s note of four players up to 14 cents apart: its line is 2.5 Hz wide (65 cents at root 36), which the one-shot's peak reads to about 10 cents",
      .hash = 0x7c177ea3591f6a61ull },
};

INSTANTIATE_TEST_SUITE_P(Brass, FactorySource, testing::ValuesIn(kBrassSources), sourceCaseName);

TEST(BrassInTheInstrument, FrenchHornsPlayThroughAProcessor)
{
    expectPlaysInProcessor("factory:brass/french_horn");
}

// ---- the brass renderer -------------------------------------------------------------------------

// One mono player without a room, like the trombone.
constexpr BrassDef kSolo { .players = 1, .cutoffBase = 2, .cutoffDynamic = 8, .formantHz = 1000, .attack = 0.06,
                           .scoopCents = -20, .vibratoDepth = 6 };

SampleZone rendered(const BrassDef& def, int root, std::uint32_t seed = 0xb1a5u)
{
    SampleZone z;
    z.rootNote = root;
    Rng rng(seed);
    renderBrass(z, root, rng, def);
    return z;
}

std::vector<double> doubles(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    return { x.begin() + static_cast<std::ptrdiff_t>(from), x.begin() + static_cast<std::ptrdiff_t>(to) };
}

TEST(BrassRenderer, SustainRepeatsOverItsLoopBeforeAnyCrossfade)
{
    // Every pitch and the vibrato make whole cycles in the 2 s loop (a 0.5 Hz grid), so the
    // player's sound just before the loop end is its sound just before the loop start.
    for (int root : { 34, 58, 72 }) {
        SCOPED_TRACE(root);
        const SampleZone z = rendered(kSolo, root);
        ASSERT_TRUE(z.loop);
        EXPECT_EQ(z.loopStart, 48000);
        EXPECT_EQ(z.loopEnd, 144000);
        EXPECT_EQ(z.left.size(), 153600u);
        EXPECT_TRUE(z.right.empty());
        const double f = noteHz(root + z.fineCents / 100.0);
        EXPECT_NEAR(f * 2.0, std::round(f * 2.0), 1e-6) << "off the 0.5 Hz grid";

        double diff = 0.0, power = 0.0;
        for (std::int64_t k = 2000; k > 256; --k) {
            const double a = z.left[static_cast<std::size_t>(z.loopStart - k)];
            const double b = z.left[static_cast<std::size_t>(z.loopEnd - k)];
            diff += (a - b) * (a - b);
            power += a * a;
        }
        EXPECT_LT(10.0 * std::log10(diff / power), -50.0);
    }
}

TEST(BrassRenderer, DrawsFollowTheirOrder)
{
    const auto drawsOf = [](const BrassDef& def) {
        const std::uint32_t seed = 0xb1a5u;
        Rng rng(seed);
        SampleZone z;
        renderBrass(z, 60, rng, def);
        Rng counter(seed);
        int draws = 0;
        while (counter.state != rng.state && draws < 100000) {
            counter.next();
            ++draws;
        }
        return draws;
    };
    // One sustained player: detune, vibrato rate, depth, scoop, six wobble points, phase,
    // formant; then one breath draw per sample of its first 0.25 s.
    EXPECT_EQ(drawsOf(kSolo), 12 + 12000);
    // Two stab players in a room: no detune draws, a start offset for the second player, and
    // the room's seed after all players.
    BrassDef stab = kSolo;
    stab.oneShot = true;
    stab.players = 2;
    stab.room = 0.25;
    EXPECT_EQ(drawsOf(stab), (11 + 12000) + (12 + 12000) + 1);
}

TEST(BrassRenderer, StabHitsHoldsAndFallsOff)
{
    BrassDef stab = kSolo;
    stab.oneShot = true;
    const SampleZone z = rendered(stab, 57);
    EXPECT_FALSE(z.loop);
    EXPECT_EQ(z.fineCents, 0.0);
    EXPECT_LE(z.left.size(), 52800u);
    const std::vector<double> x = doubles(z.left, 0, z.left.size());
    // At the exact pitch while it holds (vibrato not yet in), 150 cents down by the end of the fall.
    EXPECT_NEAR(cents(toneHz(x, 4800, 21600, 220.0, 4800), 220.0), 0.0, 3.0);
    const double late = toneHz(x, 48000, 52000, 220.0 * std::exp2(-150.0 / 1200.0), 1600);
    EXPECT_NEAR(cents(late, 220.0), -150.0, 10.0);   // give or take the vibrato, full from 0.9 s
    // Held for 0.18 s, then dying away with a 0.22 s time constant: 0.3 s later 10.3 dB down.
    const double held = std::abs(toneAt(x, 4800, 8640, 220.0));
    const double decayed = std::abs(toneAt(x, 19200, 23040, 220.0));
    EXPECT_NEAR(20.0 * std::log10(decayed / held), -20.0 * std::log10(std::exp(1.0)) * (0.26 / 0.22), 1.5);
}

// The sections' players in sustained zones, without vibrato or room so every player shows as one
// clean line of the loop's spectrum, over the ensemble's (four players over +-6 cents) and the
// horns' (two over +-4) keyboards and on down to C1: each player on a line of its own, the lines
// rising in pitch from the left player to the right, spread no more than 3 cents beyond the
// design, the zone declaring where they centre; the loop a whole number of 2 s loops, as long as
// the low notes need for that.
TEST(BrassRenderer, EverySectionPlayerHasItsOwnPitchInOrder)
{
    struct Section {
        int players;
        double detuneCents;
        std::vector<int> roots;
    };
    const Section kSections[] = { { 4, 6.0, rootsEvery(24, 84, 6) }, { 2, 4.0, rootsEvery(22, 76, 6) } };
    for (const Section& section : kSections) {
        for (int root : section.roots) {
            SCOPED_TRACE(std::to_string(section.players) + " players, root " + std::to_string(root));
            BrassDef def = kSolo;
            def.players = section.players;
            def.detuneSpread = section.detuneCents;
            def.vibratoDepth = 0.0;
            const SampleZone z = rendered(def, root);
            EXPECT_EQ((z.loopEnd - z.loopStart) % 96000, 0);
            const SectionReading r = readSection(z, section.players, section.detuneCents + 5.0);
            ASSERT_EQ(r.players.size(), static_cast<std::size_t>(section.players));
            EXPECT_GT(r.clearDb, 20.0) << "players sharing a line";
            for (std::size_t j = 1; j < r.players.size(); ++j)
                EXPECT_LT(r.players[j].balanceDb, r.players[j - 1].balanceDb) << "out of the section's order";
            EXPECT_LE(r.spreadCents, 2.0 * section.detuneCents + 3.0);
            EXPECT_NEAR(r.centreCents, z.fineCents, 0.01);
        }
    }
}

// The sections as the factory renders them, every zone: each player on a line of its own near the
// note (at least 6 dB above anything else there, the vibrato's sidebands included), rising in
// pitch from the left player to the right, the section spread no more than 3 cents beyond its
// design (ensemble +-6 cents, horns +-4), and the zone's fine tune where the players centre.
// Each zone's spread is pinned.
TEST(BrassSources, SectionsStayDistinctWithinTheirDesignInEveryZone)
{
    const PinnedSection kSections[] = {
        { "factory:brass/ensemble", 4, 6.0,
          { { 36, 10.59 }, { 44, 11.12 }, { 52, 13.13 }, { 60, 11.58 }, { 68, 12.50 }, { 76, 10.51 }, { 84, 10.75 } } },
        { "factory:brass/french_horn", 2, 4.0,
          { { 34, 8.92 }, { 42, 9.36 }, { 50, 5.90 }, { 58, 9.28 }, { 66, 7.01 }, { 74, 8.84 } } },
    };
    for (const PinnedSection& section : kSections) {
        ASSERT_EQ(measure::renderedSource(section.id).zones.size(), section.zones.size());
        const std::vector<SectionReading> readings = expectSectionWithinDesign(section, 6.0);
        for (std::size_t k = 0; k < readings.size(); ++k) {
            SCOPED_TRACE(std::string(section.id) + ", root " + std::to_string(section.zones[k].root));
            const SectionReading& r = readings[k];
            for (std::size_t j = 1; j < r.players.size(); ++j)
                EXPECT_LT(r.players[j].balanceDb, r.players[j - 1].balanceDb) << "out of the section's order";
        }
    }
}

// The power of each harmonic of f, summed over a band of +-0.3 f (so the vibrato's sidebands
// count), from a Hann-windowed 65536-point spectrum of x from `from`.
std::vector<double> harmonicPowers(const std::vector<float>& x, std::size_t from, double f, int count)
{
    constexpr int kSize = 65536;
    std::vector<std::complex<double>> bins(kSize);
    for (int i = 0; i < kSize; ++i)
        bins[static_cast<std::size_t>(i)] = (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kSize)) * double(x[from + static_cast<std::size_t>(i)]);
    FFT::get(kSize)->transform(bins.data(), false);
    const double binHz = 48000.0 / kSize;
    std::vector<double> powers;
    for (int k = 1; k <= count; ++k) {
        double sum = 0.0;
        for (auto b = static_cast<std::size_t>((k - 0.3) * f / binHz); b <= static_cast<std::size_t>((k + 0.3) * f / binHz); ++b)
            sum += std::norm(bins[b]);
        powers.push_back(sum);
    }
    return powers;
}

TEST(BrassRenderer, MutedTrumpetSingsThroughItsFormant)
{
    // The mute's 600 Hz high-pass and 12 dB formant at 1.8 kHz: at its lowest root (54, 185 Hz)
    // the strongest harmonics lie around the formant, far above the weak fundamental.
    const dsp::SoundSource trumpet = renderFactorySource("factory:brass/muted_trumpet", 5);
    ASSERT_FALSE(trumpet.zones.empty());
    const SampleZone& z = trumpet.zones.front();
    ASSERT_EQ(z.rootNote, 54);
    const double f = noteHz(54 + z.fineCents / 100.0);
    const std::vector<double> p = harmonicPowers(z.left, static_cast<std::size_t>(z.loopStart), f, 30);
    const auto strongest = std::max_element(p.begin(), p.end()) - p.begin() + 1;
    EXPECT_NEAR(static_cast<double>(strongest) * f, 1800.0, 300.0);
    EXPECT_LT(10.0 * std::log10(p[0] / p[static_cast<std::size_t>(strongest - 1)]), -8.0);
}

} // namespace
} // namespace orrery::test::factory
