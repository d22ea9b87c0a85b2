// The Organ sources: the source contract over all nine, their loop layout and loop-locked
// tuning, the jazz organ's percussion decay, the combo organ's square spectrum, the rotary
// speaker's pitch, stereo and rotor rates, the draws behind the breath and the leakage
// tonewheels, and the drawbar organ played in the instrument.
#include "dsp/factory/kit/KitMath.h"
#include "tests/dsp/factory/SourceMeasures.h"
#include "tests/dsp/factory/StereoChecks.h"
#include "tests/dsp/factory/ToneMeasures.h"
#include "tests/dsp/factory/harness/ProcessorPlayback.h"
#include "tests/dsp/factory/harness/SourceContract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <initializer_list>
#include <map>
#include <numbers>
#include <vector>

namespace orrery::test::factory {
namespace {

using dsp::SampleZone;
using dsp::SoundSource;
namespace kit = dsp::detail;

const SourceCase kOrganSources[] = {
    { .id = "factory:organ/drawbar", .hash = 0x501e5fe052ee6913ull },
    { .id = "factory:organ/jazz_percussion", .hash = 0xf072779b0977835dull },
    { .id = "factory:organ/rock_drawbar", .hash = 0x5017760be32eb23full },
    { .id = "factory:organ/pipe_organ", .hash = 0x2c56e730499d1663ull },
    { .id = "factory:organ/reed_organ", .hash = 0xb618fd6dc33d59a8ull },
    { .id = "factory:organ/harmonium", .hash = 0xea19e5e33f7295e3ull },
    { .id = "factory:organ/church_flute", .hash = 0x0cf45379b99914e4ull },
    { .id = "factory:organ/combo", .hash = 0x7e2af6b7aabb4dd9ull },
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
// so their Doppler swing rises and falls equally about the loudest moment and leaves every
// zone's pitch where the zone says: within 1 cent. A rotor loudest while it recedes would weigh
// its flat half and pull the note down, by several cents with the fast horn.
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

// The rotary speaker's two channels never cancel on a mono bus: every zone's left/right
// correlation over its whole loop (one reading of the span, not a mean of blocks: the rotors are
// no noise) is at or above 0 and below 0.98, so the rotors still keep the channels apart, and the
// channels stay within 1 dB of each other. The still share must arrive with the rotors' sound:
// ahead of it, it cancels part of what both microphones hear in common around 1 kHz, enough to
// put the top zones' channels in opposite phase.
TEST(OrganSources, RotarySpeakerChannelsNeverCancel)
{
    for (const char* id : { "factory:organ/drawbar", "factory:organ/jazz_percussion", "factory:organ/rock_drawbar" })
        expectStereoWithin(id, { .maxBalanceDb = 1.0, .minCorrelation = 0.0, .maxCorrelation = 0.98 });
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
    auto level = [&](int k) { return harmonicLevel(z, k * kit::snapToLoop(f0, 96000), vibratoHz); };
    const double fundamental = level(1);
    for (int k = 2; k <= 5; ++k) {
        const double wanted = (k % 2 == 1 ? 0.6 : 0.09) / k / 0.6;
        EXPECT_NEAR(20.0 * std::log10(level(k) / fundamental), 20.0 * std::log10(wanted), 1.0) << "harmonic " << k;
    }
}

// The rotary speaker's rotors turn at whole cycles per loop: the fast horn at 7.0 Hz and drum
// at 6.0 Hz, the slow ones at 1.0 and 0.5 Hz. Each swings the level of what it carries (the
// horn the partials above the 800 Hz crossover, the drum those below): the envelope of a partial
// that one rotor carries, followed over the loop in 5 ms steps, swings strongest at that
// rotor's rate. (The overdriven organ's drive mixes its partials, each moved to whole cycles
// per loop on its own, into products that beat with them at 0.5 Hz: its fast rotors are looked
// for from 2 Hz up.)
TEST(OrganSources, RotorsTurnAtTheirRates)
{
    struct Case {
        const char* id;
        int root;
        double ratio;     // the partial followed, over the fundamental
        double rotorHz;
        double fromHz;    // the lowest line looked at
        std::int64_t window;   // samples: narrow enough to follow the horn's Doppler swing,
                               // wide enough to keep the neighbouring partials out
    };
    const Case kCases[] = {
        { "factory:organ/rock_drawbar", 60, 8.0, 7.0, 2.0, 480 },   // the horn, at 2093 Hz
        { "factory:organ/rock_drawbar", 60, 0.5, 6.0, 2.0, 1920 },  // the drum, at 131 Hz
        { "factory:organ/drawbar", 96, 1.5, 1.0, 0.5, 480 },        // the horn, at 3140 Hz
        { "factory:organ/drawbar", 36, 0.5, 0.5, 0.5, 1920 },       // the drum, at 33 Hz
    };
    constexpr std::int64_t kHop = 240;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.id << " root " << c.root << " partial " << c.ratio);
        const SampleZone* z = measure::zoneAtRoot(measure::renderedSource(c.id), c.root);
        ASSERT_NE(z, nullptr);
        ASSERT_FALSE(z->right.empty());
        const std::int64_t loop = z->loopEnd - z->loopStart;
        const double hz = kit::snapToLoop(c.ratio * kit::noteHz(c.root), loop);
        std::vector<double> envelope;
        for (std::int64_t centre = z->loopStart; centre < z->loopEnd; centre += kHop)
            envelope.push_back(toneLevel(z->left, centre - c.window / 2, c.window, hz));
        const auto frames = static_cast<double>(envelope.size());
        double mean = 0.0;
        for (double a : envelope)
            mean += a / frames;
        // The envelope's lines, 0.5 Hz apart (one cycle per loop), up to 20 Hz.
        const double lineHz = 48000.0 / static_cast<double>(loop);
        double strongestHz = 0.0, strongest = 0.0;
        for (int m = static_cast<int>(std::ceil(c.fromHz / lineHz)); m * lineHz <= 20.0; ++m) {
            std::complex<double> sum;
            for (std::size_t k = 0; k < envelope.size(); ++k)
                sum += (envelope[k] - mean) * std::polar(1.0, -2.0 * std::numbers::pi * m * static_cast<double>(k) / frames);
            if (std::abs(sum) > strongest) {
                strongest = std::abs(sum);
                strongestHz = m * lineHz;
            }
        }
        EXPECT_EQ(strongestHz, c.rotorHz);
    }
}

// The partial lists of the organs with breath, in their order.
std::vector<double> ratiosOf(std::initializer_list<double> r) { return r; }

std::vector<double> reedRatios()
{
    std::vector<double> r;
    for (int k = 1; k <= 40; ++k) {
        r.push_back(k);
        r.push_back(k * std::exp2(6.0 / 1200.0));   // the celeste rank
    }
    return r;
}

std::vector<double> harmoniumRatios()
{
    std::vector<double> r;
    for (int k = 1; k <= 40; ++k) {
        r.push_back(k);
        if (k <= 20)
            r.push_back(2.0 * k * std::exp2(4.0 / 1200.0));   // the 4' rank
    }
    return r;
}

std::vector<double> pipeRatios()
{
    std::vector<double> r;
    const struct {
        double base;
        int count;
        double cents;
    } kRanks[] = { { 1.0, 16, 0.0 }, { 2.0, 10, 1.2 }, { 4.0, 6, -0.8 } };
    for (const auto& rank : kRanks)
        for (int k = 1; k <= rank.count; ++k)
            r.push_back(k * rank.base * std::exp2(rank.cents / 1200.0));
    for (double m : { 3.0, 6.0, 8.0, 12.0, 16.0 })   // the mixture
        r.push_back(m);
    return r;
}

// Every partial that sounds (moved to whole cycles per loop, at most 21.6 kHz) takes one draw,
// in list order, before the loop of breath noise is drawn; a partial above the limit takes
// none. So the breath of each zone is the noise of draws n to n + 96000 of its generator, n
// the number of its sounding partials: at root 96 the reed organ keeps 20 of its 80 partials.
// The breath's band-pass passes the noise straight through at its first sample, so the zone
// follows that noise at lag 0, not a lag earlier (measurement: SourceMeasures.h, noiseFollow,
// with the zone's partials taken out first).
TEST(OrganSources, BreathIsDrawnAfterOneDrawPerSoundingPartial)
{
    struct Case {
        const char* id;
        std::vector<double> ratios;
    };
    const Case kCases[] = {
        { "factory:organ/pipe_organ", pipeRatios() },
        { "factory:organ/reed_organ", reedRatios() },
        { "factory:organ/harmonium", harmoniumRatios() },
        { "factory:organ/church_flute", ratiosOf({ 1.0, 3.0, 5.0, 2.0, 6.0 }) },
        { "factory:organ/calliope", ratiosOf({ 1.0, 2.0, 3.0, 4.0, 5.0, 1.0104514464867638, 3.0 * 1.0104514464867638 }) },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        const SoundSource& s = measure::renderedSource(c.id);
        for (std::size_t i = 0; i < s.zones.size(); ++i) {
            const SampleZone& z = s.zones[i];
            SCOPED_TRACE(z.rootNote);
            const std::int64_t loop = z.loopEnd - z.loopStart;
            std::vector<double> sounding;   // Hz
            for (double r : c.ratios)
                if (const double hz = kit::snapToLoop(r * kit::noteHz(z.rootNote), loop); hz <= 21600.0)
                    sounding.push_back(hz);
            const kit::Rng rng = kit::zoneRng(kit::baseSeed(c.id), static_cast<int>(i), 0);
            const std::vector<float> breath = measure::drawnNoise(rng, static_cast<std::int64_t>(sounding.size()), loop);
            const measure::NoiseFollow f = measure::noiseFollow(z.left, breath, z.loopStart, loop, sounding);
            EXPECT_GT(f.zeroScore(), 10.0) << "the breath is not this noise";
            EXPECT_LT(f.minusOneScore(), 4.0) << "the breath is this noise a draw later";
        }
    }
}

// The tonewheel organs' leakage, after one draw for each of the three drawbar partials: for
// k = 2 ... 10 one draw u sets the level leakage u of a tonewheel at k times the fundamental
// (1.5 k for k = 3, 6, 9), which takes one more draw when it sounds. Replayed from the zone's
// generator, the levels show in the root-36 zone against its fundamental (0.4): every line lies
// well under the 800 Hz crossover, where the slow drum carries them alike. The line of k = 3
// falls on the 1.5 drawbar, and k = 10 is coloured by the crossover.
TEST(OrganSources, LeakageTonewheelsSoundAtTheirDrawnLevels)
{
    struct Case {
        const char* id;
        double leakage;
    };
    for (const Case c : { Case { "factory:organ/drawbar", 0.01 }, Case { "factory:organ/jazz_percussion", 0.008 } }) {
        SCOPED_TRACE(c.id);
        const SoundSource& s = measure::renderedSource(c.id);
        ASSERT_FALSE(s.zones.empty());
        const SampleZone& z = s.zones.front();
        ASSERT_EQ(z.rootNote, 36);
        const std::int64_t loop = z.loopEnd - z.loopStart;
        const double f0 = kit::noteHz(36);
        // A line's level, its slow-rotor sidebands (0.5 Hz apart) included, before the roll-off.
        auto level = [&](double hz) {
            return harmonicLevel(z, kit::snapToLoop(hz, loop), 0.5, 12) * (1.0 + (hz / 9000.0) * (hz / 9000.0));
        };
        const double fundamental = level(f0);
        kit::Rng rng = measure::advanced(kit::zoneRng(kit::baseSeed(c.id), 0, 0), 3);
        for (int k = 2; k <= 10; ++k) {
            SCOPED_TRACE(k);
            const double drawn = c.leakage * rng.uniform();
            rng.next();   // the tonewheel sounds
            if (k == 3 || k == 10)
                continue;
            const double hz = f0 * k * (k % 3 == 0 ? 0.5 : 1.0);
            EXPECT_NEAR(20.0 * std::log10(level(hz) / fundamental * 0.4 / drawn), 0.0, 1.5);
        }
    }
}

} // namespace
} // namespace orrery::test::factory
