// The Organ sources: the source contract over all nine, their loop layout and loop-locked
// tuning, the jazz organ's percussion decay, the combo organ's square spectrum and the rotary
// speaker's sweep, and the drawbar organ played in the instrument.
#include "dsp/factory/kit/KitMath.h"
#include "tests/dsp/factory/ToneMeasures.h"
#include "tests/dsp/factory/harness/ProcessorPlayback.h"
#include "tests/dsp/factory/harness/SourceContract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace orrery::test::factory {
namespace {

using dsp::SampleZone;
using dsp::SoundSource;
namespace kit = dsp::detail;

const SourceCase kOrganSources[] = {
    { .id = "factory:organ/drawbar", .hash = 0x2452492f615241deull },
    { .id = "factory:organ/jazz_percussion", .hash = 0x39e7181dd255bbbbull },
    { .id = "factory:organ/rock_drawbar", .hash = 0x690630f7b05d8453ull },
    { .id = "factory:organ/pipe_organ", .hash = 0x2c56e730499d1663ull },
    { .id = "factory:organ/reed_organ", .hash = 0xb618fd6dc33d59a8ull },
    { .id = "factory:organ/harmonium", .hash = 0xc01a9e853600231full },
    { .id = "factory:organ/church_flute", .hash = 0xe3e599e66dd55bfcull },
    { .id = "factory:organ/combo", .hash = 0x41b8fd44aad539c3ull },
    { .id = "factory:organ/calliope", .toleranceCents = 8.0,
      .why = "two whistles 18 cents apart (0.8 and 0.6): the measured centre lies about 6.5 cents above the lower",
      .hash = 0xcc373caf64412740ull },
};

INSTANTIATE_TEST_SUITE_P(Organ, FactorySource, testing::ValuesIn(kOrganSources), sourceCaseName);

TEST(OrganInTheInstrument, DrawbarOrganPlaysThroughAProcessor)
{
    expectPlaysInProcessor("factory:organ/drawbar");
}

// ---- measured against the instruments' descriptions --------------------------------------------

std::vector<float> monoOf(const SampleZone& z)
{
    if (z.right.empty())
        return z.left;
    std::vector<float> m(z.left.size());
    for (std::size_t i = 0; i < m.size(); ++i)
        m[i] = 0.5f * (z.left[i] + z.right[i]);
    return m;
}

TEST(OrganSources, LoopLayoutTuningAndChannels)
{
    struct Case {
        const char* id;
        std::int64_t loopStart;
        std::size_t zones;
        bool stereo;   // rotary speaker or reverb
    };
    const Case kCases[] = {
        { "factory:organ/drawbar", 24000, 6, true },      { "factory:organ/jazz_percussion", 47040, 6, true },
        { "factory:organ/rock_drawbar", 24000, 6, true }, { "factory:organ/pipe_organ", 57600, 7, true },
        { "factory:organ/reed_organ", 24000, 6, false },  { "factory:organ/harmonium", 24000, 6, false },
        { "factory:organ/church_flute", 48000, 6, true }, { "factory:organ/combo", 24000, 6, false },
        { "factory:organ/calliope", 24000, 6, false },
    };
    // Every frequency moves to a multiple of 0.5 Hz (whole cycles in the 2 s loop).
    const std::map<int, double> kFineCents = { { 24, -10.79 }, { 36, 2.48 }, { 48, 2.48 }, { 60, -0.83 },
                                               { 72, 0.82 },   { 84, -0.004 }, { 96, -0.004 } };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        const SoundSource s = renderFactorySource(c.id, 5);
        ASSERT_EQ(s.zones.size(), c.zones);
        for (const SampleZone& z : s.zones) {
            SCOPED_TRACE(z.rootNote);
            EXPECT_TRUE(z.loop);
            EXPECT_EQ(z.loopStart, c.loopStart);
            EXPECT_EQ(z.loopEnd, c.loopStart + 96000);
            EXPECT_EQ(static_cast<std::int64_t>(z.left.size()), c.loopStart + 105600);
            EXPECT_EQ(z.right.empty(), !c.stereo);
            EXPECT_NEAR(z.fineCents, kFineCents.at(z.rootNote), 0.01);
        }
    }
}

// The rotary speaker's rotors are loudest where they are nearest, between approach and retreat,
// so their Doppler swing leaves every zone's pitch where the zone says: within 1 cent (the fast
// horn, loudest while it receded, pulled the rock organ's top zones 10 to 12 cents flat and the
// slow one the others' by 1.5).
TEST(OrganSources, RotarySpeakerKeepsThePitchCentred)
{
    for (const char* id : { "factory:organ/drawbar", "factory:organ/jazz_percussion", "factory:organ/rock_drawbar" }) {
        SCOPED_TRACE(id);
        const SoundSource s = renderFactorySource(id, 5);
        ASSERT_EQ(s.zones.size(), 6u);
        for (const SampleZone& z : s.zones) {
            SCOPED_TRACE(z.rootNote);
            EXPECT_NEAR(measurePartialNear(z, kit::noteHz(z.rootNote + z.fineCents / 100.0)).cents, 0.0, 1.0);
        }
    }
}

// The third-harmonic percussion falls by 60 dB in 0.7 s. Measured in the lowest zone, where it
// (196 Hz) plays through the slow drum rotor: higher up the horn's turning swings the level by
// several dB within the measured stretch.
TEST(OrganSources, JazzPercussionDecaysInItsTime)
{
    const SoundSource s = renderFactorySource("factory:organ/jazz_percussion", 5);
    ASSERT_FALSE(s.zones.empty());
    const SampleZone& z = s.zones.front();
    ASSERT_EQ(z.rootNote, 36);
    const std::vector<float> mono = monoOf(z);
    const double hz = kit::snapToLoop(3.0 * kit::noteHz(z.rootNote), 96000);
    // Least-squares slope of the level (dB) over 50 ms windows from 0.05 s to 0.25 s, above the
    // leakage tonewheel that sits on the same line 35 dB down.
    double st = 0.0, sd = 0.0, stt = 0.0, std_ = 0.0;
    int n = 0;
    for (int w = 0; w <= 8; ++w) {
        const double t = 0.05 + 0.025 * w;
        const auto from = static_cast<std::int64_t>(t * 48000.0) - 1200;
        const double db = 20.0 * std::log10(toneLevel(mono, from, 2400, hz));
        st += t;
        sd += db;
        stt += t * t;
        std_ += t * db;
        ++n;
    }
    const double slope = (n * std_ - st * sd) / (n * stt - st * st);
    EXPECT_NEAR(-60.0 / slope, 0.7, 0.07);
}

// Buzzy squares: odd harmonics falling as 1/k, even ones about 16.5 dB under them.
TEST(OrganSources, ComboOrganHasASquareSpectrum)
{
    const SoundSource s = renderFactorySource("factory:organ/combo", 5);
    ASSERT_GE(s.zones.size(), 2u);
    const SampleZone& z = s.zones[1];   // root 48: the roll-off is negligible below 700 Hz
    const double vibratoHz = 6.5;
    const double f0 = kit::noteHz(z.rootNote);
    auto level = [&](int k) { return harmonicLevel(z, kit::snapToLoop(k * f0, 96000), vibratoHz); };
    const double fundamental = level(1);
    for (int k = 2; k <= 5; ++k) {
        const double wanted = (k % 2 == 1 ? 0.6 : 0.09) / k / 0.6;
        EXPECT_NEAR(20.0 * std::log10(level(k) / fundamental), 20.0 * std::log10(wanted), 1.0) << "harmonic " << k;
    }
}

} // namespace
} // namespace orrery::test::factory
